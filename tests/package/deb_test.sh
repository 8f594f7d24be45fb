#!/usr/bin/env bash
# The Debian package, made by cpack from this build tree: its name, control
# fields and exact files. Then, unpacked into a fresh folder, its programs on
# its own simulated board, and a C program built against its kit with CMake
# (find_package) and with plain cc and pkg-config.
#
#   deb_test.sh CMAKE CPACK GENERATOR BUILD_DIR CONSUMER_SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

cmake=$1
cpack=$2
generator=$3
build=$4
consumer=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release this tree makes: project(dio-test VERSION 1.0.0).
version=1.0.0
arch=$(dpkg --print-architecture)
name=dio-test_${version}_$arch.deb

# run LOG COMMAND...: fails with the log's tail when the command does.
run() {
    local log=$1
    shift
    "$@" > "$work/$log" 2>&1 || {
        fail "$* exited $?: $(tail -5 "$work/$log")"
        return 1
    }
}

run cpack.log "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" || finish
made=$(find "$work/out" -maxdepth 1 -name '*.deb' -printf '%f\n')
[ "$made" = "$name" ] || fail "made '$made', expected $name"
deb=$work/out/$name
[ -f "$deb" ] || finish

# Control fields.
expect_field() {
    local got
    got=$(dpkg-deb -f "$deb" "$1")
    [ "$got" = "$2" ] || fail "$1: '$got', expected '$2'"
}
expect_field Package dio-test
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Maintainer "the dio-test authors <dio-test@example.invalid>"
expect_field Section electronics
description=$(dpkg-deb -f "$deb" Description | tr '\n' ' ' | tr -s ' ')
for words in "ships a simulated board" "libcbw32.so" "driver library is the board vendor's, on Windows"; do
    grep -qF "$words" <<< "$description" || fail "description does not say '$words': $description"
done
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qE '^ *libc6( |$)' ||
    fail "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"

# Files, without their folders; the CMake package's per-configuration file
# is named for the build type. Libraries go in Debian's multiarch folder, the
# simulated board in a folder of its own there.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg-deb -c "$deb" > "$work/contents"
files=$(grep -v '^d' "$work/contents" | awk '{print $NF}' |
    sed 's/drv1208doTargets-[a-z]*\.cmake$/drv1208doTargets-CONFIG.cmake/' | sort)
expected=$(sed "s/MULTIARCH/$multiarch/" << 'EOF' | sort
./usr/bin/board-check
./usr/bin/dio-test
./usr/include/cbw32.h
./usr/include/drv1208do.h
./usr/include/simboard.h
./usr/lib/MULTIARCH/cmake/drv1208do/drv1208doConfig.cmake
./usr/lib/MULTIARCH/cmake/drv1208do/drv1208doConfigVersion.cmake
./usr/lib/MULTIARCH/cmake/drv1208do/drv1208doTargets-CONFIG.cmake
./usr/lib/MULTIARCH/cmake/drv1208do/drv1208doTargets.cmake
./usr/lib/MULTIARCH/dio-test/libcbw32.so
./usr/lib/MULTIARCH/libdrv1208do.a
./usr/lib/MULTIARCH/pkgconfig/drv1208do.pc
./usr/share/doc/dio-test/README.md
./usr/share/doc/dio-test/board-check.md
./usr/share/doc/dio-test/building.md
./usr/share/doc/dio-test/changelog.gz
./usr/share/doc/dio-test/copyright
./usr/share/doc/dio-test/dio-test.md
./usr/share/doc/dio-test/layer.md
./usr/share/doc/dio-test/simulator.md
./usr/share/man/man1/board-check.1.gz
./usr/share/man/man1/dio-test.1.gz
EOF
)
[ "$files" = "$expected" ] || fail "files differ from the expected (< got, > expected):
$(diff <(echo "$files") <(echo "$expected") | grep '^[<>]')"
# No maintainer scripts: nothing is left for them to do.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vxE '|control|md5sums') || true
[ -z "$scripts" ] || fail "control files beyond control and md5sums: $scripts"
others=$(awk '$2 != "root/root" {print $NF}' "$work/contents")
[ -z "$others" ] || fail "not owned by root/root: $others"
for program in ./usr/bin/board-check ./usr/bin/dio-test; do
    grep -qE "^-rwxr-xr-x .* $program\$" "$work/contents" || fail "$program is not mode 0755"
