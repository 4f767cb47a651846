#!/usr/bin/env bash
# The notes over the real window under Xvfb: after F12 "Screenshot saved: ..." shows in the window but not in
# the PNG it saved, and goes after a few seconds; Esc says "whole text", then "typed text". With
# MORVANE_NOTE_SHOTS=DIR the window is kept as PNGs there.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb xdotool import compare
start_window_test
unset WAYLAND_DISPLAY
private_display "$work"
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
"$bin" --mute --scale 1 --game "$work/game" >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
window=$(game_window "$game_pid")
[ -n "$window" ] || fail "no window: $(cat "$work/err.txt")"
sleep 3  # the opening's frames and fades are over: the title waits
shot() { import -window "$window" "$work/$1.png"; [ -n "${MORVANE_NOTE_SHOTS:-}" ] && import -window root "$MORVANE_NOTE_SHOTS/$1.png"; true; }
# The white of a note's paper in the window's top right corner, under the menu bar, where the title picture
# (which moves: its stars and butterflies) has next to none.
paper() { convert "$1" -crop 480x30+150+24 +repage -fill black +opaque '#FFFFFF' -fill white -opaque '#FFFFFF' \
              -format '%[fx:int(mean*w*h)]' info:; }
shot before
[ "$(paper "$work/before.png")" -lt 300 ] || fail "the corner is white before any note: $(paper "$work/before.png")"
xdotool key --window "$window" F12
for _ in $(seq 50); do [ -s "$work/out.txt" ] && break; sleep 0.1; done
saved=$(awk '/^screenshot:/ {print $2}' "$work/out.txt")
[ -f "$saved" ] || fail "no screenshot: $(cat "$work/out.txt" "$work/err.txt")"
sleep 0.3
shot screenshot-note
[ "$(paper "$work/screenshot-note.png")" -gt 5000 ] || fail "no note after F12: $(paper "$work/screenshot-note.png")"
[ "$(paper "$saved")" -lt 300 ] || fail "the note is in the saved screenshot: $(paper "$saved")"
sleep 3
shot gone
[ "$(paper "$work/gone.png")" -lt 300 ] || fail "the note did not go: $(paper "$work/gone.png")"
xdotool key --window "$window" Escape
sleep 0.3
shot whole-text
whole=$(paper "$work/whole-text.png")
[ "$whole" -gt 800 ] && [ "$whole" -lt 5000 ] || fail "no short note after Esc: $whole"
xdotool key --window "$window" Escape
sleep 0.3
shot typed-text
typed=$(paper "$work/typed-text.png")
[ "$typed" -gt 800 ] && [ "$typed" -lt 5000 ] && [ "$typed" -ne "$whole" ] || fail "no other note after the second Esc: $typed"
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=
echo "window_notes: passed"
