# Sourced by the shell tests. fail MESSAGE says what failed and counts it in failures; the test goes on to its
# other checks and reports the count at its end, or stops at the first failure when it set fail_fast=1 before.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
    if [ "${fail_fast:-0}" = 1 ]; then exit 1; fi
}
