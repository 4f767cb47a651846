#!/usr/bin/env bash
# A continued game in the real window under a real window manager (openbox on an Xvfb of the test's own):
# the place left headless shows with its picture, sprite and text at once, no opening; a click plays on from
# it, and SIGTERM keeps the new place. Needs MORVANE_BIN and MORVANE_GAME_DIR.
set -uo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert
start_window_test /tmp/morvane-continue-window.XXXXXX
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
cp -r "$DEMO" "$work/game"; rm -f "$work/game/QUVSAVE0.SAV"
# Left at record 19: the infirmary, the doctor's sprite, his line typed.
printf '%s\n' 'step until TitlePhase 3' click 'step until ChoiceWait -1' 'choose 2' 'step until Snum 20' \
    'until idle' exit > "$work/leave.run"
"$BIN" --headless --mute --game "$work/game" --run "$work/leave.run" > "$work/leave.out" 2>&1 || die "left: $(cat "$work/leave.out")"
place=$(find "$work/data" -name place.ini)
grep -qx 'record = 19' "$place" || die "the place left: $(cat "$place")"

unset DISPLAY
private_display "$work" openbox

"$BIN" --game "$work/game" --mute --scale 1 --continue > "$work/game.log" 2>&1 &
game_pid=$!
window=$(game_window "$game_pid") || die "no window showed"
sleep 1.5
import -window root "$work/continued.png"
read -r wx wy ww wh < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
# The window is the menu bar and the client area; in it the scene view (400 x 280, centred over the text
# window) and the text window below it.
colours() {  # colours X Y W H: the number of colours in that part of the client area
    convert "$work/continued.png" -crop "$3x$4+$((wx + $1))+$((wy + 19 + $2))" +repage -unique-colors -format '%w' info:
}
view=$(colours 117 18 400 280) text=$(colours 13 312 608 120)
[ "$view" -gt 8 ] || fail "the scene view shows $view colours: no picture and sprite ($work/continued.png)"
[ "$text" -gt 2 ] || fail "the text window shows $text colours: no text ($work/continued.png)"
grep -q "opening" "$work/game.log" && fail "the continue said: $(cat "$work/game.log")"

# A click plays on from the place; SIGTERM then keeps the new one.
xdotool mousemove --window "$window" 300 200 click 1
sleep 1.5
kill -TERM "$game_pid"
wait "$game_pid"; status=$?
game_pid=
[ "$status" = 0 ] || fail "SIGTERM ended the game with status $status: $(cat "$work/game.log")"
grep -qx 'record = 20' "$place" || fail "SIGTERM did not keep the place after the click: $(cat "$place")"

[ "$failures" -eq 0 ] || exit 1
echo "continue in the window: ok"
