#!/usr/bin/env bash
# The backlog in the real window under a window manager (openbox on an Xvfb of the test's own): the wheel up
# draws it over the scene view and the text window, Page Up and Up light and scroll it, Esc takes it away and
# the window shows the game again as it was; with the demo's English translation each entry shows its
# original under it. SHOTS=DIR keeps the screenshots there. Needs MORVANE_BIN and MORVANE_GAME_DIR.
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
GAME=${MORVANE_GAME_DIR:?}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert

start_window_test /tmp/morvane-backlog-test.XXXXXX
stop_game() { stop_processes "$game_pid"; game_pid=; }

unset DISPLAY WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
private_display "$work" openbox

# The client area's top left on the screen: the window's, below the 19-pixel menu bar.
origin() {
    xwininfo -id "$W" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y + 19}'
}
# shot NAME: the screen as a PNG; pixel NAME X Y: the colour at client pixel X, Y of it ("r,g,b")
shot() { import -window root "$work/$1.png"; [ -z "${SHOTS:-}" ] || cp "$work/$1.png" "$SHOTS/backlog_$1.png"; }
pixel() {
    convert "$work/$1.png" -crop "1x1+$((ox + $2))+$((oy + $3))" -depth 8 txt:- | sed -n 2p | grep -o '([0-9,]*)' | head -1 | tr -d '()'
}
# The client area of a shot, for comparing two of them.
client_of() { convert "$work/$1.png" -crop "634x436+$ox+$oy" +repage -depth 8 rgb:- | md5sum; }
step() { xdotool mousemove --window "$W" 300 "$((19 + 100))" click 1; sleep 0.6; }

play() {  # play NAME ARGS...: the demo from record 2, four steps on, the backlog opened and closed
    local name=$1; shift
    rm -rf "$work/game"
    cp -r "$GAME" "$work/game"
    (cd "$work/game" && exec "$BIN" --game "$work/game" --mute --scale 1 --timer-clock exact --start 2 "$@") \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    W=$(game_window "$game_pid") || die "no window appeared"
    sleep 1
    xdotool windowactivate --sync "$W" 2>/dev/null || true
    read -r ox oy < <(origin)
    for _ in 1 2 3 4; do step; done
    # Over the scene view: the scene's picture before, the backlog's white while it is open.
    shot "$name-before"
    local scene
    scene=$(pixel "$name-before" 300 60)
    xdotool mousemove --window "$W" 300 "$((19 + 60))" click 4  # the wheel up
    sleep 0.5
    shot "$name-open"
    [ "$(pixel "$name-open" 300 60)" = "255,255,255" ] || fail "$name: the wheel up showed no backlog over the scene view ($(pixel "$name-open" 300 60))"
    [ "$(pixel "$name-open" 13 300)" = "128,128,128" ] || fail "$name: the backlog has no sunken border at its left ($(pixel "$name-open" 13 300))"
    xdotool key --window "$W" Up Page_Up
    sleep 0.5
    shot "$name-scrolled"
    [ "$(client_of "$name-scrolled")" != "$(client_of "$name-open")" ] || fail "$name: Up and Page Up changed nothing"
    xdotool key --window "$W" Escape
    sleep 0.5
    shot "$name-closed"
    [ "$(pixel "$name-closed" 300 60)" = "$scene" ] || fail "$name: after Esc the scene view shows $(pixel "$name-closed" 300 60), not $scene"
    kill -0 "$game_pid" 2>/dev/null || die "$name: the game ended"
    stop_game
}

play original
play english --translation "$GAME/translations/en.po"
[ "$failures" -eq 0 ] && echo "backlog in the window: ok"
exit "$failures"
