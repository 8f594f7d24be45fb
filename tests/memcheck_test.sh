#!/usr/bin/env bash
# dio-test under valgrind memcheck, in a terminal of its own (script(1)), on a
# simulated board that fails every call: no memory errors, no leaks, the
# terminal closed at exit, and all 1000 lines shown.
#
#   memcheck_test.sh VALGRIND PROGRAM
set -euo pipefail
source "$(dirname "$0")/lib.sh"

valgrind=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command=$(printf '%q ' "$valgrind" --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=all --errors-for-leak-kinds=all --track-fds=yes \
    --log-file="$work/memcheck.log" "$program")
status=0
DIO_SIM_BOARD=absent script -qec "$command" /dev/null > "$work/terminal" < /dev/null || status=$?

sed 's/^==[0-9]*== //' "$work/memcheck.log" | grep -vE '^\s*$' | grep -vE 'Copyright|Using Valgrind'
[ "$status" = 1 ] || fail "exit status $status, expected 1 (99: memcheck found errors)"
grep -q 'ERROR SUMMARY: 0 errors' "$work/memcheck.log" || fail "memory errors"
grep -qE 'All heap blocks were freed|in use at exit: 0 bytes in 0 blocks' "$work/memcheck.log" ||
    fail "memory left in use at exit"
grep -qE 'Open file descriptor [0-9]+: /dev/(tty|pts)' "$work/memcheck.log" &&
    fail "the terminal was left open at exit"
size=$(wc -c < "$work/terminal")
[ "$size" = 17000 ] || fail "terminal got $size bytes, expected 1000 lines of 17"

finish
