#!/usr/bin/env bash
# board-check's live screens and progress line in a real terminal (a
# detached tmux session), driven by keys as a person would: watch ended by
# q, Enter and Ctrl-C, a loose wire marked on its screen and intermittent in
# its report; hold showing what the other port reads, ended by q with both
# ports as inputs; guide's dialogue with a technician who answers the meter
# and takes the cable off; the progress line of a long run, erased at its
# end and never in standard output.
#
#   modes_test.sh SIM_DIR FAKE_DIR [WINE_RUN]
#
# Natively SIM_DIR holds board-check and FAKE_DIR the recording library;
# under Wine each holds board-check.exe beside its cbw32.dll.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

sim_dir=$(cd "$1" && pwd)
fake_dir=$(cd "$2" && pwd)
wine_run=${3:-}
work=$(mktemp -d)
socket=
cleanup() {
    [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
    [ -n "$own_lock_dir" ] && rm -rf "$own_lock_dir"
}
trap cleanup EXIT

# The start of a command line that runs board-check on the simulated board,
# or on the recording library with its log in FAKE_DIR; settings such as
# DIO_SIM_FAULTS=... follow, then board-check's arguments.
if [ -n "$wine_run" ]; then
    on_sim() { echo "cd '$sim_dir' && env $* '$wine_run' board-check.exe"; }
    on_fake() { echo "cd '$fake_dir' && env $* '$wine_run' board-check.exe"; }
else
    on_sim() { echo "env $* '$sim_dir/board-check'"; }
    on_fake() { echo "cd '$fake_dir' && env LD_LIBRARY_PATH='$fake_dir' $* '$sim_dir/board-check'"; }
fi

# start NAME COMMAND: runs COMMAND in a fresh 100x40 pane; its status goes to
# $work/NAME.status, and the pane stays as the program left it.
start() {
    [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null || true
    socket="dio-modes-$$-$1"
    rm -f "$work/$1.status"
    tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 \
        "stty -echo; $2; echo \$? > '$work/$1.status'; sleep 600"
}
# Rows that wrapped are joined.
screen() { tmux -L "$socket" capture-pane -p -J; }
# until TEXT: waits up to 60 s for the screen to show TEXT.
until_shown() {
    for _ in $(seq 1 600); do
        grep -qF -- "$1" <<< "$(screen)" && return 0
        sleep 0.1
    done
    fail "the screen never showed '$1':"
    screen | sed 's/^/|/'
    return 1
}
# status NAME: waits up to 60 s for the program to end, then prints its status.
status() {
    for _ in $(seq 1 600); do
        [ -s "$work/$1.status" ] && break
        sleep 0.1
    done
    cat "$work/$1.status" 2>/dev/null || echo "none within 60 s"
}

# watch on a good cable, ended by each of its keys.
for key in q Enter C-c; do
    start "watch-$key" "$(on_sim) watch"
    until_shown "board-check watch: board 0; wiggle the cable." || continue
    until_shown "  7   good " || continue
    tmux -L "$socket" send-keys "$key"
    got=$(status "watch-$key")
    echo "watch ended by $key: exit status $got"
    [ "$got" = 0 ] || fail "watch ended by $key exited $got, expected 0"
    grep -qF "result: PASS" <<< "$(screen)" || fail "watch ended by $key: no PASS report"
    grep -qF "watched for " <<< "$(screen)" || fail "watch ended by $key: no cycle count"
done

# A loose wire stays marked; Enter ends it with the wire intermittent, exit 3.
start loose "$(on_sim DIO_SIM_FAULTS=wire5:flaky) watch"
if until_shown "! 5   WRONG"; then
    screen | head -n 12 | sed 's/^/|/'
    tmux -L "$socket" send-keys Enter
    got=$(status loose)
    echo "watch of a loose wire 5: exit status $got"
    [ "$got" = 3 ] || fail "watch of a loose wire exited $got, expected 3"
    grep -qF "Wire 5 reads differently from cycle to cycle" <<< "$(screen)" ||
        fail "wire 5 not reported intermittent"
fi

# hold drives A alone; B reads it back through the cable; q ends it at rest.
start hold "$(on_sim) hold A=0x08"
if until_shown "port B reads  0x08 =   8, lines 7..0 00001000"; then
    tmux -L "$socket" send-keys q
    got=$(status hold)
    echo "hold A=0x08: exit status $got"
    [ "$got" = 0 ] || fail "hold exited $got, expected 0"
fi
log="hold-$$.log"
start hold-fake "$(on_fake FAKE_CBW32_LOG=$log) hold B=0x81"
if until_shown "port B drives 0x81 = 129"; then
    until_shown "port A reads  0xFF" || true
    tmux -L "$socket" send-keys q
    got=$(status hold-fake)
    [ "$got" = 0 ] || fail "hold on the recording library exited $got, expected 0"
    calls=$(tr -d '\r' < "$fake_dir/$log")
    echo "hold B=0x81, its first calls and its last two:" $(head -n 4 <<< "$calls") ... $(tail -n 2 <<< "$calls")
    [ "$(head -n 4 <<< "$calls" | tr '\n' ' ')" = "cbDConfigPort 0 10 2 cbDConfigPort 0 11 2 cbDConfigPort 0 11 1 cbDOut 0 11 129 " ] ||
        fail "hold did not start with both ports as inputs, then B alone driving 0x81"
    [ "$(tail -n 2 <<< "$calls" | tr '\n' ' ')" = "cbDConfigPort 0 10 2 cbDConfigPort 0 11 2 " ] ||
        fail "hold did not end with both ports as inputs"
    grep -q "cbDConfigPort 0 10 1\|cbDOut 0 10" <<< "$calls" && fail "hold drove port A"
fi
rm -f "$fake_dir/$log"

# guide tells a stuck line A3 from B3 stuck and wire 3 open, the technician
# answering at the meter and taking the cable off through the live file: the
# dialogue stays line under line, and q is not needed.
live="guide-live-$$"
set_cable() { printf 'cable=%s\n' "$1" > "$sim_dir/$live.tmp" && mv "$sim_dir/$live.tmp" "$sim_dir/$live"; }
set_cable in
start guide "$(on_sim DIO_SIM_FAULTS=A3:stuck=0 DIO_SIM_LIVE=$live) guide --no-pause"
# Its start: Wine's console breaks the line at the pane's width.
question="Port A holds 0x08 now: line A3 high, the others low. Measure line A3 against"
if until_shown "$question"; then
    tmux -L "$socket" send-keys n
    until_shown "Take the cable off the board, then press Enter." &&
        set_cable out && tmux -L "$socket" send-keys Enter
    for _ in $(seq 1 600); do
        [ "$(grep -cF "$question" <<< "$(screen)")" = 2 ] && break
        sleep 0.1
    done
    tmux -L "$socket" send-keys n
    until_shown "1 explanation left" || true
    until_shown "Put the cable back on, then press Enter." &&
        set_cable in && tmux -L "$socket" send-keys Enter
    got=$(status guide)
    shown=$(screen)
    echo "guide of A3 stuck low: exit status $got"
    sed -n '/Running the digital check/,/line A3 is stuck low/p' <<< "$shown" | sed 's/^/|/'
    [ "$got" = 3 ] || fail "guide exited $got, expected 3"
    grep -qF "Wire 3 reads low whatever is driven, in both directions: line A3 is stuck low." <<< "$shown" ||
        fail "guide did not end with line A3 stuck low"
    [ "$(grep -cF "$question" <<< "$shown")" = 2 ] ||
        fail "guide's dialogue did not keep both meter questions, line under line"
    grep -qxF "3 explanations left" <<< "$shown" || fail "guide did not say how many were left at its start"
fi
rm -f "$sim_dir/$live" "$sim_dir/$live.tmp"

# Ctrl-Z does not suspend a mode: stopped, a guide would hold its pattern
# past the minute after which it lets go, with the cursor hidden. Natively
# only, where the shell's job control would stop it.
if [ -z "$wine_run" ]; then
    start guide-suspend "set -m; $(on_sim DIO_SIM_FAULTS=wire3:open) guide --no-pause"
    if until_shown "Measure line A3 against ground"; then
        tmux -L "$socket" send-keys C-z
        sleep 1
        tmux -L "$socket" send-keys y
        got=$(status guide-suspend)
        echo "guide given Ctrl-Z, then y: exit status $got"
        [ "$got" = 3 ] || fail "guide given Ctrl-Z exited $got, expected 3 (Ctrl-Z stops it)"
        grep -qF "Wire 3 is open between A3 and B3" <<< "$(screen)" ||
            fail "guide given Ctrl-Z did not go on to name wire 3 open"
    fi
fi

# The progress line: on the terminal while the run goes on, gone at its end;
# with standard output in a file, the file holds the report alone.
for output in terminal file; do
    redirect=""
    [ "$output" = file ] && redirect="> '$work/report.txt'"
    start "progress-$output" "$(on_fake FAKE_CBW32_DELAY_US=1000) all --repeat 25 $redirect"
    until_shown "board-check: pass " || continue
    got=$(status "progress-$output")
    shown=$(screen)
    echo "a long run with standard output to the $output: exit status $got"
    [ "$got" = 3 ] || fail "the long run exited $got, expected 3 (the library reads 0xFF)"
    grep -qF "board-check: pass " <<< "$shown" && fail "the progress line was not erased"
    if [ "$output" = file ]; then
        grep -q "pass [0-9]" "$work/report.txt" && fail "the progress line reached standard output"
        grep -qF "result: FAULT" "$work/report.txt" || fail "no report in the file"
    else
        grep -qF "result: FAULT" <<< "$shown" || fail "no report on the screen"
    fi
done
finish
