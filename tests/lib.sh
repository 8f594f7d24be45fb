# Shared by the shell tests: note failures as they come, then pass or fail
# once at the end.
#   source tests/lib.sh; ...; fail "what went wrong"; ...; finish "what passed"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
finish() {
    [ -n "$own_lock_dir" ] && rm -rf "$own_lock_dir"
    [ "$failed" = 0 ] && echo "PASS${1:+: $1}"
    exit "$failed"
}

# Programs take their board's lock in a scope of this test's own (a fresh
# folder's name, unique while it lasts), whatever the environment held, so
# that tests running at once never see each other's board as in use.
own_lock_dir=$(mktemp -d)
export DIO_LOCK_DIR=$own_lock_dir
