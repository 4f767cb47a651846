#!/usr/bin/env bash
# The screenshot key in the real window under Xvfb: F12 and Alt+S each write a new PNG of what the window
# shows (menu bar and client) into Morvane in the pictures folder, one line on standard output each.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb xdotool python3
start_window_test
unset WAYLAND_DISPLAY
private_display "$work"
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
"$bin" --mute --game "$work/game" >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
window=$(game_window "$game_pid") || fail "no window: $(cat "$work/err.txt")"
sleep 0.5
xdotool key --window "$window" F12
for _ in $(seq 50); do [ "$(wc -l <"$work/out.txt")" -ge 1 ] && break; sleep 0.1; done
xdotool key --window "$window" alt+s
for _ in $(seq 50); do [ "$(wc -l <"$work/out.txt")" -ge 2 ] && break; sleep 0.1; done
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=
[ "$(wc -l <"$work/out.txt")" -eq 2 ] || fail "not two lines on standard output: $(cat "$work/out.txt" "$work/err.txt")"
while read -r word path; do
    [ "$word" = "screenshot:" ] || fail "unexpected line: $word $path"
    case $path in "$HOME/Bilder/Morvane/"*.png) ;; *) fail "not in the pictures folder: $path" ;; esac
    size=$(python3 -c 'import struct,sys; b=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", b[16:24]))' "$path") ||
        fail "not a PNG: $path"
    [ "$size" = 634x455 ] || fail "$path is $size, not the window's 634x455"
done <"$work/out.txt"
[ "$(ls "$HOME/Bilder/Morvane" | wc -l)" -eq 2 ] || fail "not two files: $(ls "$HOME/Bilder/Morvane")"
echo "screenshot_window: passed"
