# Sourced by the shell tests. fail MESSAGE says what failed and counts it in failures; the test goes on to its
# other checks and reports the count at its end, or stops at the first failure when it set fail_fast=1 before.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
    if [ "${fail_fast:-0}" = 1 ]; then exit 1; fi
}
# wait_for SECONDS COMMAND...: until the command succeeds; 1 when it has not by then.
wait_for() {
    local limit=$(($1 * 10)); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
