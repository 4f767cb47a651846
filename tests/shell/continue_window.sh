#!/usr/bin/env bash
# A continued game in the real window under a real window manager (openbox on an Xvfb of the test's own):
# the place left headless shows with its picture, sprite and text at once, no opening; a click plays on from
# it, and SIGTERM keeps the new place. Needs MORVANE_BIN and MORVANE_GAME_DIR.
set -uo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
for tool in Xvfb openbox xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup installs it)"; exit 0; }
done
work=$(mktemp -d /tmp/morvane-continue-window.XXXXXX)
xvfb_pid= wm_pid= game_pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
cleanup() {
    for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    done
    if [ "$failures" -eq 0 ] && [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "logs and screenshots kept in $work"; fi
}
trap cleanup EXIT
die() { fail "$*"; [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" | tail -20; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...
    local limit=$(($1 * 10)); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
cp -r "$DEMO" "$work/game"; rm -f "$work/game/QUVSAVE0.SAV"
# Left at record 19: the infirmary, the doctor's sprite, his line typed.
printf '%s\n' 'step until TitlePhase 3' click 'step until ChoiceWait -1' 'choose 2' 'step until Snum 20' \
    'until idle' exit > "$work/leave.run"
"$BIN" --headless --mute --game "$work/game" --run "$work/leave.run" > "$work/leave.out" 2>&1 || die "left: $(cat "$work/leave.out")"
place=$(find "$work/data" -name place.ini)
grep -qx 'record = 19' "$place" || die "the place left: $(cat "$place")"

unset DISPLAY
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
start_private_xvfb "$work" || die "Xvfb did not start"
HOME=$work openbox > "$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 20 wm_ready || die "openbox did not start"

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
