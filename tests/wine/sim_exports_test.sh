#!/usr/bin/env bash
# The simulated cbw32.dll exports the seven calls and simIdentify, by their
# plain names; the import library that programs link offers the seven alone.
#
#   sim_exports_test.sh OBJDUMP DLL IMPORT_LIB
set -euo pipefail

objdump=$1
dll=$2
import_lib=$3
failed=0
fail() { echo "FAIL: $*"; failed=1; }
seven=$(printf '%s\n' cbAIn cbAOut cbCClear cbCIn32 cbDConfigPort cbDIn cbDOut)

# Here-strings, not pipes: under pipefail a reader that stops early would
# make the writer's SIGPIPE count as a failure.
headers=$("$objdump" -p "$dll")
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
               inside && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
               inside { inside = 0 }' <<< "$headers" | sort)
echo "cbw32.dll exports:" $exports
[ "$exports" = "$(sort <<< "$seven"$'\n'simIdentify)" ] ||
    fail "the DLL does not export the seven plain names and simIdentify"

symbols=$("$objdump" -t "$import_lib")
imports=$(sed -n 's/.*__imp__\([A-Za-z0-9]*\)\(@[0-9]*\)\{0,1\}$/\1/p' <<< "$symbols" | sort)
echo "import library offers:" $imports
[ "$imports" = "$seven" ] || fail "the import library does not offer exactly the seven calls"

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
