#!/usr/bin/env bash
# cmake/wine-run against a stand-in for Wine: a program's status passes
# through after one run, and only Wine's own SIGSEGV earns a second run.
#
#   wine_run_test.sh WINE_RUN
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

wine_run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in takes its N-th outcome from PLAN for its N-th run: a status,
# or "segv" to die by SIGSEGV as Wine itself does. It notes each run.
mkdir "$work/bin" "$work/prefix"
touch "$work/prefix/system.reg"
cat > "$work/bin/wine" << 'EOF'
#!/usr/bin/env bash
echo "$*" >> "$RUNS"
IFS=, read -ra plan <<< "$PLAN"
outcome=${plan[$(($(wc -l < "$RUNS") - 1))]}
if [ "$outcome" = segv ]; then
    ulimit -c 0
    kill -SEGV $$
fi
exit "$outcome"
EOF
printf '#!/bin/sh\nexit 1\n' > "$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"

# plan, the status wine-run must end with, the runs it must make,
# and whether it must say it ran again.
while read -r plan want_status want_runs want_note; do
    runs="$work/runs"
    : > "$runs"
    status=0
    PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" RUNS=$runs PLAN=$plan \
        "$wine_run" program.exe --flag > /dev/null 2> "$work/err" || status=$?
    made=$(wc -l < "$runs")
    [ "$status" = "$want_status" ] || fail "plan '$plan': status $status, not $want_status"
    [ "$made" = "$want_runs" ] || fail "plan '$plan': $made runs, not $want_runs"
    grep -qvx "program.exe --flag" "$runs" && fail "plan '$plan': arguments changed: $(cat "$runs")"
    if [ "$want_note" = note ]; then
        grep -q "Wine itself died by SIGSEGV; running once more: program.exe --flag" "$work/err" ||
            fail "plan '$plan': no note of the second run: $(cat "$work/err")"
    elif [ -s "$work/err" ]; then
        fail "plan '$plan': unexpected message: $(cat "$work/err")"
    fi
done << 'EOF'
0 0 1 -
3 3 1 -
5 5 1 -
130 130 1 -
segv,0 0 2 note
segv,2 2 2 note
segv,segv 139 2 note
EOF

finish "wine-run passes a status on, and runs again once only after Wine's own crash"
