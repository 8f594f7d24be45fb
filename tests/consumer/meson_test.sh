#!/usr/bin/env bash
# The kit installed from BUILD_DIR into a fresh prefix, and the C consumer
# built against it with Meson, which finds drv1208do through pkg-config; the
# consumer then runs on the installed simulated board.
#
#   meson_test.sh CMAKE BUILD_DIR LIBDIR DRIVER_DIR   (the last two from the prefix)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

cmake=$1
build=$2
libdir=$3
driverdir=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# run LOG COMMAND...: fails with the log's tail when the command does.
run() {
    local log=$1
    shift
    "$@" > "$work/$log" 2>&1 || {
        fail "$* exited $?: $(tail -5 "$work/$log")"
        finish
    }
}

run install.log "$cmake" --install "$build" --prefix "$prefix"
run setup.log env PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" meson setup "$work/build" "$here"
grep -qF 'Run-time dependency drv1208do found: YES 1.0.0' "$work/setup.log" ||
    fail "meson did not find drv1208do 1.0.0: $(grep -i drv1208do "$work/setup.log")"
run compile.log meson compile -C "$work/build"
run consumer.log env LD_LIBRARY_PATH="$prefix/$driverdir" "$work/build/consumer"

finish "meson consumer built against the installed kit and run"
