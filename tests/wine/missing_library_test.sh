#!/usr/bin/env bash
# board-check.exe binds cbw32.dll on first use: without it, it still starts,
# prints one message, exits 1 and reports the error in its JSON, with no
# check run; beside a cbw32.dll that lacks a call, it makes no call at all.
# dio-test.exe binds cbw32.dll at load, so without it Windows never starts it.
#
#   missing_library_test.sh WINE_RUN BOARD_CHECK_EXE DIO_TEST_EXE PARTIAL_DLL
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
board_check=$2
dio_test=$3
partial=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder with the program alone, as an unzipped kit on a PC without the
# board's software.
mkdir "$work/alone" "$work/partial"
cp "$board_check" "$dio_test" "$work/alone/"
cp "$board_check" "$work/partial/"
cp "$partial" "$work/partial/cbw32.dll"

# run DIR EXPECTED_STATUS PROGRAM [ARG...]: output in DIR/stdout.txt, DIR/stderr.txt
run() {
    local dir=$1 expected=$2
    shift 2
    local status=0
    (cd "$dir" && setsid env FAKE_CBW32_LOG=calls.log "$wine_run" "$@" \
        < /dev/null > stdout.txt 2> stderr.txt) || status=$?
    [ "$status" = "$expected" ] ||
        fail "$* exited $status, expected $expected: $(head -c 300 "$dir/stderr.txt")"
}

# Text mode on Windows ends the line in CR LF.
message="board-check: the board's driver library \`cbw32.dll\` was not found; install the board's driver software, or put the library beside the program"

run "$work/alone" 1 board-check.exe all
[ "$(tr -d '\r' < "$work/alone/stderr.txt")" = "$message" ] ||
    fail "without cbw32.dll the message is not the one line expected: $(head -c 400 "$work/alone/stderr.txt")"
[ -s "$work/alone/stdout.txt" ] && fail "without cbw32.dll a report was printed: $(head -c 300 "$work/alone/stdout.txt")"

run "$work/alone" 1 board-check.exe --json counter
[ "$(tr -d '\r' < "$work/alone/stderr.txt")" = "$message" ] ||
    fail "--json: the message is not the one line expected: $(head -c 400 "$work/alone/stderr.txt")"
[ "$(wc -l < "$work/alone/stdout.txt")" = 1 ] || fail "--json: not one JSON line: $(head -c 400 "$work/alone/stdout.txt")"
for field in '"library": null' '"simulated": false' '"result": "error"' \
    '"error": "cbw32.dll not found"' '"checks": []}'; do
    grep -qF "$field" "$work/alone/stdout.txt" || fail "--json lacks $field: $(head -c 400 "$work/alone/stdout.txt")"
done

# The report files asked for are written too, each saying why.
run "$work/alone" 1 board-check.exe --json-file report.json --junit report.xml
grep -qF '"error": "cbw32.dll not found"' "$work/alone/report.json" 2> /dev/null ||
    fail "--json-file without cbw32.dll: $(head -c 300 "$work/alone/report.json" 2>&1)"
grep -qF 'errors="1"' "$work/alone/report.xml" 2> /dev/null ||
    fail "--junit without cbw32.dll is not an error: $(head -c 300 "$work/alone/report.xml" 2>&1)"

# What needs no board needs no library either.
run "$work/alone" 0 board-check.exe --help
grep -qF "usage: board-check" "$work/alone/stdout.txt" || fail "--help without cbw32.dll showed no usage"

# A library without one of the calls: refused before the first call.
run "$work/partial" 1 board-check.exe --json all
grep -qF '"error": "cbw32.dll lacks cbCClear"' "$work/partial/stdout.txt" ||
    fail "a cbw32.dll without cbCClear: $(head -c 400 "$work/partial/stdout.txt")"
[ "$(tr -d '\r' < "$work/partial/stderr.txt")" = "board-check: the board's driver library \`cbw32.dll\` has no call cbCClear; install the board's driver software again" ] ||
    fail "a cbw32.dll without cbCClear: $(head -c 400 "$work/partial/stderr.txt")"
[ -s "$work/partial/calls.log" ] && fail "a cbw32.dll without cbCClear was called: $(head -3 "$work/partial/calls.log")"

# dio-test.exe is never started without the library: its own exit statuses
# are 0 and 1, and it would have written its rows.
status=0
(cd "$work/alone" && setsid "$wine_run" dio-test.exe < /dev/null > stdout.txt 2>&1) || status=$?
case "$status" in
    0 | 1) fail "dio-test.exe ran without cbw32.dll (exit $status)" ;;
esac

finish "board-check.exe without cbw32.dll: one message, exit 1, the JSON's error; dio-test.exe not started (exit $status)"
