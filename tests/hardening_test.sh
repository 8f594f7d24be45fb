#!/usr/bin/env bash
# The native program and the simulated library are built hardened: PIE, full
# RELRO, a non-executable stack, stack protection and fortified libc calls.
#
#   hardening_test.sh PROGRAM LIBRARY
set -euo pipefail

program=$1
library=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for file in "$program" "$library"; do
    headers=$(readelf -lW "$file")
    dynamic=$(readelf -dW "$file")
    grep -q 'GNU_RELRO' <<< "$headers" || fail "$file: no RELRO segment"
    grep -qE '\(BIND_NOW\)|FLAGS.*\bNOW\b' <<< "$dynamic" || fail "$file: RELRO is not full (no BIND_NOW)"
    grep -E 'GNU_STACK' <<< "$headers" | grep -q 'RWE' && fail "$file: executable stack"
    grep -q 'GNU_STACK' <<< "$headers" || fail "$file: no GNU_STACK note"
done

grep -q 'Type:\s*DYN' <<< "$(readelf -hW "$program")" || fail "$program is not position independent"
grep -qE 'FLAGS_1.*\bPIE\b' <<< "$(readelf -dW "$program")" || fail "$program is not a PIE"

# main formats into a stack buffer, so both show in its imports.
symbols=$(readelf -sW --dyn-syms "$program")
grep -q '__stack_chk_fail' <<< "$symbols" || fail "$program: no stack protector"
grep -q '__snprintf_chk' <<< "$symbols" || fail "$program: snprintf is not fortified"

[ "$failed" = 0 ] && echo "PASS: $program and $library are hardened"
exit "$failed"
