#!/usr/bin/env bash
# Full screen on 1280 x 800, 1920 x 1080 and 1280 x 1024 screens, under openbox on Xvfbs of the test's own: the
# picture at the size it should have, centred, black around it. Full screen fits unless a whole factor fills
# 85 % of the screen's height; --scale fit fits always. At the fit, a choice lights up under the mouse from the
# same game row on as at scale 1.
# MORVANE_FIT_SHOTS=DIR keeps the screenshots.
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop import convert
start_window_test
shots=${MORVANE_FIT_SHOTS:-$work/shots}
mkdir -p "$shots"
stop_game() { stop_processes "$game_pid"; game_pid=; }
stop_screen() { stop_game; stop_private_display; }
unset DISPLAY
start_screen() {  # start_screen WxH
    mkdir -p "$work/$1"
    private_display "$work/$1" openbox "${1}x24"
}

cp -r "$demo" "$work/game"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
full() { xprop -id "$(main_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
# The box of what is not black on the screen, WxH+X+Y (the menu bar spans the picture's top row).
picture_box() { convert "$1" -fuzz 1% -trim -format '%wx%h%X%Y' info:; }
start_game() {  # start_game ARGS...: full screen, shown for a moment
    "$bin" --game "$work/game" --mute "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    wait_for 20 have_main || { fail "$*: no window: $(cat "$work/game.log")"; return 1; }
    wait_for 10 full || { fail "$*: not full screen"; return 1; }
    sleep 1.5
}
# fitted SCREEN NAME BOX ARGS...: full screen with ARGS shows its picture as BOX.
fitted() {
    local screen=$1 name=$2 want=$3; shift 3
    start_game --fullscreen "$@" || return
    import -window root "$shots/$name.png"
    local box
    box=$(picture_box "$shots/$name.png")
    [ "$box" = "$want" ] || fail "$name ($screen, $*): the picture is $box, not $want"
    stop_game
}

# The first screen row between LOW (the choice not lit with the mouse on it) and HIGH (lit), at column X.
first_lit_row() {
    local x=$1 low=$2 high=$3 mid
    if lit "$x" "$low" || ! lit "$x" "$high"; then echo none; return; fi
    while [ $((high - low)) -gt 1 ]; do
        mid=$(((low + high) / 2))
        if lit "$x" "$mid"; then high=$mid; else low=$mid; fi
    done
    echo "$high"
}
lit() {  # lit X Y: with the mouse at X,Y of the screen, some pure red (a choice under the mouse) shows
    xdotool mousemove "$1" "$2"
    sleep 0.3
    import -window root "$work/hover.png"
    local n
    n=$(convert "$work/hover.png" -fill black -opaque white -fill white -opaque 'rgb(255,0,0)' -fill black +opaque white \
        -colorspace gray \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$n" -gt 40 ]
}
# choice_edge ARGS...: the game row of the first choice's top edge, as the mouse finds it (from the top of the
# picture), with the picture's top-left and size; started at the choices.
choice_edge() {
    "$bin" --game "$work/game" --mute --start FIRSTCHOICE "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    wait_for 20 have_main || { fail "$*: no window: $(cat "$work/game.log")"; return 1; }
    sleep 2
    import -window root "$work/choices.png"
    local box x y w h row
    box=$(picture_box "$work/choices.png")
    IFS='x+' read -r w h x y <<<"$box"
    # The first choice's row starts some 340 game rows down, of 455.
    row=$(first_lit_row $((x + w / 4)) $((y + 320 * h / 455)) $((y + 360 * h / 455)))
    stop_game
    [ "$row" != none ] || { fail "$*: no choice lit up under the mouse"; return 1; }
    echo "$((row - y)) $h"
}

# The game's picture is 634 x 455 (the client with its menu bar): fitted, 1115 x 800 on 1280 x 800.
start_screen 1280x800
fitted 1280x800 1280x800_sharp 1115x800+82+0
fitted 1280x800 1280x800_nearest 1115x800+82+0 --filter nearest
fitted 1280x800 1280x800_scale2 1115x800+82+0 --scale 2

# A click on the choice's top edge lands where it does at scale 1 (full screen on 640 x 480, where it fills 95 %
# of the height): the first lit screen row of the fit shows under its centre the game row that is the first
# lit at scale 1, the row above it the game row above.
edge_fit=$(choice_edge --fullscreen)
stop_screen
start_screen 640x480
edge1=$(choice_edge --fullscreen)
stop_screen
if [ -n "$edge1" ] && [ -n "$edge_fit" ]; then
    read -r game_row _ <<<"$edge1"
    read -r fit_row fit_h <<<"$edge_fit"
    under() { echo $(((2 * $1 + 1) * 455 / (2 * fit_h))); }
    [ "$(under "$fit_row")" = "$game_row" ] && [ "$(under $((fit_row - 1)))" = $((game_row - 1)) ] ||
        fail "the choice lights from screen row $fit_row of $fit_h (game row $(under "$fit_row")), not from game row $game_row"
    echo "the first choice lights from game row $game_row at scale 1, from screen row $fit_row of $fit_h fitted"
else
    fail "no edge of the first choice found (scale 1: '$edge1', fitted: '$edge_fit')"
fi

# Twice the game is 910 rows, 84 % of 1080: fitted, 1505 x 1080.
start_screen 1920x1080
fitted 1920x1080 1920x1080_sharp 1505x1080+207+0
fitted 1920x1080 1920x1080_smooth 1505x1080+207+0 --filter smooth
stop_screen

# 910 rows are 89 % of 1024: twice the game, unless fitted (to the width here).
start_screen 1280x1024
fitted 1280x1024 1280x1024_whole 1268x910+6+57
fitted 1280x1024 1280x1024_fit 1280x919+0+52 --scale fit
stop_screen

[ "$failures" -eq 0 ] || exit 1
echo "fit to the screen: ok"
