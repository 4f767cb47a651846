#!/usr/bin/env bash
# Full screen from the settings file, and the command line over it either way: --windowed undoes
# fullscreen = true, --fullscreen overrides fullscreen = false. Under openbox on an Xvfb of the test's own.
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop
start_window_test
unset DISPLAY
private_display "$work" openbox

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
