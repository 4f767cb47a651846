#!/usr/bin/env bash
# Whole-process figures of the player in its real window under a private Xvfb: time from launch to the
# first frame, peak memory while playing, idle CPU while the marker blinks, CPU during a transition.
# Usage: bench/measure.sh [BUILD_DIR]   (make bench runs it after the micro-benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin="$PWD/$build/morvane"
game_src="$PWD/$build/game"
[ -x "$bin" ] || { echo "measure: build the player first ($bin)"; exit 1; }

display=
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# No sound server here: the dummy driver keeps the synthesizer and the mixer running as with a real device.
export SDL_AUDIODRIVER=dummy

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

fresh_game() { rm -rf "$work/game"; cp -r "$game_src" "$work/game"; }

echo "== time to first frame (5 runs after one on the freshly started X server, sound on with the installed soundfont) =="
for i in cold 1 2 3 4 5; do
  fresh_game
  t0=$(date +%s.%N)
  MORVANE_REPORT_FIRST_FRAME=1 "$bin" --game "$work/game" 2>"$work/err" &
  pid=$!
  for _ in $(seq 200); do grep -q "first frame at" "$work/err" && break; sleep 0.01; done
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  # "first frame at T (main=T1 display=T2 ...)": each step as milliseconds since the launch.
  grep 'first frame at' "$work/err" | tr '()=' '   ' | awk -v t0="$t0" -v run="$i" '{
    printf "run %s: %.1f ms (", run, ($5 - t0) * 1000
    for (i = 6; i < NF; i += 2) printf "%s%s %.1f", (i > 6 ? ", " : ""), $i, ($(i + 1) - t0) * 1000
    print ")" }'
  # An X server is still busy for a while after a client leaves; the next launch would wait for it.
  sleep 0.5
done

# One play through the opening and the first scenes: CPU during the title fade, idle CPU while the
# marker blinks (idle_s seconds), peak memory over all of it.
play_session() {
  local label=$1 idle_s=$2; shift 2
  echo "== $label: peak memory, CPU during a transition, idle CPU with the marker blinking =="
  fresh_game
  /usr/bin/time -v "$bin" --game "$work/game" "$@" 2>"$work/time" &
  local timer=$!
  sleep 0.5
  local pid
  pid=$(pgrep -n -f "^$bin --game $work/game")
  # The opening: title frames, fade, wipe-in, sprites; then it waits for the click.
  sleep 5
  local before after
  before=$(cpu_ticks "$pid")
  xdotool mousemove 500 400 click 1     # ends the title: an 18-tick fade (1.44 s)
  sleep 1.44
  after=$(cpu_ticks "$pid")
  echo "CPU during the title fade: $(echo "($after - $before) * 100 / $hz / 1.44" | bc -l | xargs printf '%.1f') % of one core"
  sleep 0.5
  xdotool click 1                      # the first scene step: picture, text, music
  sleep 3                              # the line is typed; the marker blinks
  before=$(cpu_ticks "$pid")
  sleep "$idle_s"
  after=$(cpu_ticks "$pid")
  echo "idle CPU while the marker blinks: $(echo "($after - $before) * 100 / $hz / $idle_s" | bc -l | xargs printf '%.2f') % of one core ($idle_s s)"
  for _ in 1 2 3 4 5 6; do xdotool click 1; sleep 1.5; done
  kill -TERM "$pid"
  wait "$timer" 2>/dev/null || true
  echo "peak memory: $(awk -F: '/Maximum resident/ {gsub(/ /,"",$2); printf "%.1f MB", $2/1024}' "$work/time")"
  sleep 0.5
}

play_session "music (the installed soundfont)" 10
play_session "--mute" 20 --mute
