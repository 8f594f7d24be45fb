#!/usr/bin/env bash
# The Debian package, made by cpack from this build tree, as Debian's own
# checker sees it: no error and no warning.
#
#   lintian_test.sh CPACK BUILD_DIR LINTIAN
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

cpack=$1
build=$2
lintian=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
    { fail "cpack exited $?: $(tail -5 "$work/cpack.log")"; finish; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] || { fail "cpack made no .deb"; finish; }

status=0
"$lintian" --tag-display-limit 0 --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || status=$?
tags=$(grep -E '^[EW]: ' "$work/lintian.log") || true
[ -z "$tags" ] || fail "lintian: $tags"
[ "$status" = 0 ] || fail "lintian exited $status: $(grep -v 'root privileges' "$work/lintian.log" | head -5)"

finish "lintian: $(basename "$deb") has no error and no warning"
