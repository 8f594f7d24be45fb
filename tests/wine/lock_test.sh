#!/usr/bin/env bash
# One program per board under Wine: dio-test.exe, slowed by the recording
# cbw32.dll, holds board 0 while board-check.exe and a second dio-test.exe
# try it. Each of those says the board is in use, exits 1 and makes no
# call, board-check.exe writing the records asked for all the same; once
# the holder has finished, board-check.exe runs.
#
#   lock_test.sh WINE_RUN FAKE_RUN_DIR SIM_RUN_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
fake_dir=$2
sim_dir=$3
holder=

cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
    [ -n "$own_lock_dir" ] && rm -rf "$own_lock_dir"
}
trap cleanup EXIT

rm -f "$fake_dir/holder.log" "$fake_dir/second.log"
(cd "$fake_dir" && setsid env FAKE_CBW32_LOG=holder.log FAKE_CBW32_DELAY_US=5000 \
    "$wine_run" dio-test.exe < /dev/null > /dev/null 2>&1) &
holder=$!
# Its first call comes after it took the lock.
for _ in $(seq 1 600); do
    [ -s "$fake_dir/holder.log" ] && break
    sleep 0.1
done
[ -s "$fake_dir/holder.log" ] || fail "the holder made no call within 60 s"

expected="board 0 is in use by another program"
status=0
(cd "$sim_dir" && setsid "$wine_run" board-check.exe < /dev/null > stdout.txt 2> stderr.txt) ||
    status=$?
shown=$(tr -d '\r' < "$sim_dir/stderr.txt")
echo "board-check.exe while board 0 is held: exit status $status; $shown"
[ "$status" = 1 ] || fail "board-check.exe exited $status, expected 1"
[ "$shown" = "board-check: $expected" ] || fail "board-check.exe said '$shown'"
[ -s "$sim_dir/stdout.txt" ] && fail "board-check.exe wrote a report"

# Refused, it still writes the records asked for, saying why (Windows names
# no holder).
rm -f "$sim_dir/refused.json" "$sim_dir/refused.xml"
status=0
(cd "$sim_dir" && setsid "$wine_run" board-check.exe --json-file refused.json \
    --junit refused.xml < /dev/null > /dev/null 2>&1) || status=$?
[ "$status" = 1 ] || fail "board-check.exe with records exited $status, expected 1"
grep -q "\"result\": \"error\", \"error\": \"$expected\", " "$sim_dir/refused.json" 2>/dev/null ||
    fail "the refused run's JSON record: $(cat "$sim_dir/refused.json" 2>&1)"
grep -q "<error type=\"board-in-use\" message=\"$expected\">" "$sim_dir/refused.xml" 2>/dev/null ||
    fail "the refused run's JUnit record: $(cat "$sim_dir/refused.xml" 2>&1)"
rm -f "$sim_dir/refused.json" "$sim_dir/refused.xml"

status=0
(cd "$fake_dir" && setsid env FAKE_CBW32_LOG=second.log "$wine_run" dio-test.exe \
    < /dev/null > /dev/null 2> second.txt) || status=$?
shown=$(tr -d '\r' < "$fake_dir/second.txt")
echo "a second dio-test.exe: exit status $status; $shown"
[ "$status" = 1 ] || fail "the second dio-test.exe exited $status, expected 1"
[ "$shown" = "dio-test: $expected" ] || fail "the second dio-test.exe said '$shown'"
[ -e "$fake_dir/second.log" ] && fail "the second dio-test.exe called the library"

status=0
wait "$holder" || status=$?
holder=
[ "$status" = 0 ] || fail "the holder exited $status"
calls=$(wc -l < "$fake_dir/holder.log")
[ "$calls" = 2002 ] || fail "the holder made $calls calls, expected 2002"

status=0
(cd "$sim_dir" && setsid "$wine_run" board-check.exe < /dev/null > stdout.txt 2> stderr.txt) ||
    status=$?
echo "board-check.exe once the holder has finished: exit status $status"
[ "$status" = 0 ] || fail "board-check.exe exited $status: $(head -c 300 "$sim_dir/stderr.txt")"
finish
