#!/usr/bin/env bash
# dio-test.exe under Wine with no console at all, beside a recording cbw32.dll
# or the simulated one: the calls it makes across the stdcall boundary, its
# exit status, and silence on standard output.
#
#   program_test.sh WINE_RUN FAKE_RUN_DIR SIM_RUN_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
fake_dir=$2
sim_dir=$3

# No terminal on any standard handle, so Wine gives the program no console.
run() {
    local dir=$1
    shift
    (cd "$dir" && setsid env "$@" "$wine_run" dio-test.exe < /dev/null > stdout.txt 2> /dev/null)
}

expect_calls() {
    local log=$1
    {
        echo "cbDConfigPort 0 10 1"
        echo "cbDConfigPort 0 11 2"
        for _ in $(seq 1000); do
            echo "cbDOut 0 10 255"
            echo "cbDIn 0 11"
        done
    } | diff -q - "$log" > /dev/null || fail "calls differ from the expected 2002: $(head -3 "$log")"
}

status=0
run "$fake_dir" FAKE_CBW32_LOG=calls.log || status=$?
[ "$status" = 0 ] || fail "clean run exited $status"
expect_calls "$fake_dir/calls.log"
[ -s "$fake_dir/stdout.txt" ] && fail "standard output not empty"

status=0
run "$fake_dir" FAKE_CBW32_LOG=calls.log FAKE_CBW32_FAIL=all || status=$?
[ "$status" = 1 ] || fail "run with every call failing exited $status, expected 1"
expect_calls "$fake_dir/calls.log"

status=0
run "$fake_dir" FAKE_CBW32_LOG=calls.log FAKE_CBW32_FAIL=2 || status=$?
[ "$status" = 1 ] || fail "run with port B refused exited $status, expected 1"

status=0
run "$sim_dir" || status=$?
[ "$status" = 0 ] || fail "simulated board: exited $status"
status=0
run "$sim_dir" DIO_SIM_BOARD=absent || status=$?
[ "$status" = 1 ] || fail "absent simulated board: exited $status, expected 1"
[ -s "$sim_dir/stdout.txt" ] && fail "standard output not empty"

# Any argument shows the usage and makes no library call.
for case in "/? 0 stdout.txt" "--help 0 stdout.txt" "-x 2 stderr.txt" "run 2 stderr.txt"; do
    read -r argument expected usage_file <<< "$case"
    rm -f "$fake_dir/calls.log" "$fake_dir/stderr.txt"
    status=0
    (cd "$fake_dir" && setsid env FAKE_CBW32_LOG=calls.log "$wine_run" dio-test.exe "$argument" \
        < /dev/null > stdout.txt 2> stderr.txt) || status=$?
    [ "$status" = "$expected" ] || fail "dio-test.exe $argument exited $status, expected $expected"
    [ -e "$fake_dir/calls.log" ] && fail "dio-test.exe $argument called the library: $(head -1 "$fake_dir/calls.log")"
    grep -q '^usage: dio-test' "$fake_dir/$usage_file" || fail "dio-test.exe $argument: no usage in $usage_file"
done

# The caller's WINEDEBUG holds: Wine's own error for a missing cbw32.dll shows.
empty=$(mktemp -d)
cp "$fake_dir/dio-test.exe" "$empty/"
(cd "$empty" && WINEDEBUG=err+module "$wine_run" dio-test.exe < /dev/null > /dev/null 2> stderr.txt) || true
grep -q 'cbw32.dll' "$empty/stderr.txt" || fail "WINEDEBUG=err+module showed nothing of the missing cbw32.dll"
rm -rf "$empty"

finish
