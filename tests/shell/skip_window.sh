#!/usr/bin/env bash
# The SKIP and AUTO marks in the real window under openbox on an Xvfb of the test's own: A puts "AUTO" in the
# text window's lower right corner, beside the marker's place, and it is not in the screenshot F12 saves;
# Tab's skip shows "SKIP" there (on a clock of one tick a second, so that it can be seen between two ticks);
# a click ends auto and takes the mark away. With MORVANE_SKIP_SHOTS=DIR the window is kept as PNGs there.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop import convert
start_window_test
stop_game() { stop_processes "$game_pid"; game_pid=; }
unset WAYLAND_DISPLAY DISPLAY
private_display "$work" openbox
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_PICTURES_DIR=$work/pictures
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

start_game() {  # start_game OPTIONS...: the window, its id in $window
    "$bin" --mute --scale 1 --game "$work/game" --start 1 "$@" >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    window=$(game_window "$game_pid")
    [ -n "$window" ] || fail "no window: $(cat "$work/err.txt")"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 1.5  # the first record's wipe is over
}
shot() {
    import -window "$window" "$work/$1.png"
    if [ -n "${MORVANE_SKIP_SHOTS:-}" ]; then mkdir -p "$MORVANE_SKIP_SHOTS"; cp "$work/$1.png" "$MORVANE_SKIP_SHOTS/"; fi
    true
}
# The mark's grey shadow in the text window's lower right corner, left of the marker (the window's picture
# has the 19-pixel menu bar above the client area): the text window's own white and black have none of it.
shade() { convert "$1" -crop 110x40+480+409 +repage -fill black +opaque '#808080' -fill white -opaque '#808080' \
              -format '%[fx:int(mean*w*h)]' info:; }

# ---- AUTO, and not in the saved screenshot ----
start_game --auto-delay 30000+0
shot plain
[ "$(shade "$work/plain.png")" -lt 10 ] || fail "a shade in the corner before any mark: $(shade "$work/plain.png")"
xdotool key --window "$window" a
sleep 0.5
shot auto
[ "$(shade "$work/auto.png")" -gt 60 ] || fail "no AUTO mark after A: $(shade "$work/auto.png")"
xdotool key --window "$window" F12
for _ in $(seq 50); do grep -q '^screenshot:' "$work/out.txt" && break; sleep 0.1; done
grep -q '^screenshot:' "$work/out.txt" || fail "no screenshot: $(cat "$work/err.txt")"
saved=$(awk '/^screenshot:/ {print $2}' "$work/out.txt")
[ "$(convert "$saved" -crop 110x40+480+390 +repage -fill black +opaque '#808080' -fill white -opaque '#808080' \
      -format '%[fx:int(mean*w*h)]' info:)" -lt 10 ] || fail "the AUTO mark is in the saved screenshot $saved"
sleep 3  # the screenshot's note has gone
xdotool mousemove --window "$window" 300 150 click 1
sleep 0.5
shot clicked
[ "$(shade "$work/clicked.png")" -lt 10 ] || fail "the AUTO mark stayed after a click: $(shade "$work/clicked.png")"
stop_game

# ---- SKIP, between two ticks of a slow clock ----
start_game --skip all --timer-clock 1000
xdotool key --window "$window" Tab
sleep 0.3
shot skip
[ "$(shade "$work/skip.png")" -gt 60 ] || fail "no SKIP mark after Tab: $(shade "$work/skip.png")"
stop_game
[ "$failures" = 0 ] && echo "skip_window: passed"
exit "$failures"
