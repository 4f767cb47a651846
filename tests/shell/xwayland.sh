#!/usr/bin/env bash
# The game in a Wayland session, as most Linux desktops now run one: Weston (headless: no seat, and its
# screen only in memory) with its XWayland, DISPLAY and WAYLAND_DISPLAY both set as a desktop sets them. The
# game starts, shows its first frame, takes clicks (its menu drops down, the exit command in it shows the
# notice, a button of the notice ends the game), and saves the flags at exit. SDL's own Wayland driver is
# not what runs it: it crashes without a seat, and without an X display the game says so instead.
# Needs MORVANE_BIN; starts its own Weston.
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
need_tools weston Xwayland xdotool xwininfo import convert python3

work=$(mktemp -d /tmp/morvane-xwayland-test.XXXXXX)
weston_pid=
game_pid=
# Weston ends its XWayland itself.
trap 'stop_processes "$game_pid" "$weston_pid"; keep_or_remove "$work"' EXIT
die() {
    fail "$*"
    [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" | tail -20
    [ -f "$work/weston.log" ] && sed 's/^/  weston: /' "$work/weston.log" | tail -20
    exit 1
}

# ---- Weston with XWayland; it names the X display it listens on in its log ----
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
socket=morvane-test
HOME="$work" XDG_CONFIG_HOME="$work/config" weston --backend=headless-backend.so --use-pixman --xwayland \
    --socket="$socket" --idle-time=0 --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston_pid=$!
x_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" 2>/dev/null | head -1; }
announced() { [ -n "$(x_display)" ]; }
wait_for 30 announced || die "Weston announced no X display"
export WAYLAND_DISPLAY=$socket

game="$work/game"
mkdir -p "$game"
: >"$game/3RD.SCN"  # a compiled scenario without scenes: what makes a folder a game folder

# ---- Without an X display the game does not start SDL's Wayland driver on this seatless compositor ----
status=0
(cd "$game" && DISPLAY= exec "$BIN" --game "$game" --mute) >"$work/seatless.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "without DISPLAY on a compositor without a seat the game ended with status $status, not 1"
grep -q "has no seat" "$work/seatless.log" || fail "without DISPLAY the game said: $(head -3 "$work/seatless.log")"

# ---- The game through XWayland ----
export DISPLAY
DISPLAY=$(x_display)
(cd "$game" && exec "$BIN" --game "$game" --mute --scale 1) >"$work/game.log" 2>&1 &
game_pid=$!
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
# XWayland starts with the first X client: give it time on a loaded machine.
wait_for 40 have_main || die "no window appeared"
W=$(main_window)
read -r w h < <(xwininfo -id "$W" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}')
[ "$w $h" = "634 455" ] || fail "the window is $w x $h, not 634 x 455"

# The window's own picture (XWayland keeps one for each window; its root shows nothing).
colours() { import -window "$W" "$work/$1.png" 2>/dev/null && convert "$work/$1.png" -crop "$2" +repage -format %k info:; }
bar_drawn() { [ "$(colours first "634x19+0+0")" -gt 2 ]; }
wait_for 20 bar_drawn || die "the first frame (the menu bar) is not drawn"
scene_black() { [ "$(colours first "600x400+17+40")" = 1 ]; }
wait_for 10 scene_black || fail "the scene view is not black"

# Weston's headless backend has no seat, so XWayland has no pointer of its own (and a pointer moved through
# XTEST ends it): a click is sent to the window as X events, a move to the point, a press and a release.
click() {  # click WINDOW X Y
    python3 - "$@" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Pointer(ctypes.Structure):  # XButtonEvent; XMotionEvent has the same fields up to state
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("button", ctypes.c_uint), ("same_screen", ctypes.c_int), ("pad", ctypes.c_long * 12)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Pointer)]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
w, px, py = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
root = x.XDefaultRootWindow(d)
for kind, mask, state in ((6, 1 << 6, 0), (4, 1 << 2, 0), (5, 1 << 3, 1 << 8)):  # motion, press, release
    e = Pointer(type=kind, window=w, root=root, x=px, y=py, x_root=px, y_root=py, same_screen=1, state=state)
    if kind != 6:
        e.button = 1
    x.XSendEvent(d, w, 1, mask, ctypes.byref(e))
x.XFlush(d)
EOF
}

# A click on the first menu drops it down; its only item, the exit command, shows the notice.
click "$W" 20 9
exit_open() { [ "$(colours menu "60x20+2+22")" -gt 2 ]; }
wait_for 10 exit_open || die "a click on the first menu did not drop it down"
click "$W" 30 30
other_window() {
    local x
    for x in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
        [ "$x" != "$W" ] && { echo "$x"; return 0; }
    done
    return 1
}
have_notice() { other_window >/dev/null; }
wait_for 10 have_notice || die "the exit command showed no notice"
B=$(other_window)
read -r bw bh < <(xwininfo -id "$B" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}')
click "$B" $((bw / 2)) $((bh - 24))
gone() { ! kill -0 "$game_pid" 2>/dev/null; }
wait_for 15 gone || die "the program did not end after the notice"
status=0
wait "$game_pid" 2>/dev/null || status=$?
game_pid=
[ "$status" = 0 ] || fail "the game ended with status $status"
size=$(stat -c %s "$game/QUVSAVE0.SAV" 2>/dev/null || echo none)
[ "$size" = 492 ] || fail "QUVSAVE0.SAV has $size bytes, not 492"

all_passed "xwayland"
