#!/usr/bin/env bash
# The player's command line: help and version, and clear refusals with exit 2.
set -uo pipefail
bin=${MORVANE_BIN:?}
fail() { echo "FAIL: $*"; exit 1; }

"$bin" --help | grep -q -- "--game DIR" || fail "--help does not list --game"
"$bin" --version | grep -Eq '^morvane [0-9]+\.[0-9]+' || fail "--version"

check_refused() {
    local expect=$1; shift
    out=$("$bin" "$@" 2>&1 >/dev/null); code=$?
    [ "$code" -eq 2 ] || fail "$* exited $code, not 2"
    grep -q -- "$expect" <<<"$out" || fail "$*: message lacks \"$expect\": $out"
}
check_refused 'unknown option "--bogus"' --bogus
check_refused 'does not exist' --game /nonexistent/folder
check_refused '--scale needs a whole number' --scale 0
check_refused '--scale needs a whole number' --scale two
check_refused '--run needs --headless' --run x.run
check_refused '--game needs a value' --game
# No display at all: a clear message and exit 1, not an invisible window that runs on.
game=$(mktemp -d); trap 'rm -rf "$game"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$bin" --game "$game" --mute 2>&1); code=$?
[ "$code" -eq 1 ] || fail "without a display the player exited $code, not 1"
grep -q "no display to open a window on" <<<"$out" || fail "without a display: $out"
echo "command line: ok"
