#!/usr/bin/env bash
# The package helper as a fresh machine runs it, with apt-get, dpkg and
# cmake replaced by stand-ins that note how they were called: apt-get waits
# for a lock that unattended upgrades hold, and scripts/demo installs what
# building needs and none of the test tools.
#
#   packages_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nothing is installed; each call is one line of calls.log.
mkdir "$work/bin"
cat > "$work/bin/dpkg-query" << 'STUB'
#!/bin/sh
exit 1
STUB
for tool in apt-get dpkg cmake sudo; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls.log"\n' "$tool" "$work" > "$work/bin/$tool"
done
chmod +x "$work/bin"/*

# A copy of the scripts, with a dio-test that only says it ran.
mkdir -p "$work/tree/scripts" "$work/tree/build/default/bin"
cp "$source_dir/scripts/demo" "$source_dir/scripts/packages.sh" "$work/tree/scripts/"
printf '#!/bin/sh\necho "dio-test" >> "%s/calls.log"\n' "$work" > "$work/tree/build/default/bin/dio-test"
chmod +x "$work/tree/build/default/bin/dio-test"

status=0
PATH="$work/bin:$PATH" "$work/tree/scripts/demo" > "$work/demo.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "scripts/demo exited $status: $(head -c 300 "$work/demo.out")"
calls=$(grep -v '^sudo ' "$work/calls.log" || true)

# Both apt-get calls wait up to ten minutes for the lock.
updates=$(grep -c '^apt-get .*update' <<< "$calls" || true)
installs=$(grep '^apt-get .*install' <<< "$calls" || true)
[ "$updates" = 1 ] || fail "apt-get update ran $updates times: $calls"
[ "$(grep -c . <<< "$installs")" = 1 ] || fail "not one apt-get install: $calls"
while read -r call; do
    grep -qF -- "-o DPkg::Lock::Timeout=600 " <<< "$call" || fail "no wait for the lock: $call"
done < <(grep '^apt-get ' <<< "$calls")

# The default preset's configure and build: the compiler, CMake, Ninja,
# GoogleTest, Google Benchmark and summary's JSON libraries.
packages=$(sed 's/.* install -y -q //' <<< "$installs" | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$packages" = "cmake g++ libbenchmark-dev libgtest-dev libsimdjson-dev ninja-build rapidjson-dev " ] ||
    fail "scripts/demo installs: $packages"
[ "$(grep -c '^dio-test$' <<< "$calls")" = 1 ] || fail "scripts/demo did not run dio-test: $calls"

# An i386 package first adds the architecture, with dpkg, which waits for
# the lock as apt-get does. LOCKED_TIMES: how many of dpkg's tries find it
# held (-1: always); "broken": another failure. sleep only notes its call.
mkdir "$work/arch"
cat > "$work/arch/dpkg" << STUB
#!/bin/sh
echo "dpkg \$*" >> "$work/arch.log"
[ "\$1" = --print-foreign-architectures ] && exit 0
if [ "\$LOCKED_TIMES" = broken ]; then
    echo "dpkg: error: cannot access archive" >&2
    exit 2
fi
tries=\$(grep -c -- '--add-architecture' "$work/arch.log")
if [ "\$LOCKED_TIMES" = -1 ] || [ "\$tries" -le "\$LOCKED_TIMES" ]; then
    echo "dpkg: error: dpkg frontend lock was locked by another process with pid 1234" >&2
    exit 2
fi
STUB
cp "$work/bin/dpkg-query" "$work/arch/"
for tool in apt-get sleep sudo; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/arch.log"\n' "$tool" "$work" > "$work/arch/$tool"
done
chmod +x "$work/arch"/*
# locked times, exit status expected, sleeps expected, whether apt-get runs
for case in "0 0 0 yes" "2 0 2 yes" "-1 1 120 no" "broken 1 0 no"; do
    read -r locked expected sleeps installs <<< "$case"
    rm -f "$work/arch.log"
    status=0
    (PATH="$work/arch:$PATH" LOCKED_TIMES=$locked bash -c \
        "source '$source_dir/scripts/packages.sh' && install_missing wine32:i386") \
        > "$work/arch.out" 2>&1 || status=$?
    log=$(grep -v '^sudo ' "$work/arch.log" || true)
    [ "$status" = "$expected" ] || fail "dpkg locked $locked times: exit status $status: $(cat "$work/arch.out")"
    [ "$(grep -c '^sleep 5$' <<< "$log" || true)" = "$sleeps" ] ||
        fail "dpkg locked $locked times: not $sleeps waits of 5 s: $log"
    [ "$(grep -c -- '--add-architecture i386' <<< "$log" || true)" = "$([ "$locked" = broken ] && echo 1 || echo $((sleeps + 1)))" ] ||
        fail "dpkg locked $locked times: tries: $log"
    if [ "$installs" = yes ]; then
        grep -q '^apt-get .* install -y -q wine32:i386$' <<< "$log" ||
            fail "dpkg locked $locked times: no install after it: $log"
    else
        grep -q '^apt-get' <<< "$log" && fail "dpkg locked $locked times: apt-get ran: $log"
        grep -qF "dpkg: error" "$work/arch.out" || fail "dpkg locked $locked times: dpkg's words not shown: $(cat "$work/arch.out")"
    fi
done

finish "scripts/demo installs $packages, waiting for apt's lock; dpkg waits for its lock too"
