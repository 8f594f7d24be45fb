# Shared by the shell tests: note failures as they come, then pass or fail
# once at the end.
#   source tests/lib.sh; ...; fail "what went wrong"; ...; finish "what passed"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
finish() {
    [ "$failed" = 0 ] && echo "PASS${1:+: $1}"
    exit "$failed"
}
