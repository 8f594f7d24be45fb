#!/usr/bin/env bash
# board-check guide in a real terminal (a detached tmux session), its
# technician played from the screen: the cable taken off and put back
# through the simulated board's live file, each meter question answered
# from its probe file. Each fault must end, exit status 3, named as the
# planted fault alone in the JSON record, with the cable back on.
#
#   guide_screen_test.sh SIM_DIR [WINE_RUN]
#
# Natively SIM_DIR holds board-check; under Wine, board-check.exe beside
# the simulated board's cbw32.dll.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

sim_dir=$(cd "$1" && pwd)
wine_run=${2:-}
work=$(mktemp -d)
socket=
cleanup() {
    [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
    [ -n "$own_lock_dir" ] && rm -rf "$own_lock_dir"
}
trap cleanup EXIT

if [ -n "$wine_run" ]; then
    program="'$wine_run' '$sim_dir/board-check.exe'"
else
    program="'$sim_dir/board-check'"
fi

# The prompts, as the screen shows them.
cable_off="Take the cable off the board, then press Enter."
cable_back="Put the cable back on, then press Enter."
meter="against ground with a meter. Is it high? [y/n/s/q]"

# Every row the pane has shown, wrapped rows joined.
screen() { tmux -L "$socket" capture-pane -p -J -S - | tr -d '\r'; }

# live TEXT: the live file written whole, by a rename.
live() { printf "$2" > "$1/live.new" && mv "$1/live.new" "$1/live"; }

# walk FAULT PULL KIND WIRES CAUSE: plays the guide on a board with FAULT
# under PULL; the record must name one fault of KIND on WIRES (a JSON list),
# with CAUSE (the member "causes" or "line", as JSON), or none.
walk() {
    local fault=$1 pull=$2 kind=$3 wires=$4 cause=$5
    local case="$fault, pull $pull"
    local dir="$work/$fault-$pull"
    mkdir -p "$dir"
    [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null || true
    socket="dio-guide-$$-${fault//[^a-z0-9]/-}-$pull"
    # The files named relative to the folder, which both builds read alike.
    tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 50 \
        "stty -echo; cd '$dir' && env DIO_SIM_FAULTS=$fault DIO_SIM_PULL=$pull \
        DIO_SIM_LIVE=live DIO_SIM_PROBE_FILE=probe $program guide --no-pause \
        --json-file record.json > stdout.txt; echo \$? > status; sleep 600"
    local answered=0 offs=0 shown prompts line terminal at level
    for _ in $(seq 1 1200); do
        [ -s "$dir/status" ] && break
        shown=$(screen)
        prompts=$(grep -F -e "$cable_off" -e "$cable_back" -e "$meter" <<< "$shown" || true)
        if [ -n "$prompts" ] && [ "$(wc -l <<< "$prompts")" -gt "$answered" ]; then
            line=$(sed -n "$((answered + 1))p" <<< "$prompts")
            answered=$((answered + 1))
            case "$line" in
                *"$cable_off"*)
                    offs=$((offs + 1))
                    live "$dir" 'cable=out\n'
                    tmux -L "$socket" send-keys Enter
                    ;;
                *"$cable_back"*)
                    live "$dir" 'cable=in\n'
                    tmux -L "$socket" send-keys Enter
                    ;;
                *)
                    grep -qF "$meter" <<< "$line" || fail "$case: a prompt unlike any: $line"
                    terminal=$(sed -n 's/.*Measure line \([AB][0-7]\) against.*/\1/p' <<< "$line")
                    at=${terminal:1}
                    [ "${terminal:0:1}" = B ] && at=$((at + 8))
                    level=$(cut -c$((at + 1)) "$dir/probe")
                    tmux -L "$socket" send-keys "$([ "$level" = 1 ] && echo y || echo n)"
                    ;;
            esac
        fi
        sleep 0.1
    done
    local got
    got=$(cat "$dir/status" 2>/dev/null || echo "none within 120 s")
    echo "$case: $answered prompts, exit status $got"
    if [ "$got" != 3 ]; then
        fail "$case: exit status $got, expected 3"
        screen | tail -n 30 | sed 's/^/|/'
        return
    fi
    [ "$offs" -le 1 ] || fail "$case: the cable taken off $offs times"
    grep -qF "1 explanation left" <<< "$(screen)" || [ "$answered" = 0 ] ||
        fail "$case: no \"1 explanation left\""
    grep -q '^result: FAULT' "$dir/stdout.txt" || fail "$case: no report on standard output"
    grep -qF -e "$cable_off" -e 'Is it high?' "$dir/stdout.txt" &&
        fail "$case: a prompt reached standard output"
    [ ! -e "$dir/live" ] || [ "$(cat "$dir/live")" = "cable=in" ] ||
        fail "$case: the cable was left off"
    local names
    names=$(/usr/bin/python3 -c '
import json, sys
record = json.load(open(sys.argv[1], encoding="utf-8"))
faults = [c for c in record["checks"] if c["name"] == "digital"][0]["faults"]
print(json.dumps([{k: f[k] for k in ("kind", "wires", "causes", "line") if k in f}
                  for f in faults]))' "$dir/record.json") || names="no record"
    local want="[{\"kind\": \"$kind\", \"wires\": $wires${cause:+, $cause}}]"
    [ "$names" = "$want" ] || fail "$case: the record names $names, not $want"
}

# Two meter readings, the second with the cable off, and the cable back.
walk A3:stuck=0 down stuck-low "[3]" '"causes": ["line-a-stuck"]'
# A dead output told from a dead input at the other end by the meter.
walk B4:no-drive up no-drive "[4]" '"line": "B4"'
# An open wire, and a board that needs no step at all.
walk wire6:open up open "[6]" ""
walk wire2-5:short down short "[2, 5]" ""
finish
