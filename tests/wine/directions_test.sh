#!/usr/bin/env bash
# board-check.exe all under Wine beside the recording cbw32.dll, refusing
# each of its calls in turn: no run makes a port an output while the other
# may be one (a refused call changing nothing), and each exits 1.
#
#   directions_test.sh WINE_RUN RUN_DIR BOARD_CHECK_EXE FAKE_DLL REPLAY_EXE
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cp "$3" "$4" "$5" "$dir"
cd "$dir"
replay=$(basename "$5")

FAKE_CBW32_LOG=calls-0.log "$wine_run" board-check.exe all --json < /dev/null > /dev/null 2>&1 || true
total=$(wc -l < calls-0.log)
[ "$total" = 83 ] || fail "board-check all made $total calls, expected 40 + 21 + 22"

pairs=(calls-0.log 0)
for ((n = 1; n <= total; n++)); do
    status=0
    FAKE_CBW32_LOG=calls-$n.log FAKE_CBW32_FAIL=$n "$wine_run" board-check.exe all --json \
        < /dev/null > /dev/null 2>&1 || status=$?
    [ "$status" = 1 ] || fail "call $n refused: exit status $status, expected 1"
    pairs+=("calls-$n.log" "$n")
done
"$wine_run" "$replay" "${pairs[@]}" || fail "a run made both ports outputs"
finish "$total runs, each with one call refused"
