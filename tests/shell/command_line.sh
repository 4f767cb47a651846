#!/usr/bin/env bash
# The player's command line: help and version, and clear refusals with exit 2.
set -uo pipefail
bin=${MORVANE_BIN:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

grep -q -- "--game DIR" <<<"$("$bin" --help)" || fail "--help does not list --game"
"$bin" --version | grep -Eq '^morvane [0-9]+\.[0-9]+' || fail "--version"

check_refused() {
    local expect=$1; shift
    out=$("$bin" "$@" 2>&1 >/dev/null); code=$?
    [ "$code" -eq 2 ] || fail "$* exited $code, not 2"
    grep -q -- "$expect" <<<"$out" || fail "$*: message lacks \"$expect\": $out"
}
check_refused 'unknown option "--bogus"' --bogus
check_refused 'does not exist' --game /nonexistent/folder
check_refused '--scale is auto, fit or a whole number from 1 to 16, not "0"' --scale 0
check_refused '--scale is auto, fit or a whole number from 1 to 16, not "two"' --scale two
check_refused '--run needs --headless' --run x.run
check_refused '--game needs a value' --game
# No display at all: a clear message and exit 1, not an invisible window that runs on.
game=$(mktemp -d); trap 'rm -rf "$game"' EXIT
: >"$game/3RD.SCN"  # a game without scenes
# --game names what is there when it is not a folder.
touch "$game/a-file"; ln -s loop-b "$game/loop-a"; ln -s loop-a "$game/loop-b"; mkfifo "$game/a-fifo"
check_refused '"'"$game/a-file"'" is a file, not a folder' --game "$game/a-file"
check_refused 'is a FIFO, not a folder' --game "$game/a-fifo"
check_refused 'is a device, not a folder' --game /dev/null
check_refused 'is a loop of symbolic links' --game "$game/loop-a"
check_refused 'does not exist' --game "$game/nothing/here"
if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$game/shut/in"; chmod 000 "$game/shut"
    check_refused 'cannot be read: Permission denied' --game "$game/shut/in"
    chmod 755 "$game/shut"
fi
# The runner's script: a pipe is read to its end, a device or folder is refused at once.
out=$(timeout 20 "$bin" --headless --mute --game "$game" --run <(printf 'wait 10\nstate\n') 2>/dev/null); code=$?
[ "$code" -eq 0 ] && grep -q '"Snum"' <<<"$out" || fail "--run from a pipe exited $code: $out"
for script in /dev/zero "$game"; do
    out=$(timeout 20 "$bin" --headless --mute --game "$game" --run "$script" 2>&1); code=$?
    [ "$code" -eq 2 ] || fail "--run $script exited $code, not 2"
    grep -q "cannot read the runner script $script: .* not a file" <<<"$out" || fail "--run $script: $out"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$bin" --game "$game" --mute 2>&1); code=$?
[ "$code" -eq 1 ] || fail "without a display the player exited $code, not 1"
grep -q "no display to open a window on" <<<"$out" || fail "without a display: $out"
echo "command line: ok"
