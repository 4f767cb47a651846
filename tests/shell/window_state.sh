#!/usr/bin/env bash
# The window's state kept between runs in $XDG_STATE_HOME/morvane/window.state, not in the settings file: full
# screen after Alt+Enter, the scale after Ctrl and + or -; the next start takes them, and the settings file and
# the command line still win over them.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xprop xdotool xwininfo
start_window_test
unset WAYLAND_DISPLAY
# Full screen is the window manager's to give.
private_display "$work" openbox 1600x1200x24
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME/morvane"
state=$XDG_STATE_HOME/morvane/window.state
window=
start() {
    "$bin" --mute --game "$work/game" "$@" >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    window=$(game_window "$game_pid")
    [ -n "$window" ] || fail "no window: $(cat "$work/err.txt")"
    sleep 0.5
}
stop() { kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=; }
size() { sleep 0.5; xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# The client (634 x 436) and the menu bar (19) at a whole factor.
at() { echo "$((634 * $1))x$((455 * $1))"; }

start
[ "$(size)" = "$(at 2)" ] || fail "the first start is not at the largest factor that fits: $(size)"
[ -e "$state" ] && fail "a state file before the player changed anything"
xdotool key --window "$window" ctrl+minus
[ "$(size)" = "$(at 1)" ] || fail "Ctrl and - did not make the window smaller: $(size)"
grep -qx 'scale = 1' "$state" || fail "the scale is not kept: $(cat "$state" 2>/dev/null)"
xdotool key --window "$window" ctrl+plus ctrl+plus
[ "$(size)" = "$(at 2)" ] || fail "Ctrl and + went past the screen or did nothing: $(size)"
xdotool key --window "$window" ctrl+minus
xdotool key --window "$window" alt+Return
[ "$(size)" = 1600x1200 ] || fail "Alt+Enter did not go full screen: $(size)"
grep -qx 'fullscreen = true' "$state" && grep -qx 'scale = 1' "$state" || fail "full screen not kept: $(cat "$state")"
stop
[ -e "$XDG_CONFIG_HOME/morvane/morvane.conf" ] && fail "the settings file was written"

# The next start: full screen, and at scale 1 once it leaves full screen.
start
[ "$(size)" = 1600x1200 ] || fail "the next start is not full screen: $(size)"
xdotool key --window "$window" alt+Return
[ "$(size)" = "$(at 1)" ] || fail "the next start's window is not at the kept scale: $(size)"
grep -qx 'fullscreen = false' "$state" || fail "leaving full screen is not kept: $(cat "$state")"
stop

# The settings file and the command line win over the state.
printf 'fullscreen = true\n' >>"$state"
printf 'fullscreen = false\n' >"$XDG_CONFIG_HOME/morvane/morvane.conf"
start --scale 2
[ "$(size)" = "$(at 2)" ] || fail "the settings file's fullscreen or --scale lost to the state: $(size)"
stop
echo "window_state: passed"
