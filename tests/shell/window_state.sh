#!/usr/bin/env bash
# The window's state kept between runs in $XDG_STATE_HOME/morvane/window.state, not in the settings file: full
# screen after Alt+Enter, the scale after Ctrl and + or -; the next start takes them, and the settings file and
# the command line still win over them.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
for tool in Xvfb openbox xprop xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "window_state: skipped, $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
game_pid= xvfb_pid= wm_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
start_private_xvfb "$work" 1600x1200x24 || fail "no Xvfb"
# Full screen is the window manager's to give: openbox as installed, not as the user set it up.
XDG_CONFIG_HOME="$work/wm" HOME="$work" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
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
