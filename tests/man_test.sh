#!/usr/bin/env bash
# The man pages: man shows each without a warning, as lintian checks them,
# and board-check's names every option and check that its usage lists.
#
#   man_test.sh MAN BOARD_CHECK DIO_TEST_PAGE BOARD_CHECK_PAGE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

man=$1
board_check=$2
pages=("$3" "$4")
board_check_page=$4

for page in "${pages[@]}"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null) ||
        fail "man could not format $page: $warnings"
    [ -z "$warnings" ] || fail "$page: $warnings"
    shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" -l "$page" 2> /dev/null) || true
    grep -q '^NAME' <<< "$shown" || fail "$page shows no NAME section"
done

# Each option and check the usage lists, in the page's source with its
# escaped hyphens read as hyphens.
source_text=$(sed 's/\\-/-/g' "$board_check_page")
usage=$("$board_check" --help)
mapfile -t options < <(sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<< "$usage")
mapfile -t checks < <(sed -n '/^Checks/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' <<< "$usage")
mapfile -t modes < <(sed -n '/^Modes/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' <<< "$usage")
[ "${#options[@]}" -ge 5 ] || fail "found only ${#options[@]} options in the usage"
[ "${#checks[@]}" = 4 ] || fail "found ${#checks[@]} checks in the usage, not 4: ${checks[*]}"
for name in "${options[@]}"; do
    grep -qE "^\.[A-Z]+ $name( |\$|,)" <<< "$source_text" ||
        fail "board-check.1 does not list the option $name"
done
for name in "${checks[@]}" "${modes[@]}"; do
    grep -qx "\.B $name" <<< "$source_text" || fail "board-check.1 does not list the check or mode $name"
done

finish "man pages without warnings; board-check.1 lists ${#options[@]} options, ${#checks[@]} checks and ${#modes[@]} modes"
