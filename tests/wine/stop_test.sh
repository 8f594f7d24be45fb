#!/usr/bin/env bash
# board-check.exe under Wine in a real console (tmux), beside the recording
# cbw32.dll, which sends Ctrl-C during call 5: the check stops
# after that call, sets both ports as inputs, says so in one line and exits
# 130, with the record of the stopped run on standard output (--json) and
# in the JUnit file, where the run is a testcase in error.
#
#   stop_test.sh WINE_RUN FAKE_RUN_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
fake_dir=$2
socket="dio-stop-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT

# Signal 2 makes the DLL send Ctrl-C. Wine 8 delivers Ctrl-C to the
# console's processes, not Ctrl-Break; both take the same path in
# board-check.
rm -f "$fake_dir/calls.log" "$fake_dir/status" "$fake_dir/out.json" "$fake_dir/stop.xml"
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 10 \
    "cd '$fake_dir' && FAKE_CBW32_LOG=calls.log FAKE_CBW32_SIGNAL=5:2 \
     '$wine_run' board-check.exe all --json --junit stop.xml > out.json; echo \$? > status; sleep 600"
for _ in $(seq 1 600); do
    [ -s "$fake_dir/status" ] && break
    sleep 0.1
done
screen=$(tmux -L "$socket" capture-pane -p)
tmux -L "$socket" kill-server 2>/dev/null || true
status=$(cat "$fake_dir/status" 2>/dev/null || echo "none within 60 s")
echo "Ctrl-C during call 5: exit status $status; screen: $(head -n 1 <<< "$screen")"
[ "$status" = 130 ] || fail "exit status $status, expected 130"
# No pass was made whole and nothing was found: the run and the digital
# check are stopped, and say so.
grep -qF '"passes": 0, "result": "stopped", "stopped": true, "duration_s": ' "$fake_dir/out.json" ||
    fail "standard output has no stopped record: $(head -c 300 "$fake_dir/out.json")"
grep -qF '{"name": "digital", "result": "stopped", "stopped": true, "calls": 7, ' "$fake_dir/out.json" ||
    fail "the digital check is not marked stopped after 7 calls: $(head -c 600 "$fake_dir/out.json")"
grep -qF '{"name": "analog", "result": "not-run", ' "$fake_dir/out.json" ||
    fail "the analog check is not marked not-run: $(head -c 600 "$fake_dir/out.json")"
# The three checks skipped, and the run a testcase in error: never green.
grep -qF 'tests="4" failures="0" errors="1" skipped="3"' "$fake_dir/stop.xml" ||
    fail "the JUnit file does not skip the three checks and fail the run: $(head -c 400 "$fake_dir/stop.xml")"
grep -qF '<error type="stopped" message="stopped by Ctrl-C after 0 of 1 passes">' "$fake_dir/stop.xml" ||
    fail "the JUnit run testcase does not say it stopped: $(grep -F 'name="run"' -A 2 "$fake_dir/stop.xml")"
grep -q '^board-check: stopped by Ctrl-C; the board is at rest' <<< "$screen" ||
    fail "no line saying it stopped with the board at rest"
calls=$(wc -l < "$fake_dir/calls.log")
[ "$calls" = 7 ] || fail "$calls calls, expected 5, then the two that set both ports as inputs"
[ "$(tail -n 2 "$fake_dir/calls.log" | tr '\n' ' ')" = "cbDConfigPort 0 10 2 cbDConfigPort 0 11 2 " ] ||
    fail "the last two calls do not set both ports as inputs"
finish
