#!/usr/bin/env bash
# The simulated board's live and probe files under a whole program, dio-test,
# natively or under Wine: a fault and the cable changed through DIO_SIM_LIVE
# before its first call, and what a meter would read after its last one in
# DIO_SIM_PROBE_FILE. dio-test drives 0xFF on port A and reads port B.
#
#   sim_files_test.sh PROGRAM [WINE_RUN]
#     PROGRAM   dio-test, or dio-test.exe with cbw32.dll beside it
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program=$(realpath "$1")
wine_run=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ -n "$wine_run" ]; then
    cp "$program" "$(dirname "$program")/cbw32.dll" "$dir"
    program=$dir/$(basename "$program")
fi

# The files named relative to the folder, which both builds read alike.
run() {
    local status=0
    (cd "$dir" && setsid env DIO_SIM_LIVE=live DIO_SIM_PROBE_FILE=probe "$@" $wine_run "$program" \
        < /dev/null > /dev/null 2> stderr.txt) || status=$?
    echo "$status"
}

live() {
    printf "$1" > "$dir/live.new" && mv "$dir/live.new" "$dir/live"
}

check() {
    local what=$1 status=$2 probe=$3
    [ "$status" = 0 ] || fail "$what: exited $status: $(cat "$dir/stderr.txt")"
    local probed
    probed=$(cat "$dir/probe" 2> /dev/null) || true
    [ "$probed" = "$probe" ] || fail "$what: probe \"$probed\", expected $probe"
}

status=$(run)
check "no live file" "$status" 1111111111111111
live 'faults=A3:stuck=0\n'
status=$(run)
check "A3 stuck low" "$status" 1110111111101111
live 'faults=A3:stuck=0\ncable=out\n'
status=$(run DIO_SIM_PULL=up)
check "the cable off" "$status" 1110111111111111
live 'cable=out\n'
status=$(run)
check "the cable off, no faults" "$status" 1111111100000000
ls "$dir" | grep -q 'tmp' && fail "a temporary file left: $(ls "$dir")"

live 'cable=maybe\n'
status=$(run)
[ "$status" = 1 ] || fail "a bad line: exited $status, expected 1"
grep -q 'DIO_SIM_LIVE line 1, "cable=maybe", is not valid' "$dir/stderr.txt" ||
    fail "a bad line: $(cat "$dir/stderr.txt")"

finish "the live file read and the probe file written under a whole program"
