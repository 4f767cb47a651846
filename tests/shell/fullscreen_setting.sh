#!/usr/bin/env bash
# Full screen from the settings file, and the command line over it either way: --windowed undoes
# fullscreen = true, --fullscreen overrides fullscreen = false. Under openbox on an Xvfb of the test's own.
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup installs it)"; exit 0; }
done
work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
cleanup() {
    for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
    local limit=$(($1 * 10)); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
unset DISPLAY
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
start_private_xvfb "$work" || { echo "FAIL: no Xvfb display could be started"; exit 1; }
XDG_CONFIG_HOME="$work/wm" HOME="$work" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 20 wm_ready || { echo "FAIL: openbox did not start: $(cat "$work/openbox.log")"; exit 1; }

cp -r "$demo" "$work/game"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
conf=$work/config/morvane/morvane.conf
mkdir -p "$(dirname "$conf")"
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
full() { xprop -id "$(main_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
# check CASE yes|no SETTING ARGS...: with fullscreen = SETTING in the file, the window is full screen or not.
check() {
    local case=$1 want=$2
    printf 'fullscreen = %s\n' "$3" >"$conf"; shift 3
    "$bin" --game "$work/game" --mute "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    if ! wait_for 20 have_main; then
        fail "$case: no window: $(cat "$work/game.log")"
    elif [ "$want" = yes ]; then
        wait_for 10 full || fail "$case: not full screen: $(xprop -id "$(main_window)" _NET_WM_STATE)"
    else
        # Full screen is asked for as the window first shows: a moment later it would be there.
        sleep 1
        ! full || fail "$case: full screen"
    fi
    kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=
}
check "fullscreen = true" yes true
check "--windowed over fullscreen = true" no true --windowed
check "--fullscreen over fullscreen = false" yes false --fullscreen
check "fullscreen = false" no false
[ "$failures" -eq 0 ] || exit 1
echo "fullscreen setting: ok"
