#!/usr/bin/env bash
# The real window under X: its size and place, the drawn menu bar and its drop-down, the black scene view
# at start, the about box closed by its OK button, and the close box leading through the notice to a saved
# flag file. With the demo game it also sees the opening's pictures and exits by the keyboard.
# Needs MORVANE_BIN; starts its own Xvfb.
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
GAME=${MORVANE_GAME_DIR:-}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
# Always a display of its own: on the user's, a window manager's frame moves the window.
need_tools Xvfb xdotool import convert python3

start_window_test /tmp/morvane-window-test.XXXXXX
private_display "$work"

# geometry WINDOW -> "x y w h"
geometry() {
    xdotool getwindowgeometry "$1" | awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]}
                                          /Geometry/ {split($2, s, "x"); print x, y, s[1], s[2]}'
}
# The program's visible windows other than the main one.
other_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
        [ "$w" != "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
have_other() { other_window "$1" >/dev/null; }
gone() { ! kill -0 "$game_pid" 2>/dev/null; }
# unique_colours FILE WxH+X+Y
unique_colours() { convert "$1" -crop "$2" +repage -format %k info:; }
# black_fraction FILE WxH+X+Y
black_fraction() { convert "$1" -crop "$2" +repage -fill white +opaque black -colorspace gray -format "%[fx:1-mean]" info:; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

start_game() {  # start_game FOLDER [OPTIONS...]
    local folder=$1; shift
    (cd "$folder" && exec "$BIN" --game "$folder" --mute "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
    wait_for 10 have_main || { fail "no window appeared"; cat "$work/game.log"; return 1; }
}

# ---- An empty game folder: nothing but the black scene view under the menu bar ----
empty="$work/empty"
mkdir -p "$empty"
: >"$empty/3RD.SCN"  # a compiled scenario without scenes: what makes a folder a game folder
if start_game "$empty" --scale 1; then
    W=$(main_window)
    read -r x y w h < <(geometry "$W")
    # The first frame follows the window's appearance closely; wait for the menu bar to be drawn.
    bar_drawn() { import -window root "$work/start.png" && [ "$(unique_colours "$work/start.png" "634x19+$x+$y")" -gt 2 ]; }
    wait_for 5 bar_drawn || fail "the menu bar is not drawn"
    # The outer 640 x 480 window is centred; ours is its client area with the menu bar, inside the frame.
    ex=$(((screen_w - 640) / 2 + 3)); ey=$(((screen_h - 480) / 2 + 3 + 19))
    [ "$w" = 634 ] && [ "$h" = 455 ] || fail "window is ${w}x${h}, not 634x455"
    [ "$x" = "$ex" ] && [ "$y" = "$ey" ] || fail "window at $x,$y, not $ex,$ey"
    name=$(xdotool getwindowname "$W")
    [ "$name" = "Morvane　[体験版]" ] || fail "caption is \"$name\""

    # On a loaded machine the first frames can lag the menu bar: look again for a while before failing.
    scene_black() {
        import -window root "$work/start.png" &&
            frac=$(black_fraction "$work/start.png" "626x428+$((x + 4))+$((y + 19 + 4))") && at_least "$frac" 0.98
    }
    wait_for 5 scene_black || fail "the scene view is not black at start (black fraction $frac)"

    # The help menu opens under its title; its second item opens the about box.
    xdotool mousemove --window "$W" 90 9 click 1
    menu_open() { import -window root "$work/menu.png" && [ "$(unique_colours "$work/menu.png" "120x40+$((x + 70))+$((y + 22))")" -gt 2 ]; }
    wait_for 5 menu_open || fail "the help menu did not drop down"
    xdotool mousemove --window "$W" 100 57 click 1
    if wait_for 10 have_other "$W"; then
        A=$(other_window "$W")
        name=$(xdotool getwindowname "$A")
        [ "$name" = "about...Morvane" ] || fail "about box caption is \"$name\""
        # Its close box does nothing; the OK button closes it.
        python3 "$(dirname "$0")/wm_close.py" "$A"
        sleep 0.5
        have_other "$W" || fail "the about box closed without its OK button"
        read -r ax ay aw ah < <(geometry "$A")
        xdotool mousemove --window "$A" $((aw - 47)) $((ah - 23)) click 1
        wait_for 5 bash -c "! xdotool search --onlyvisible --pid $game_pid 2>/dev/null | grep -qx $A" ||
            fail "the OK button did not close the about box"
    else
        fail "the about box did not open"
    fi

    # The close box shows the notice; its middle button (Try Again) still ends the program.
    python3 "$(dirname "$0")/wm_close.py" "$W"
    if wait_for 5 have_other "$W"; then
        B=$(other_window "$W")
        import -window root "$work/notice.png"
        read -r bx by bw bh < <(geometry "$B")
        [ "$(unique_colours "$work/notice.png" "${bw}x${bh}+$bx+$by")" -gt 4 ] || fail "the notice is blank"
        xdotool mousemove --window "$B" $((bw / 2)) $((bh - 24)) click 1
        wait_for 10 gone || fail "the program did not end after the notice"
    else
        fail "closing the window showed no notice"
    fi
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    size=$(stat -c %s "$empty/QUVSAVE0.SAV" 2>/dev/null || echo none)
    [ "$size" = 492 ] || fail "QUVSAVE0.SAV has $size bytes, not 492"
fi

# ---- The demo game: the opening draws pictures; the keyboard closes it all ----
if [ -n "$GAME" ] && [ -f "$GAME/3RD.SCN" ]; then
    demo="$work/demo"
    cp -r "$GAME" "$demo"
    rm -f "$demo/QUVSAVE0.SAV"
    if start_game "$demo" --scale 1; then
        W=$(main_window)
        read -r x y w h < <(geometry "$W")
        sleep 3
        import -window root "$work/opening.png"
        frac=$(black_fraction "$work/opening.png" "626x428+$((x + 4))+$((y + 19 + 4))")
        awk -v f="$frac" 'BEGIN { exit !(f < 0.95) }' || fail "the opening shows no picture (black fraction $frac)"
        xdotool mousemove --window "$W" 300 200
        xdotool windowfocus "$W" 2>/dev/null || true
        xdotool key alt+F4
        if wait_for 5 have_other "$W"; then
            B=$(other_window "$W")
            xdotool mousemove --window "$B" 20 20
            xdotool windowfocus "$B" 2>/dev/null || true
            xdotool key Return
            wait_for 10 gone || fail "Return in the notice did not end the program"
        else
            fail "Alt+F4 showed no notice"
        fi
        wait "$game_pid" 2>/dev/null || true
        game_pid=
        size=$(stat -c %s "$demo/QUVSAVE0.SAV" 2>/dev/null || echo none)
        [ "$size" = 492 ] || fail "demo QUVSAVE0.SAV has $size bytes, not 492"
    fi
fi

all_passed "real window"
