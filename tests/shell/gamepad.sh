#!/usr/bin/env bash
# A game controller under Xvfb, through SDL's virtual joystick (MORVANE_TEST_GAMEPAD, a FIFO of button
# presses): the pad alone plays the demo from the title to its first choices, lights the second with the
# D-pad and the stick and takes it, opens and closes the about box, the menus and the backlog, is unplugged and plugged
# in again in the middle of a typed line, and ends the game through the exit notice, the flags saved. Then a
# gamecontrollerdb.txt in the configuration folder, and SDL_GAMECONTROLLERCONFIG, add to SDL's mappings, and an
# overlong line of the file is left out and said. The text hook tells what the game shows.
# MORVANE_PAD_SHOTS=DIR keeps the exit notice with its lit button there as exit_notice.png.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err.txt" ] && sed 's/^/  game: /' "$work/err.txt" | tail -5; exit 1; }
need_tools Xvfb xdotool import convert
start_window_test
unset WAYLAND_DISPLAY SDL_GAMECONTROLLERCONFIG
private_display "$work"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME/morvane"
mkfifo "$work/pad"
pad() { echo "$*" >"$work/pad"; }

# start: the game on a fresh copy of the demo, the pad's FIFO given, the text hook to hook.jsonl.
start() {
    rm -rf "$work/game" "$work/hook.jsonl" "$work/err.txt"
    cp -r "$demo" "$work/game"
    rm -f "$work/game/QUVSAVE0.SAV"
    MORVANE_TEST_GAMEPAD=$work/pad "$bin" --mute --scale 1 --game "$work/game" --text-hook "$work/hook.jsonl" \
        >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    window=$(game_window "$game_pid") || fail "no window: $(cat "$work/err.txt")"
}
stop() { kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=; }
lines() { [ -f "$work/hook.jsonl" ] && wc -l <"$work/hook.jsonl" || echo 0; }
wait_until() {  # wait_until SECONDS COMMAND...
    local limit=$((SECONDS + $1)); shift
    until "$@"; do [ "$SECONDS" -lt "$limit" ] || return 1; sleep 0.1; done
}
more_than() { [ "$(lines)" -gt "$1" ]; }
# press_until SECONDS BUTTON COMMAND...: the button again every second until the command holds.
press_until() {
    local limit=$((SECONDS + $1)) button=$2; shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || return 1
        pad press "$button"
        wait_until 1 "$@" && return 0
    done
}
has() { grep -q "$1" "$work/hook.jsonl" 2>/dev/null; }
plugged() { grep -q "virtual pad" "$work/err.txt"; }
others() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | grep -vx "$window" | head -1; }
has_other() { [ -n "$(others)" ]; }
no_other() { [ -z "$(others)" ]; }
# The fraction of pure red (the lit choice) in a band of the text window, in the main window's picture.
red() {
    import -window "$window" "$work/lit.png"
    convert "$work/lit.png" -crop "$1" +repage -fill black -opaque white -fill white -opaque 'rgb(255,0,0)' \
        -fill black +opaque white -colorspace gray -format '%[fx:mean]' info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
MENU=19 TEXT_X=13 TEXT_Y=312
band() { echo "560x22+$((TEXT_X + 2))+$((TEXT_Y + MENU + $1))"; }

# ---- The pad alone: the title, the story to its first choices ----
start
pad plug
wait_until 10 plugged || fail "the virtual pad was not plugged in"
press_until 40 a has '"record": 2,' || fail "A did not end the title"
press_until 60 a has '"choices"' || fail "A did not step the story to its first choices"
# Down on the D-pad lights the first choice, the stick leaned down the second; A takes it.
pad press dpdown
sleep 0.5
r1=$(red "$(band 18)")
above "$r1" 0.005 || fail "the D-pad did not light the first choice (red $r1)"
pad axis lefty 30000
sleep 0.3
pad axis lefty 0
sleep 0.5
r2=$(red "$(band 50)") r1=$(red "$(band 18)")
above "$r2" 0.005 && ! above "$r1" 0.0001 || fail "the stick did not light the second choice (red $r2, first $r1)"
pad press a
sleep 1
r2=$(red "$(band 50)")
above "$r2" 0.0001 && fail "A did not take the lit choice (it is still red: $r2)"
# The second choice's scene comes with the next A.
before=$(lines)
press_until 10 a more_than "$before" || fail "A did not go on after the choice"
tail -1 "$work/hook.jsonl" | grep -q '"kind": "text"' || fail "the choice led to no text: $(tail -1 "$work/hook.jsonl")"

# ---- The about box from Back, closed with B; the menus from X, closed with B ----
pad press back
wait_until 5 has_other || fail "Back opened no about box"
pad press b
wait_until 5 no_other || fail "B did not close the about box"
import -window "$window" "$work/menu_closed.png"
pad press x
sleep 0.5
import -window "$window" "$work/menu_open.png"
d=$(difference "$work/menu_closed.png" "$work/menu_open.png" 200x80+0+19)
above "$d" 0.02 || fail "X opened no menu (difference $d)"
pad press b
sleep 0.5
import -window "$window" "$work/menu_again.png"
d=$(difference "$work/menu_closed.png" "$work/menu_again.png" 200x80+0+19)
above "$d" 0.02 && fail "B did not close the menu (difference $d)"

# The backlog from the left shoulder, over the scene view and the text window; B closes it.
pad press leftshoulder
sleep 0.7
import -window "$window" "$work/backlog.png"
d=$(difference "$work/menu_again.png" "$work/backlog.png" 560x400+20+40)
above "$d" 0.02 || fail "the left shoulder opened no backlog (difference $d)"
pad press b
sleep 0.7
import -window "$window" "$work/backlog_closed.png"
d=$(difference "$work/menu_again.png" "$work/backlog_closed.png" 560x400+20+40)
above "$d" 0.02 && fail "B did not close the backlog (difference $d)"

# ---- Unplugged in the middle of a typed line, plugged in again: the pad goes on ----
before=$(lines)
pad press a
wait_until 5 more_than "$before" || fail "A did not step after the choice"
pad unplug
sleep 0.3
pad plug
sleep 0.5
before=$(lines)
press_until 10 a more_than "$before" || fail "the pad plugged in again did not step the story"
kill -0 "$game_pid" || fail "the game ended at the hot-plug"

# ---- Start: the exit notice; the D-pad lights its second button, A takes it; the flags are saved ----
pad press start
wait_until 5 has '"kind": "notice"' || fail "Start did not open the exit notice"
wait_until 5 has_other || fail "the exit notice did not show"
pad press dpright
sleep 0.5
[ -n "${MORVANE_PAD_SHOTS:-}" ] && mkdir -p "$MORVANE_PAD_SHOTS" && import -window root "$MORVANE_PAD_SHOTS/exit_notice.png"
pad press a
wait_until 10 eval '! kill -0 "$game_pid" 2>/dev/null' || fail "A on the notice did not end the game"
wait "$game_pid"
status=$?
game_pid=
[ "$status" = 0 ] || fail "the game ended with status $status"
[ "$(stat -c %s "$work/game/QUVSAVE0.SAV" 2>/dev/null)" = 492 ] || fail "the flags were not saved"

# ---- Mappings: a gamecontrollerdb.txt in the configuration folder and SDL_GAMECONTROLLERCONFIG each add a pad
#      to SDL's database (SDL maps its virtual pad itself, so the count of mappings tells); the file's overlong
#      line is left out and said ----
mappings() { sed -n 's/.*virtual pad plugged in, \([0-9]*\) mappings.*/\1/p' "$work/err.txt" | head -1; }
base=$(mappings)
[ -n "$base" ] || fail "the virtual pad did not say SDL's mappings"
mapping="03000000aaaa0000bbbb000000000000,Test pad,a:b0,b:b1,start:b7,dpup:h0.1,dpdown:h0.4,leftx:a0,lefty:a1,platform:Linux,"
{
    echo "# a comment, and a line longer than a mapping can be"
    printf 'x%.0s' $(seq 5000); echo
    echo "$mapping"
    echo "03000000aaaa0000cccc000000000000,Windows pad,a:b0,platform:Windows,"
} >"$XDG_CONFIG_HOME/morvane/gamecontrollerdb.txt"
for source in file variable; do
    if [ "$source" = variable ]; then
        rm "$XDG_CONFIG_HOME/morvane/gamecontrollerdb.txt"
        export SDL_GAMECONTROLLERCONFIG=$mapping
    fi
    start
    pad plug
    wait_until 10 plugged || fail "the virtual pad was not plugged in ($source)"
    [ "$(mappings)" = $((base + 1)) ] || fail "the $source's mapping did not reach SDL: $(mappings) mappings, not $((base + 1))"
    if [ "$source" = file ]; then
        grep -q "gamecontrollerdb.txt:2: 1 line(s) longer than 4096 bytes left out" "$work/err.txt" ||
            fail "the overlong line was not said: $(cat "$work/err.txt")"
    fi
    stop
done
unset SDL_GAMECONTROLLERCONFIG
echo "gamepad: passed"
