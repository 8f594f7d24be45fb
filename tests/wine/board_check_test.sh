#!/usr/bin/env bash
# board-check.exe under Wine with no console, beside the simulated cbw32.dll
# or the recording one: its verdicts, the library it names, and no library
# call for --help or a usage error.
#
#   board_check_test.sh WINE_RUN FAKE_RUN_DIR SIM_RUN_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
fake_dir=$2
sim_dir=$3

# run DIR EXPECTED_STATUS [VAR=VALUE...] -- [ARG...]: output in DIR/stdout.txt
run() {
    local dir=$1 expected=$2
    shift 2
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    local status=0
    (cd "$dir" && setsid env "${environment[@]}" "$wine_run" board-check.exe "$@" \
        < /dev/null > stdout.txt 2> stderr.txt) || status=$?
    [ "$status" = "$expected" ] || fail "board-check.exe $* (${environment[*]}) exited $status, expected $expected: $(head -c 300 "$dir/stderr.txt")"
}
shows() {
    local dir=$1 text=$2
    grep -qF -- "$text" "$dir/stdout.txt" || fail "did not show '$text': $(head -c 400 "$dir/stdout.txt")"
}

run "$sim_dir" 0 --
shows "$sim_dir" "digital: PASS, 40 calls"
shows "$sim_dir" "cbw32.dll (simulated board)"

run "$sim_dir" 3 DIO_SIM_FAULTS=wire2-5:short --
shows "$sim_dir" "Wires 2 and 5 are shorted together."

run "$sim_dir" 0 -- all --json
shows "$sim_dir" '"simulated": true, "repeat": 1, "passes": 1, "result": "pass"'
shows "$sim_dir" '{"name": "counter", "result": "pass", "calls": 21'
shows "$sim_dir" '{"name": "analog", "result": "pass", "calls": 22'

# NUL is a device: a report for it is written into it, not moved over it.
for option in --json-file --junit --append; do
    run "$sim_dir" 0 -- "$option" NUL
    [ -s "$sim_dir/stderr.txt" ] && fail "board-check.exe $option NUL said: $(head -c 300 "$sim_dir/stderr.txt")"
done
compgen -G "$sim_dir/NUL*" > /dev/null && fail "a file named for NUL was left: $(ls "$sim_dir")"

for arguments in --help --version --bogus "--board x"; do
    rm -f "$fake_dir/calls.log"
    expected=0
    case "$arguments" in --bogus | --board*) expected=2 ;; esac
    # shellcheck disable=SC2086  # the arguments split on purpose
    run "$fake_dir" "$expected" FAKE_CBW32_LOG=calls.log -- $arguments
    [ -e "$fake_dir/calls.log" ] && fail "board-check.exe $arguments called the library"
done

# Names in another case are one file on Windows: refused as one path named
# twice is, before any call, so that one report never replaces the other.
rm -f "$fake_dir/calls.log"
run "$fake_dir" 2 FAKE_CBW32_LOG=calls.log -- --json-file r.json --junit R.JSON
grep -qF -- '--json-file and --junit name the same file: "r.json"' "$fake_dir/stderr.txt" ||
    fail "r.json and R.JSON were not refused as one file: $(head -c 300 "$fake_dir/stderr.txt")"
[ -e "$fake_dir/calls.log" ] && fail "board-check.exe called the library for one file named twice"

# A log whose last line has no line end: the report gets a line of its own.
printf '{"x": 1}' > "$sim_dir/station.jsonl"
run "$sim_dir" 0 -- --json --append station.jsonl
[ "$(head -n 1 "$sim_dir/station.jsonl")" = '{"x": 1}' ] ||
    fail "the report was added to the log's last line: $(head -c 100 "$sim_dir/station.jsonl")"
# Standard output is in text mode: its line ends in CR LF.
cmp -s <(tail -n +2 "$sim_dir/station.jsonl") <(tr -d '\r' < "$sim_dir/stdout.txt") ||
    fail "the log's new line is not the report: $(tail -n +2 "$sim_dir/station.jsonl" | head -c 100)"
rm -f "$sim_dir/station.jsonl"

# A file name as long as a folder takes, 255 characters: written, though the
# new file beside it cannot carry all of it.
long=$(printf 'r%.0s' {1..250}).json
run "$sim_dir" 0 -- --json --json-file "$long"
cmp -s "$sim_dir/$long" <(tr -d '\r' < "$sim_dir/stdout.txt") ||
    fail "the report with a 255-character name was not written: $(head -c 300 "$sim_dir/stderr.txt")"
compgen -G "$sim_dir/rrrr*.tmp" > /dev/null && fail "a new file was left beside it"
rm -f "$sim_dir/$long"

run "$fake_dir" 3 FAKE_CBW32_LOG=calls.log -- --json
shows "$fake_dir" '"simulated": false'
[ "$(wc -l < "$fake_dir/calls.log")" = 40 ] || fail "the digital check made $(wc -l < "$fake_dir/calls.log") calls, expected 40"
[ "$(tail -n 4 "$fake_dir/calls.log" | tr '\n' ' ')" = "cbDConfigPort 0 10 2 cbDConfigPort 0 11 2 cbDIn 0 10 cbDIn 0 11 " ] ||
    fail "the check does not end by setting both ports as inputs and reading them undriven"

finish
