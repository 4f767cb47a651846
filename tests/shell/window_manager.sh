#!/usr/bin/env bash
# The windows under a real window manager (openbox on an Xvfb of the test's own), as a player sees them:
# the hints the window manager reads (fixed size, no maximise; the about box without minimise, maximise or
# close; the notice with a close box; both dialogs modal and transient for the main window), the whole
# framed window centred on the screen and each dialog's frame centred on the main window's, fullscreen and
# back to the same place and size, the about box's close button doing nothing and a minimise of it undone,
# and the notice's close button ending the program with the flags saved.
# Needs MORVANE_BIN; starts its own Xvfb and openbox.
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert

start_window_test /tmp/morvane-wm-test.XXXXXX

unset DISPLAY
private_display "$work" openbox

# ---- What xprop and xwininfo say about a window ----
# motif WINDOW -> "functions decorations" (decimal), from _MOTIF_WM_HINTS
motif() { xprop -id "$1" _MOTIF_WM_HINTS | awk -F' = ' '{split($2, v, ", "); printf "%d %d\n", v[2], v[3]}'; }
# extents WINDOW -> "left right top bottom"
extents() { xprop -id "$1" _NET_FRAME_EXTENTS | awk -F' = ' 'NF > 1 {gsub(",", "", $2); print $2}'; }
have_extents() { [ -n "$(extents "$1")" ]; }
# client WINDOW -> "x y w h" of the client area on the screen
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                             /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
# frame WINDOW -> "x y w h" of the whole window, frame included
frame() {
    local l r t b x y w h
    read -r l r t b < <(extents "$1")
    read -r x y w h < <(client "$1")
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
has_bit() { [ $(($1 & $2)) -ne 0 ]; }
near() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }  # centring rounds either way
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $NF}'; }
net_state() { xprop -id "$1" _NET_WM_STATE; }

check_dialog() {  # check_dialog NAME WINDOW MAIN
    local name=$1 win=$2 main=$3
    xprop -id "$win" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "$name is not a dialog window"
    net_state "$win" | grep -q _NET_WM_STATE_MODAL || fail "$name is not modal: $(net_state "$win")"
    xprop -id "$win" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" || fail "$name is not transient for the main window"
    wait_for 10 have_extents "$win" || fail "$name has no frame"
    local fx fy fw fh mx my mw mh
    read -r fx fy fw fh < <(frame "$win")
    read -r mx my mw mh < <(frame "$main")
    near $((2 * fx + fw)) $((2 * mx + mw)) && near $((2 * fy + fh)) $((2 * my + mh)) ||
        fail "$name's frame $fw x $fh at $fx,$fy is not centred on the main window's $mw x $mh at $mx,$my"
}

