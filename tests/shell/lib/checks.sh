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
# die MESSAGE: fail and stop at once, with the end of the game's log ($work/game.log) where the test keeps one.
die() {
    fail "$*"
    if [ -f "${work:-}/game.log" ]; then sed 's/^/  game: /' "$work/game.log" | tail -20; fi
    exit 1
}
# need_tools TOOL...: the test is skipped (status 0) when one of the programs it drives is not installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        echo "skipped: $tool is not installed (scripts/setup installs it)"
        exit 0
    done
}
# stop_processes PID...: each of the test's own processes named ends and is waited for; empty ones are passed
# over.
stop_processes() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
# keep_or_remove DIR: the test's work folder goes, unless a check failed or KEEP is set: then it says where it is.
keep_or_remove() {
    if [ "${failures:-0}" -eq 0 ] && [ -z "${KEEP:-}" ]; then rm -rf "$1"; else echo "logs and screenshots kept in $1"; fi
}
# all_passed NAME: the test's end: the number of failures and status 1, or "NAME: all checks passed".
all_passed() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$1: all checks passed"
}

# Mean difference of two pictures (both cropped to the region, or one region each), 0 ... 1.
difference() {  # difference A B REGION [REGION_OF_B]
    convert \( "$1" -crop "$3" +repage \) \( "$2" -crop "${4:-$3}" +repage \) -compose difference -composite \
        -colorspace gray -format '%[fx:mean]' info:
}
