#!/usr/bin/env bash
# A user's plain configure needs only CMake, a compiler and GoogleTest: with
# every test tool hidden it passes and names each test left out, and with
# DIO_REQUIRE_ALL_TESTS=ON (as scripts/test configures) it stops, naming the
# missing tool.
#
#   configure_test.sh CMAKE SOURCE_DIR C_COMPILER CXX_COMPILER GTEST_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

cmake=$1
source_dir=$2
c_compiler=$3
cxx_compiler=$4
gtest_dir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of the build tools alone, and gzip, which every Debian system has
# (the man pages are compressed); the system's program folders are ignored,
# so no test tool can be found there.
mkdir "$work/bin"
for tool in make ar ranlib nm objdump objcopy strip readelf ld as gzip; do
    found=$(command -v "$tool") && ln -s "$(realpath "$found")" "$work/bin/$tool"
done
ignored="/usr/bin;/bin;/usr/sbin;/sbin;/usr/local/bin;/usr/local/sbin"

configure() {
    local tree=$1
    shift
    env PATH="$work/bin" "$cmake" -S "$source_dir" -B "$work/$tree" -G "Unix Makefiles" \
        "-DCMAKE_C_COMPILER=$c_compiler" "-DCMAKE_CXX_COMPILER=$cxx_compiler" \
        "-DCMAKE_MAKE_PROGRAM=$work/bin/make" "-DCMAKE_IGNORE_PATH=$ignored" \
        "-DGTest_DIR=$gtest_dir" "$@" > "$work/$tree.log" 2>&1
}

if configure plain; then
    for left_out in "the real-terminal tests (tmux not found)" \
        "memcheck.failing_board (valgrind not found)" \
        "install.meson_consumer (meson not found)" \
        "install.meson_consumer and package.deb (pkg-config not found)" \
        "package.deb (dpkg-shlibdeps not found)" \
        "package.deb_lintian (lintian not found)" \
        "docs.man_pages (man not found)"; do
        grep -qF -- "-- Not registered: $left_out" "$work/plain.log" ||
            fail "the configure does not say: Not registered: $left_out"
    done
    # Listed once, and read through here-strings: under pipefail a grep -q
    # that stops early would make ctest's SIGPIPE hide a match.
    registered=$(cd "$work/plain" && "$(dirname "$cmake")/ctest" -N 2>&1) || true
    listed=$(grep -c 'Test *#' <<< "$registered") || true
    for name in terminal.loopback_screen memcheck.failing_board install.meson_consumer package.deb \
        package.deb_lintian docs.man_pages; do
        grep -qF " $name" <<< "$registered" &&
            fail "$name is registered though its tool is missing"
    done
    [ "${listed:-0}" -gt 0 ] || fail "no test registered at all"
else
    fail "the configure without test tools failed: $(grep -i -A3 error "$work/plain.log" | head -8)"
fi

if configure required -DDIO_REQUIRE_ALL_TESTS=ON; then
    fail "DIO_REQUIRE_ALL_TESTS=ON configured without the test tools"
else
    grep -qF "tmux not found, needed for the real-terminal tests" "$work/required.log" ||
        fail "the configure error does not name the missing tool: $(grep -i -A3 error "$work/required.log" | head -8)"
fi

finish "configure without test tools: tests left out and named; with DIO_REQUIRE_ALL_TESTS it stops"
