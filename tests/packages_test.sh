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

finish "scripts/demo installs $packages, waiting for apt's lock"
