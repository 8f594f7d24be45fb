#!/usr/bin/env bash
# The Windows zip for the bench PC, made by cpack from this build tree: its
# name and exact files (no cbw32.dll, no developer kit), README.txt (the
# guide for Windows), LICENSE.txt and the bench user's guides as the sources
# with CRLF line ends, the guide written for Windows and pointing to the
# others in the zip, and its programs run under Wine once the
# simulated cbw32.dll is put beside them.
#
#   zip_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR WINE_RUN SIM_DLL
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

cmake=$1
cpack=$2
build=$3
source_dir=$4
wine_run=$5
sim_dll=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release this tree makes: project(dio-test VERSION 1.0.0).
version=1.0.0
top=dio-test-$version-win32

if ! "$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
    fail "cpack -G ZIP failed: $(tail -5 "$work/cpack.log")"
    finish
fi
made=$(find "$work/out" -maxdepth 1 -name '*.zip' -printf '%f\n')
[ "$made" = "$top.zip" ] || fail "made '$made', expected $top.zip"
zip=$work/out/$top.zip
[ -f "$zip" ] || finish

files=$(cd "$work" && "$cmake" -E tar tf "$zip" | sort)
expected=$(sort << EOF
$top/LICENSE.txt
$top/README.txt
$top/guides/
$top/guides/board-check.txt
$top/guides/dio-test.txt
$top/guides/simulator.txt
$top/board-check.exe
$top/dio-test.exe
EOF
)
[ "$files" = "$expected" ] || fail "files differ from the expected (< got, > expected):
$(diff <(echo "$files") <(echo "$expected") | grep '^[<>]')"

mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
dir=$work/unpacked/$top

# Each line of the source, ended by CR LF, and nothing else.
for pair in docs/windows/README.txt:README.txt LICENSE:LICENSE.txt \
    docs/board-check.md:guides/board-check.txt docs/dio-test.md:guides/dio-test.txt \
    docs/simulator.md:guides/simulator.txt; do
    source_file=$source_dir/${pair%%:*}
    shipped=$dir/${pair#*:}
    [ -f "$shipped" ] || continue
    sed 's/$/\r/' "$source_file" | cmp -s - "$shipped" ||
        fail "${pair#*:} is not ${pair%%:*} with CRLF line ends: $(od -c "$shipped" | head -2)"
done

# The guide is for a Windows PC: plain ASCII lines that fit Notepad's
# window, no Linux shell commands, both programs' commands, where cbw32.dll
# must be and its message when missing, and every exit status the programs
# give.
guide=$dir/README.txt
if [ -f "$guide" ]; then
    text=$(tr -d '\r' < "$guide")
    LC_ALL=C grep -n '[^ -~]' <<< "$text" | head -3 | grep . && fail "README.txt is not plain ASCII"
    awk 'length > 76 { print "line " NR " has " length " characters" }' <<< "$text" | grep . &&
        fail "README.txt has lines too long for a console window"
    grep -nE '(^|[[:space:]])(scripts/|cmake |sudo |apt |\./|LD_LIBRARY_PATH|/dev/tty)' <<< "$text" &&
        fail "README.txt shows Linux commands"
    for words in "dio-test.exe" "board-check.exe all" "echo %ERRORLEVEL%" "000000FF" \
        "install the board's driver software" "the Windows system folders" \
        '"error": "cbw32.dll not found"' "--json-file" "--junit"; do
        grep -qF -- "$words" <<< "$text" || fail "README.txt does not say '$words'"
    done
    # Every guide it points to is in the zip, and every guide in the zip
    # is pointed to.
    named=$(grep -oE 'guides\\[a-z-]+\.txt' <<< "$text" | sed 's/\\/\//' | sort -u)
    shipped=$(cd "$dir" && find guides -type f 2> /dev/null | sort)
    [ -n "$named" ] || fail "README.txt points to no guide"
    [ "$named" = "$shipped" ] || fail "README.txt's guides differ from the zip's (< named, > shipped):
$(diff <(echo "$named") <(echo "$shipped") | grep '^[<>]')"
    for status in 0 1 2 3 130 143; do
        grep -qE "^    $status  " <<< "$text" || fail "README.txt does not explain exit status $status"
    done
fi

# The programs run, beside the simulated board's DLL as a stand-in for the
# vendor's. No terminal on any handle: Wine gives them no console.
if [ -f "$dir/dio-test.exe" ] && [ -f "$dir/board-check.exe" ]; then
    cp "$sim_dll" "$dir/"
    status=0
    setsid -w "$wine_run" "$dir/dio-test.exe" < /dev/null > "$work/dio-test.out" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "dio-test.exe exited $status: $(head -c 300 "$work/dio-test.out")"

    status=0
    report=$(setsid -w "$wine_run" "$dir/board-check.exe" --json < /dev/null 2> "$work/board-check.err") ||
        status=$?
    [ "$status" = 0 ] || fail "board-check.exe --json exited $status: $(head -c 300 "$work/board-check.err")"
    grep -qF '"simulated": true' <<< "$report" || fail "board-check.exe: not the simulated board: $report"
    grep -qF '"result": "pass"' <<< "$report" || fail "board-check.exe: no pass: $report"

    shown=$(setsid -w "$wine_run" "$dir/board-check.exe" --version < /dev/null 2>&1 | tr -d '\r') || true
    [ "$shown" = "board-check $version" ] || fail "board-check.exe --version: '$shown'"
fi

finish "$top.zip: $(wc -l <<< "$files") files, CRLF documents, programs run"
