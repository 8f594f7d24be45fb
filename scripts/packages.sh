# Installs the Debian packages it is given that are not installed yet.
# Sourced by the project's scripts, so a new machine needs nothing by hand.

# add_architecture ARCH [SUDO]: dpkg has no wait of its own for the lock
# that apt-get waits for: while another holds it, tried again every 5 s,
# for up to ten minutes as apt-get waits.
add_architecture() {
    local architecture=$1 output tries=0
    shift
    until output=$("$@" dpkg --add-architecture "$architecture" 2>&1); do
        if ! grep -q 'locked by another process' <<< "$output" || [ "$tries" -ge 120 ]; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        [ "$tries" = 0 ] && echo "waiting for dpkg's lock to add $architecture" >&2
        tries=$((tries + 1))
        sleep 5
    done
}

install_missing() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
        add_architecture i386 "${sudo[@]}" || return 1
    fi
    echo "installing: ${missing[*]}"
    # A fresh machine's unattended upgrades may hold apt's lock for minutes
    # after boot: wait for it rather than fail at once.
    local wait=(-o DPkg::Lock::Timeout=600)
    "${sudo[@]}" apt-get "${wait[@]}" update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y -q "${missing[@]}"
}

# What the default preset needs to configure and build: GoogleTest for the
# tests, Google Benchmark for the benchmarks it builds, and the JSON
# libraries that board-check summary reads records with: simdjson, and
# RapidJSON, which the tests hold to the same figures. scripts/demo installs
# these alone.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libsimdjson-dev rapidjson-dev)
# The test tools besides. dpkg-dev: dpkg-shlibdeps works out the Debian
# package's Depends. meson and pkg-config: a test builds a Meson program
# against the kit. python3-junitparser and libxml2-utils (xmllint): the JUnit file read as CI
# reads it; chromium: the HTML record shown in a real browser. lintian checks
# the Debian package; man-db shows the man pages; jq is what scripts/bench
# measures board-check summary against.
NATIVE_PACKAGES=("${BUILD_PACKAGES[@]}" libgmock-dev tmux valgrind dpkg-dev meson pkg-config
    python3-junitparser libxml2-utils chromium lintian man-db jq)
# The 32-bit Windows build and Wine to run it; GoogleTest from its sources;
# RapidJSON's headers for summary (Debian builds simdjson for Linux only).
WIN32_PACKAGES=(g++-mingw-w64-i686 googletest rapidjson-dev wine wine32:i386)
