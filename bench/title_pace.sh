#!/usr/bin/env bash
# The opening and the typewriter in the real window as a player sees them, at each timer clock: the screen
# of a private Xvfb is read as fast as it can be (bench/screen_changes.c, about 3 reads a millisecond),
# and each change of the picture is timed. Reported: how long each title picture stays on screen, the
# steps of the title's fade-out, and how many characters a second the first line types.
# Usage: bench/title_pace.sh [BUILD_DIR] [CLOCK...]   (clocks as --timer-clock takes them; default exact 15.625)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
clocks=("$@")
[ ${#clocks[@]} -gt 0 ] || clocks=(exact 15.625)
bin="$PWD/$build/morvane"
game_src="$PWD/$build/demo/game"
[ -x "$bin" ] || { echo "title_pace: build the player first ($bin)"; exit 1; }

work=$(mktemp -d)
cc -O2 -o "$work/screen_changes" bench/screen_changes.c -lX11 -lXext
display=${TITLE_PACE_DISPLAY:-}
if [ -z "$display" ]; then
  for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
fi
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
player=
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

for clock in "${clocks[@]}"; do
  rm -rf "$work/game"; cp -r "$game_src" "$work/game"
  "$work/screen_changes" 12 >"$work/changes" &
  sampler=$!
  sleep 0.05
  "$bin" --game "$work/game" --scale 1 --mute --timer-clock "$clock" 2>/dev/null &
  player=$!
  # The title waits for its click by 4 s at either clock; its fade-out is over 2 s later. A click brings the
  # first picture in (a fade of under 2 s), the next one the first line.
  sleep 4.5
  window=$(xdotool search --pid "$player" | head -1)
  xdotool mousemove --window "$window" 300 200 click 1
  sleep 2.5
  xdotool click 1
  sleep 2.3
  xdotool click 1
  wait "$sampler"
  kill "$player"; wait "$player" 2>/dev/null || true; player=
  echo "== --timer-clock $clock ($(awk '/^samples/ { print $2 }' "$work/changes") screen reads in 12 s) =="
  # Lines: MS X0 Y0 X1 Y1 PIXELS. The title pictures: the first run of changes less than 40 ms apart, each
  # picture lasting until the next change.
  awk '!/^samples/ { t[n] = $1; x0[n] = $2; y0[n] = $3; w[n] = $4 - $2 + 1; h[n] = $5 - $3 + 1; n++ }
    END {
      for (i = 1; i < n; ++i) if (t[i + 1] - t[i] < 40 && t[i + 2] - t[i + 1] < 40) break
      first = i
      for (j = i; j + 1 < n && t[j + 1] - t[j] < 40; ++j) {}
      # The run begins with the window coming up; the thirteen title pictures are its last changes.
      first = j - 12 < first ? first : j - 12
      printf "title pictures: %d, from %.1f ms to %.1f ms; each on screen (ms):", j - first + 1, t[first], t[j]
      for (k = first; k < j; ++k) printf " %.1f", t[k + 1] - t[k]
      printf "; the last until the fade-out: %.1f\n", t[j + 1] - t[j]
      # The fade-out: the changes of the same large area that follow, one per step.
      printf "fade-out steps (ms apart):"
      for (k = j + 2; k < n && k < j + 8; ++k) printf " %.1f", t[k] - t[k - 1]
      printf "\n"
      # Typing: the first run of changes no larger than a few characters after the last click, each at a
      # place of its own (the marker that blinks when the line is done comes back to one place) and less
      # than 40 ms after the one before. The characters of the line are full-width, 20 pixels each; with exact
      # timers the three or four typed in one frame of the screen come as one change.
      for (k = j + 1; k < n; ++k) {
        if (t[k] <= 9300 || w[k] > 100 || h[k] > 40) continue
        place = x0[k] "," y0[k]
        if (c && (t[k] - b >= 40 || place in seen)) break
        chars = int((w[k] + 10) / 20); if (chars < 1) chars = 1
        seen[place] = 1; if (!c) { a = t[k]; first = chars }; b = t[k]; c += chars
      }
      if (c > first) printf "typing: %d characters from %.1f ms to %.1f ms: %.0f characters a second\n", c, a, b, (c - first) * 1000 / (b - a)
      else print "typing: not seen"
    }' "$work/changes"
done
