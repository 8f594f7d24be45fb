#!/usr/bin/env bash
# A program binds from the driver library the calls it makes and no others,
# so that a library offering only those can load it.
#
#   binding_test.sh PROGRAM CALL...
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program=$1
shift
bound=$(nm -D --undefined-only "$program" | awk '$2 ~ /^cb/ { print $2 }' | sort)
expected=$(printf '%s\n' "$@" | sort)
echo "binds:" $bound
[ "$bound" = "$expected" ] || fail "$program binds [$(echo $bound)], expected [$*]"
finish
