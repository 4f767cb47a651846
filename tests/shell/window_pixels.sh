#!/usr/bin/env bash
# What the X server holds of the real window is the window's own picture (its screenshot), pixel for pixel,
# once a page's picture (a large change) and its typed line (a glyph at a time) are shown: with the window's
# clock, where every tick is sent, and with exact timers, where the ticks of one display frame go out
# together, at scales 1 and 2. Only the blinking marker is left out.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?} scn=${MORVANE_SCN:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "window_pixels: skipped, $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
game_pid= xvfb_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
start_private_xvfb "$work" 1400x1000x24 || { fail "no Xvfb"; exit 1; }
cp -r "$demo" "$work/game"
line=$(printf '\xe3\x81\x82%.0s' $(seq 40))  # 40 characters: 0.6 s at the window's clock
printf '*\nGRP: gakko\nTEXT: %s\n*\nEND\n' "$line" >"$work/pixels.scn"
"$scn" compile --input-encoding utf-8 "$work/pixels.scn" -o "$work/game/3RD.SCN" >/dev/null || { fail "no scenario"; exit 1; }
rm -f "$work/game/3rd.scn"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/shots"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
# The marker's place in the window (under the 19-pixel menu bar), at scale 1.
marker='rectangle 585,415 626,451'

# shown SCALE CASE OPTIONS...: once the line is typed, the window's pixels against its screenshot. A
# picture still changing between the two is looked at again, a few times.
shown() {
    local scale=$1 case=$2; shift 2
    rm -rf "$HOME/shots" "$work/out.txt"
    "$bin" --mute --game "$work/game" --start 1 --scale "$scale" "$@" >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    local window differ=none shots=0 shot
    window=$(game_window "$game_pid") || { fail "$case: no window: $(cat "$work/err.txt")"; return; }
    for _ in 1 2 3 4 5; do
        sleep 1.5  # the picture, then the line typed
        import -window "$window" "$work/server.png"
        xdotool key --window "$window" F12
        shots=$((shots + 1))
        wait_for 5 eval '[ "$(grep -c "^screenshot:" "$work/out.txt")" -ge "$shots" ]' || { differ="no screenshot"; break; }
        shot=$(awk '/^screenshot:/ {p = $2} END {print p}' "$work/out.txt")
        convert "$work/server.png" -sample "$((100 / scale))%" -fill black -draw "$marker" "$work/server1.png"
        convert "$shot" -fill black -draw "$marker" "$work/shot1.png"
        differ=$(compare -metric AE "$work/server1.png" "$work/shot1.png" null: 2>&1)
        [ "$differ" = 0 ] && break
    done
    kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=
    [ "$differ" = 0 ] || { fail "$case: the window's pixels differ from its picture ($differ)"; return; }
    # The line is there at all: the text window holds ink beyond its empty look.
    [ "$(convert "$work/shot1.png" -crop 560x30+15+350 +repage -fill black +opaque white -colorspace gray \
        -format '%[fx:1-mean]' info:)" != 0 ] || fail "$case: no line was typed"
}
shown 1 "window clock, scale 1"
shown 1 "exact timers, scale 1" --timer-clock exact
shown 2 "exact timers, scale 2" --timer-clock exact
[ "$failures" -eq 0 ] || exit 1
echo "window_pixels: passed"
