#!/usr/bin/env bash
# A program needs nothing but Windows' own DLLs and cbw32.dll, and takes from
# cbw32.dll the plain, undecorated names of the calls it makes, and no
# others; with no CALL, nothing of cbw32.dll at load. It is a console program
# with ASLR and DEP on.
#
#   imports_test.sh OBJDUMP EXE [CALL...]
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

objdump=$1
exe=$2
shift 2

headers=$("$objdump" -p "$exe")
# Here-strings, not pipes: grep -q stops reading early, and under pipefail
# the writer's SIGPIPE would count as a failure.
dlls=$(sed -n 's/^\s*DLL Name: //p' <<< "$headers" | sort -u)
echo "imported DLLs:" $dlls
for dll in $dlls; do
    case "${dll,,}" in
        kernel32.dll | msvcrt.dll | shell32.dll | cbw32.dll) ;;
        *) fail "imports $dll, which is not part of Windows" ;;
    esac
done

# The names imported from cbw32.dll: the lines after its "DLL Name" up to the
# next DLL, each "vma hint name".
names=$(awk '/DLL Name:/ { inside = ($3 == "cbw32.dll") ; next }
         inside && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' <<< "$headers" | sort)
echo "from cbw32.dll:" $names
expected=$(printf '%s\n' "$@" | sort)
[ "$names" = "$expected" ] || fail "cbw32.dll imports are not the plain names of:" "$@"

grep -q 'Subsystem.*(Windows CUI)' <<< "$headers" || fail "not a console program"
characteristics=$(awk '/DllCharacteristics/ { print $2 }' <<< "$headers")
(( (16#$characteristics & 0x40) != 0 )) || fail "no ASLR (dynamic base)"
(( (16#$characteristics & 0x100) != 0 )) || fail "no DEP (NX compatible)"
echo "DllCharacteristics: $characteristics"

finish
