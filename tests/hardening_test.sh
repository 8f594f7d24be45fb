#!/usr/bin/env bash
# Every program and library we build is hardened: full RELRO, a
# non-executable stack, programs position independent, and a RUNPATH with no
# empty entry (which would search the current folder) and no old RPATH. The
# programs given with --fortified also show stack protection and fortified
# libc calls in their imports.
#
#   hardening_test.sh [--fortified PROGRAM]... FILE...
set -euo pipefail
source "$(dirname "$0")/lib.sh"

fortified=()
while [ "${1:-}" = --fortified ]; do
    fortified+=("$2")
    shift 2
done

for file in "${fortified[@]}" "$@"; do
    headers=$(readelf -lW "$file")
    dynamic=$(readelf -dW "$file")
    grep -q 'GNU_RELRO' <<< "$headers" || fail "$file: no RELRO segment"
    grep -qE '\(BIND_NOW\)|FLAGS.*\bNOW\b' <<< "$dynamic" || fail "$file: RELRO is not full (no BIND_NOW)"
    grep -E 'GNU_STACK' <<< "$headers" | grep -q 'RWE' && fail "$file: executable stack"
    grep -q 'GNU_STACK' <<< "$headers" || fail "$file: no GNU_STACK note"
    if grep -q 'Type:\s*EXEC\|Type:\s*DYN' <<< "$(readelf -hW "$file")" &&
        grep -q 'INTERP' <<< "$headers"; then
        grep -qE 'FLAGS_1.*\bPIE\b' <<< "$dynamic" || fail "$file is not a PIE"
    fi
    grep -q '(RPATH)' <<< "$dynamic" && fail "$file: has an RPATH, which LD_LIBRARY_PATH cannot override"
    runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p' <<< "$dynamic")
    if grep -q '(RUNPATH)' <<< "$dynamic"; then
        case ":$runpath:" in
            *::*) fail "$file: RUNPATH [$runpath] has an empty entry, the current folder" ;;
        esac
    fi
done

# They format into stack buffers, so both show in their imports.
for program in "${fortified[@]}"; do
    symbols=$(readelf -sW --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<< "$symbols" || fail "$program: no stack protector"
    grep -q '__snprintf_chk' <<< "$symbols" || fail "$program: snprintf is not fortified"
done

finish "$(( ${#fortified[@]} + $# )) files are hardened"