done

# Unpacked anywhere, it runs on its own simulated board.
root=$work/root
usr=$root/usr
dpkg-deb -x "$deb" "$root"
library=$(realpath "$usr/lib/$multiarch/dio-test/libcbw32.so")

# No terminal: dio-test runs its 1000 cycles silently; 0 means every call
# succeeded.
status=0
env -u LD_LIBRARY_PATH setsid -w "$usr/bin/dio-test" < /dev/null > "$work/dio-test.out" 2>&1 ||
    status=$?
[ "$status" = 0 ] || fail "dio-test exited $status: $(head -c 300 "$work/dio-test.out")"
[ -s "$work/dio-test.out" ] && fail "dio-test wrote without a terminal: $(head -c 300 "$work/dio-test.out")"

status=0
report=$(env -u LD_LIBRARY_PATH setsid -w "$usr/bin/board-check" --json < /dev/null 2> "$work/board-check.err") ||
    status=$?
[ "$status" = 0 ] || fail "board-check --json exited $status: $(head -c 300 "$work/board-check.err")"
grep -qF '"simulated": true' <<< "$report" || fail "board-check: not the simulated board: $report"
grep -qF '"result": "pass"' <<< "$report" || fail "board-check: no pass: $report"
reported=$(sed -n 's/.*"library": "\([^"]*\)".*/\1/p' <<< "$report")
if [ -z "$reported" ] || [ "$(realpath "$reported")" != "$library" ]; then
    fail "board-check used '$reported', not the package's $library"
fi
shown=$(env -u LD_LIBRARY_PATH "$usr/bin/board-check" --version < /dev/null) || true
[ "$shown" = "board-check $version" ] || fail "board-check --version: '$shown'"

# A C program against the kit, with CMake's find_package.
if run cmake-configure.log "$cmake" -S "$consumer" -B "$work/cmake" -G "$generator" \
    "-DCMAKE_PREFIX_PATH=$usr" &&
    run cmake-build.log "$cmake" --build "$work/cmake" &&
    run cmake-consumer.log env -u LD_LIBRARY_PATH "$work/cmake/consumer"; then
    found=$(sed -n 's/^drv1208do_DIR:PATH=//p' "$work/cmake/CMakeCache.txt")
    [ "$(realpath "$found")" = "$(realpath "$usr/lib/$multiarch/cmake/drv1208do")" ] ||
        fail "find_package found '$found', not the package's"
fi

# The same with plain cc and pkg-config.
export PKG_CONFIG_PATH=$usr/lib/$multiarch/pkgconfig
shown=$(pkg-config --modversion drv1208do) || true
[ "$shown" = "$version" ] || fail "pkg-config --modversion: '$shown'"
for variable in includedir:include "libdir:lib/$multiarch" "driverdir:lib/$multiarch/dio-test"; do
    dir=$(pkg-config --variable="${variable%%:*}" drv1208do) || true
    if [ -z "$dir" ] || [ "$(realpath "$dir")" != "$(realpath "$usr/${variable#*:}")" ]; then
        fail "pkg-config ${variable%%:*} '$dir' is not the package's"
    fi
done
# shellcheck disable=SC2046 # pkg-config's flags are words
if run cc.log cc "$consumer/consumer.c" $(pkg-config --cflags --libs drv1208do) -o "$work/pc-consumer"; then
    run pc-consumer.log env LD_LIBRARY_PATH="$usr/lib/$multiarch/dio-test" "$work/pc-consumer" || true
fi

finish "$name: fields, $(wc -l <<< "$files") files, programs and consumers"
