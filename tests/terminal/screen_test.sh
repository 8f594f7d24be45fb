#!/usr/bin/env bash
# Runs a program in a real terminal (a detached tmux session, 80x24) and checks
# what a person would see once it has finished: the expected text alone on
# the first row, every other row blank, the cursor at the row's start, and
# the exit status.
#
#   screen_test.sh [--stdout-to-file | --contains] EXPECTED_ROW EXPECTED_STATUS COMMAND [ARG...]
#
# With --stdout-to-file the program's standard output goes to a file, which
# must stay empty while the screen shows the same. With --contains the
# program must finish on its own and the screen show EXPECTED_ROW somewhere,
# whatever else it shows.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

redirect=0
contains=0
if [ "${1:-}" = --stdout-to-file ]; then
    redirect=1
    shift
elif [ "${1:-}" = --contains ]; then
    contains=1
    shift
fi
expected_row=$1
expected_status=$2
shift 2

work=$(mktemp -d)
socket="dio-screen-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

printf '%q ' "$@" > "$work/command"
if [ "$redirect" = 1 ]; then
    printf "> '%s' " "$work/stdout" >> "$work/command"
fi
# The pane's shell runs the program (standard error stays on the terminal, as
# Wine needs one standard handle there for its console), then notes its
# status and waits, so the screen stays as the program left it.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 \
    "stty -echo; $(cat "$work/command"); echo \$? > '$work/status'; sleep 600"

for _ in $(seq 1 1200); do
    [ -s "$work/status" ] && break
    sleep 0.1
done
if [ ! -s "$work/status" ]; then
    echo "FAIL: the program did not finish within 120 s"
    exit 1
fi

screen=$(tmux -L "$socket" capture-pane -p)
cursor=$(tmux -L "$socket" display-message -p '#{cursor_x},#{cursor_y}')
status=$(cat "$work/status")

echo "screen:"
printf '%s\n' "$screen" | sed 's/^/|/'
echo "cursor: $cursor; exit status: $status"

first_row=$(head -n 1 <<< "$screen")
other_rows=$(tail -n +2 <<< "$screen" | tr -d ' \n')
if [ "$contains" = 1 ]; then
    grep -qF -- "$expected_row" <<< "$screen" || fail "the screen does not show '$expected_row'"
else
    if [ "$first_row" != "$expected_row" ]; then
        fail "first row is '$first_row', expected '$expected_row'"
    fi
    if [ -n "$other_rows" ]; then
        fail "other rows are not blank"
    fi
    if [ "$cursor" != "0,0" ]; then
        fail "cursor at $cursor, expected 0,0 (start of the first row)"
    fi
fi
if [ "$status" != "$expected_status" ]; then
    fail "exit status $status, expected $expected_status"
fi
if [ "$redirect" = 1 ] && [ -s "$work/stdout" ]; then
    fail "standard output was not empty: $(head -c 200 "$work/stdout" | od -c | head -3)"
fi
finish
