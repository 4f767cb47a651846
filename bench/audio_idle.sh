#!/usr/bin/env bash
# Idle CPU while music plays, per thread: the player in its real window under a private Xvfb, the SDL audio
# device (dummy driver unless SDL_AUDIODRIVER says otherwise), past the title to the first scene, whose piece
# plays while the marker blinks; then the same with --mute. Each thread's utime + stime from
# /proc/PID/task/*/stat over SECONDS, at the title (its piece playing) and with the marker blinking.
# Usage: bench/audio_idle.sh [BUILD_DIR] [SECONDS] [DISPLAY_NUMBER] [-- PLAYER OPTIONS...]
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../build}")
seconds=${2:-20}
dnum=${3:-44}
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift
bin="$build/morvane"
[ -x "$bin" ] || { echo "audio_idle: build the player first ($bin)"; exit 1; }
work=$(mktemp -d)
Xvfb ":$dnum" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=":$dnum" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
hz=$(getconf CLK_TCK)

# thread_ticks PID: "TID NAME TICKS" for each thread.
thread_ticks() {
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '{ sub(/^[^)]*\) /, ""); print tid, $12 + $13 }' "$t/stat" 2>/dev/null |
      while read -r id ticks; do echo "$id $(tr ' ' _ <"$t/comm") $ticks"; done
  done
}

# report LABEL: each thread's share of a core between the snapshots before and after.
report() {
  echo "== $1: CPU over $seconds s, % of one core =="
  join <(sort "$work/before") <(sort "$work/after") | awk -v hz="$hz" -v s="$(echo "$t1 - $t0" | bc -l)" '
    { p = ($5 - $3) * 100 / hz / s; total += p; printf "  thread %-8s %-16s %5.2f %%\n", $1, $2, p }
    END { printf "  all threads               %5.2f %%\n", total }'
}
measure() {  # measure PID
  thread_ticks "$1" >"$work/before"; t0=$(date +%s.%N)
  sleep "$seconds"
  thread_ticks "$1" >"$work/after"; t1=$(date +%s.%N)
}

session() {
  local label=$1; shift
  rm -rf "$work/game"; cp -r "$build/demo/game" "$work/game"
  "$bin" --game "$work/game" "$@" 2>"$work/err" &
  local pid=$!
  sleep 6                                # the opening, up to the title, whose piece (bgm01) plays
  [ -n "${SHOT:-}" ] && import -window root "$SHOT-${label#--}-title.png"
  measure "$pid"; report "$label, the title waiting"
  xdotool mousemove 500 400 click 1      # the title fades out
  sleep 3
  for _ in 1 2 3; do                     # the first scene's picture, its first line and piece (bgm02), the next line
    xdotool click 1; sleep 2
  done
  sleep 2                                # the line is typed; the marker blinks
  [ -n "${SHOT:-}" ] && import -window root "$SHOT-${label#--}.png"
  measure "$pid"; report "$label, the marker blinking"
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  [ -s "$work/err" ] && sed "s/^/  (stderr) /" "$work/err"
  sleep 0.5
}

session "music" "$@"
session "--mute" --mute "$@"