# The program's visible windows other than the main one.
other_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
        [ "$w" != "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}
have_other() { other_window "$1" >/dev/null; }
gone() { ! kill -0 "$game_pid" 2>/dev/null; }
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
# click_close WINDOW: the close button at the right end of openbox's title bar
click_close() {
    local x y w h l r t b
    read -r x y w h < <(frame "$1")
    read -r l r t b < <(extents "$1")
    xdotool mousemove $((x + w - 11)) $((y + t / 2)) click 1
}

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
game="$work/game"
mkdir -p "$game"
: >"$game/3RD.SCN"  # a compiled scenario without scenes: what makes a folder a game folder
(cd "$game" && exec "$BIN" --game "$game" --mute --scale 1) >"$work/game.log" 2>&1 &
game_pid=$!
wait_for 20 have_main || die "no window appeared"
W=$(main_window)
wait_for 10 have_extents "$W" || die "openbox set no frame extents on the main window"

# ---- The main window: fixed size, minimise and close but no maximise, the whole window centred ----
# Its class is the desktop entry's id and StartupWMClass, which docks match windows by.
entry_class=$(sed -n 's/^StartupWMClass=//p' "${MORVANE_SOURCE_DIR:?}/data/org.morvane.Morvane.desktop")
[ "$entry_class" = org.morvane.Morvane ] || fail "the desktop entry's StartupWMClass is \"$entry_class\""
xprop -id "$W" WM_CLASS | grep -q '= "org.morvane.Morvane", "org.morvane.Morvane"$' ||
    fail "the main window's class is not the desktop id: $(xprop -id "$W" WM_CLASS)"
read -r functions decorations < <(motif "$W")
has_bit "$functions" 16 && fail "the main window offers maximise (functions $functions)"
has_bit "$functions" 2 && fail "the main window offers resizing (functions $functions)"
has_bit "$functions" 8 && has_bit "$functions" 32 || fail "the main window lacks minimise or close (functions $functions)"
has_bit "$decorations" 64 && fail "the main window asks for a maximise button (decorations $decorations)"
xprop -id "$W" WM_NORMAL_HINTS | grep -q 'minimum size: 634 by 455' || fail "minimum size is not 634 x 455"
xprop -id "$W" WM_NORMAL_HINTS | grep -q 'maximum size: 634 by 455' || fail "maximum size is not 634 x 455"
xprop -id "$W" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "openbox allows maximising the main window"
read -r fx fy fw fh < <(frame "$W")
near "$fx" $(((screen_w - fw) / 2)) && near "$fy" $(((screen_h - fh) / 2)) ||
    fail "the framed window ($fw x $fh at $fx,$fy) is not centred on the $screen_w x $screen_h screen"
read -r cx cy cw ch < <(client "$W")
[ "$cw $ch" = "634 455" ] || fail "client area is $cw x $ch, not 634 x 455"

# ---- Fullscreen through the window manager and back: the same place and size ----
xdotool windowactivate --sync "$W" 2>/dev/null || true
xdotool key --window "$W" alt+Return
is_fullscreen() { net_state "$W" | grep -q _NET_WM_STATE_FULLSCREEN && [ "$(client "$W")" = "0 0 $screen_w $screen_h" ]; }
wait_for 10 is_fullscreen || fail "Alt+Enter did not make the window full screen: $(net_state "$W"), $(client "$W")"
xdotool key --window "$W" alt+Return
back() { ! net_state "$W" | grep -q _NET_WM_STATE_FULLSCREEN && [ "$(client "$W")" = "$cx $cy $cw $ch" ]; }
wait_for 10 back || fail "back from full screen the window is at $(client "$W"), not $cx $cy $cw $ch"

# ---- The about box: a modal dialog with no buttons of the window manager's; OK is the only way out ----
xdotool mousemove --window "$W" 90 9 click 1
menu_open() {
    import -window root "$work/menu.png" &&
        [ "$(convert "$work/menu.png" -crop "120x40+$((cx + 70))+$((cy + 22))" +repage -format %k info:)" -gt 2 ]
}
wait_for 10 menu_open || fail "the help menu did not drop down"
xdotool mousemove --window "$W" 100 57 click 1
wait_for 10 have_other "$W" || die "the about box did not open"
A=$(other_window "$W")
[ "$(xdotool getwindowname "$A")" = "about...Morvane" ] || fail "about box caption is \"$(xdotool getwindowname "$A")\""
check_dialog "the about box" "$A" "$W"
read -r functions decorations < <(motif "$A")
for bit in 8 16 32; do has_bit "$functions" "$bit" && fail "the about box offers function $bit (functions $functions)"; done
for bit in 16 32 64; do has_bit "$decorations" "$bit" && fail "the about box asks for decoration $bit ($decorations)"; done
import -window root "$work/about.png" 2>/dev/null || true
# openbox draws its close and minimise buttons all the same. A click on the close button leaves the box
# open; a minimise (which hides the main window with the box) is undone. The program handles the two in
# turn, so once the minimise is undone the close has been seen too.
click_close "$A"
xdotool windowminimize "$A"
shown_again() { [ "$(wm_state "$A")" = Normal ] && [ "$(wm_state "$W")" = Normal ]; }
wait_for 10 shown_again || fail "after a minimise the about box is $(wm_state "$A") and the main window $(wm_state "$W")"
have_other "$W" || fail "the about box's close button closed it"
read -r ax ay aw ah < <(client "$A")
xdotool mousemove --window "$A" $((aw - 47)) $((ah - 23)) click 1
about_gone() { ! xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | grep -qx "$A"; }
wait_for 10 about_gone || fail "the OK button did not close the about box"

# ---- The notice: a modal dialog whose close button answers as Cancel does, which exits ----
click_close "$W"
wait_for 10 have_other "$W" || die "the main window's close button showed no notice"
B=$(other_window "$W")
check_dialog "the notice" "$B" "$W"
read -r functions decorations < <(motif "$B")
has_bit "$functions" 32 || fail "the notice offers no close (functions $functions)"
for bit in 8 16; do has_bit "$functions" "$bit" && fail "the notice offers function $bit (functions $functions)"; done
import -window root "$work/notice.png" 2>/dev/null || true
click_close "$B"
wait_for 10 gone || die "the notice's close button did not end the program"
wait "$game_pid" 2>/dev/null || true
game_pid=
size=$(stat -c %s "$game/QUVSAVE0.SAV" 2>/dev/null || echo none)
[ "$size" = 492 ] || fail "QUVSAVE0.SAV has $size bytes, not 492"

all_passed "window manager"
