#!/usr/bin/env bash
# Whole-process figures of the player in its real window under a private Xvfb, beside a bare SDL2 software
# window that this script builds (bench/bare_window.c): launch to the first frame and to the first game
# picture (both seen on the X server by the same poller, bench/first_picture.c, launches interleaved),
# idle CPU while the marker blinks with music playing and with --mute (the state is checked: the line was
# shown, the marker blinks, the synthesizer renders), peak memory, and a 4096 x 4096 BMP as a background;
# typing and fade steps in the real window (main-thread CPU, the fade steps beside the bare window's fill and
# push of the same area at the same scale, on a 1024 x 768 and a 1920 x 1080 screen, and fitted with each
# filter on a 1280 x 800 screen; typing beside bench/typing_floor.c, a bare X client that only wakes and puts
# a glyph at the same pace).
# Usage: bench/measure.sh [--launch-only | --window-only | --typing-only | --fades-only] [BUILD_DIR [PLAYER
# [OTHER]]]   (make bench runs it after the micro-benchmarks; PLAYER is another build of the player to
# measure with the same game, for a before and after; --launch-only stops after the launch figures,
# --window-only measures only typing, idle muted and fades in the real window, --typing-only only typing and
# idle muted, --fades-only only the fades; OTHER, with --fades-only, a second build whose fades are measured
# in turn with PLAYER's and the bare window's, for a before and after in one run).
# MEASURE_CPUS=0-3 runs everything (the X servers too) on those cores (taskset); MEASURE_RUNS=N interleaved
# runs of each typing and fade figure (default 3), of which the median is taken; MEASURE_FADES="1024x768
# 1920x1080 fit" (the default) names the screens whose fades are measured.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${MEASURE_CPUS:-}" ] && [ -z "${MEASURE_PINNED:-}" ]; then
  MEASURE_PINNED=1 exec taskset -c "$MEASURE_CPUS" "$0" "$@"
fi
launch_only= window_only=
if [ "${1:-}" = --launch-only ]; then launch_only=1; shift; fi
if [ "${1:-}" = --window-only ]; then window_only=1; shift; fi
typing_only= fades_only=
if [ "${1:-}" = --typing-only ]; then window_only=1 typing_only=1; shift; fi
if [ "${1:-}" = --fades-only ]; then window_only=1 fades_only=1; shift; fi
runs=${MEASURE_RUNS:-3}
build=${1:-build}
bin=$(realpath "${2:-$build/morvane}")
other=
if [ -n "${3:-}" ]; then other=$(realpath "$3"); fi
game_src="$PWD/$build/demo/game"
[ -x "$bin" ] || { echo "measure: build the player first ($bin)"; exit 1; }
[ -z "$other" ] || [ -x "$other" ] || { echo "measure: no player at $other"; exit 1; }
for tool in Xvfb xdotool import bc /usr/bin/time cc; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing (scripts/setup installs it)"; exit 1; }
done

# The bare window and the poller, built here with the C compiler.
tools="$PWD/$build/bench-tools"
mkdir -p "$tools"
if [ ! -x "$tools/bare_window" ] || [ bench/bare_window.c -nt "$tools/bare_window" ]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$tools/bare_window" bench/bare_window.c $(sdl2-config --cflags --libs)
fi
if [ ! -x "$tools/first_picture" ] || [ bench/first_picture.c -nt "$tools/first_picture" ]; then
  cc -O2 -o "$tools/first_picture" bench/first_picture.c -lX11
fi
if [ ! -x "$tools/typing_floor" ] || [ bench/typing_floor.c -nt "$tools/typing_floor" ]; then
  cc -O2 -o "$tools/typing_floor" bench/typing_floor.c -lX11
fi
bare="$tools/bare_window"
poll="$tools/first_picture"

# A display number from FIRST to LAST that no X server holds.
free_display() {
  local n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo ":$n"; return; fi
  done
}
display=$(free_display 90 130)
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wide_xvfb=
work=$(mktemp -d)
trap 'kill "$xvfb" $wide_xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# No sound server here: the dummy driver keeps the synthesizer and the mixer running as with a real device.
export SDL_AUDIODRIVER=dummy

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
percent() { echo "($2 - $1) * 100 / $hz / $3" | bc -l | xargs printf '%.2f'; }
median() {
  sort -n | awk '{v[NR] = $1}
    END {if (NR == 0) print "nan"; else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}
ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }
fresh_game() { rm -rf "$work/game"; cp -r "$game_src" "$work/game"; }
picture=$(find "$game_src" -maxdepth 1 -iname 'title01.quv' | head -n 1)

if [ -z "$window_only" ]; then
echo "== launch to the first frame and to the first game picture, as the X server shows them =="
echo "(the same poller for both; bare window, player and player with --timer-clock exact launched in turn, half"
echo " a second apart, after one run each on the freshly started X server; sound on with the installed soundfont."
echo " The window's timers tick on a 15.625 ms clock, so the first title picture lands one or two ticks after the"
echo " opening's timer starts; exact timers show the player's own cost)"
: >"$work/bare.times"
: >"$work/ours.times"
: >"$work/exact.times"
# One launch of the player: its poller line, and its own account of its way to the first frame (each step as
# milliseconds since the launch).
launch_player() {
  fresh_game
  local t0 o steps
  t0=$(date +%s.%N)
  o=$(MORVANE_REPORT_FIRST_FRAME=1 "$poll" 5 "$bin" --game "$work/game" "$@" 2>"$work/err" || true)
  steps=$(grep 'first frame at' "$work/err" | tr '()=' '   ' | awk -v t0="$t0" '{
    for (i = 6; i < NF; i += 2) printf "%s%s %.1f", (i > 6 ? ", " : ""), $i, ($(i + 1) - t0) * 1000 }')
  echo "$o ($steps)"
}
for i in cold 1 2 3 4 5 6 7; do
  b=$("$poll" 5 "$bare" "$picture" || true)
  sleep 0.5
  o=$(launch_player)
  sleep 0.5
  e=$(launch_player --timer-clock exact)
  sleep 0.5
  echo "run $i: bare window: $b; player: $o; exact timers: $e"
  [ "$i" = cold ] && continue
  echo "$b" | awk '{print $3}' >>"$work/bare.times"
  # first frame, first picture, and the first picture after Form_Load enabled the opening's timer
  echo "$o" | awk '{l = $0; sub(/.*loaded /, "", l); sub(/[^0-9.].*/, "", l); print $3, $7, $7 - l}' >>"$work/ours.times"
  echo "$e" | awk '{l = $0; sub(/.*loaded /, "", l); sub(/[^0-9.].*/, "", l); print $3, $7, $7 - l}' >>"$work/exact.times"
done
bare_frame=$(median <"$work/bare.times")
ours_frame=$(awk '{print $1}' "$work/ours.times" | median)
ours_picture=$(awk '{print $2}' "$work/ours.times" | median)
exact_frame=$(awk '{print $1}' "$work/exact.times" | median)
exact_picture=$(awk '{print $2}' "$work/exact.times" | median)
echo "median: bare window first frame $bare_frame ms; player first frame $ours_frame ms" \
  "($(ratio "$ours_frame" "$bare_frame") x), first game picture $ours_picture ms" \
  "($(ratio "$ours_picture" "$bare_frame") x); with exact timers first frame $exact_frame ms" \
  "($(ratio "$exact_frame" "$bare_frame") x), first game picture $exact_picture ms" \
  "($(ratio "$exact_picture" "$bare_frame") x)"
# The opening starts its music on its timer's first tick and shows the first picture on the second, so the
# picture cannot come before Form_Load plus two intervals (10 ms exact; two or three 15.625 ms clock ticks).
echo "first game picture after Form_Load enabled the opening's timer: $(awk '{print $3}' "$work/ours.times" | median)" \
  "ms, with exact timers $(awk '{print $3}' "$work/exact.times" | median) ms (two intervals of 5 ms: 10 ms)"
fi
[ -z "$launch_only" ] || exit 0

# ---- Typing and fades in the real window ----
# The main thread's time on a CPU (ns) and its sleeps (voluntary context switches: each a wake-up).
thread_ns() { awk '{print $1}' "/proc/$1/task/$1/schedstat"; }
thread_wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }
# Waits for the player started as $1 to show its window; prints the window.
player_window() {
  local w=
  for _ in $(seq 50); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
# A game whose first records are each a full text window of 96 characters, started at the first of them.
typing_game() {
  fresh_game
  local line
  line=$(printf '\xe3\x81\x82%.0s' $(seq 96))  # あ
  { echo '*'; echo 'GRP: gakko'; echo "TEXT: $line"
    for _ in $(seq 11); do echo '*'; echo "TEXT: $line"; done
    echo '*'; echo 'END'; } >"$work/typing.scn"
  "$PWD/$build/morvane-scn" compile --input-encoding utf-8 "$work/typing.scn" -o "$work/game/3RD.SCN" >/dev/null
  rm -f "$work/game/3rd.scn"
}
# One typing run at a clock: 8 records clicked to, each sampled for span seconds while it types (96
# characters take 1.5 s at one a 15.625 ms tick, 0.48 s at 5 ms). Prints the main thread's % of a core,
# microseconds and wake-ups per character.
typing_run() {
  local clock=$1 span=$2 per_char_ms=$3
  typing_game
  local hook="$work/typing.jsonl"
  rm -f "$hook"
  "$bin" --game "$work/game" --start 1 --mute --scale 1 --timer-clock "$clock" --text-hook "$hook" 2>/dev/null &
  local pid=$! win
  win=$(player_window "$pid")
  sleep 1.5
  xdotool mousemove --window "$win" 300 200
  local ns=0 wakes=0 wall=0 a b wa wb t0 t1
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool click 1
    sleep 0.05
    a=$(thread_ns "$pid") wa=$(thread_wakes "$pid") t0=$(date +%s%N)
    sleep "$span"
    b=$(thread_ns "$pid") wb=$(thread_wakes "$pid") t1=$(date +%s%N)
    ns=$((ns + b - a)) wakes=$((wakes + wb - wa)) wall=$((wall + t1 - t0))
    sleep 0.6
  done
  local lines
  lines=$(grep -c '"kind": "text"' "$hook" || true)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  [ "$lines" -ge 9 ] || { echo "measure: the typing run showed $lines records, not 9" >&2; echo "nan nan nan"; return; }
  echo "$ns $wakes $wall $per_char_ms" | awk '{chars = $3 / 1e6 / $4
    printf "%.3f %.1f %.2f\n", $1 * 100 / $3, $1 / 1000 / chars, $2 / chars}'
}
# Idle muted while the marker blinks after a typed record: the main thread's % of a core (schedstat, finer
# than the clock ticks of /proc/PID/stat) and its wake-ups a second, over span seconds.
idle_run() {
  local span=$1
  typing_game
  "$bin" --game "$work/game" --start 1 --mute --scale 1 2>/dev/null &
  local pid=$! a b wa wb t0 t1
  player_window "$pid" >/dev/null
  sleep 3  # 96 characters typed at 64 a second, then the marker blinks
  a=$(thread_ns "$pid") wa=$(thread_wakes "$pid") t0=$(date +%s%N)
  sleep "$span"
  b=$(thread_ns "$pid") wb=$(thread_wakes "$pid") t1=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((b - a)) $((wb - wa)) $((t1 - t0))" | awk '{printf "%.4f %.1f\n", $1 * 100 / $3, $2 * 1e9 / $3}'
}
# The title's fade-out (18 steps of the scene view, 634 x 436) at a scale: the main thread's CPU over it
# per step, the player's and the bare window's filling and sending the same area as often, in turn.
# fade_player PLAYER SCALE [OPTION...]
fade_player() {
  local player=$1 scale=$2
  shift 2
  fresh_game
  "$player" --game "$work/game" --mute --scale "$scale" "$@" 2>/dev/null &
  local pid=$! win a b
  win=$(player_window "$pid")
  sleep 5  # the opening, until the title waits for its click
  xdotool mousemove --window "$win" 300 200
  a=$(thread_ns "$pid")
  xdotool click 1
  sleep 2
  b=$(thread_ns "$pid")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((b - a) / 18))
}
# fade_bare SCALE, or the window's size WxH for a fit
fade_bare() {
  "$bare" "$picture" "$1" 18 94 1000 &
  local pid=$! a b
  sleep 0.8
  a=$(thread_ns "$pid")
  sleep 2.2
  b=$(thread_ns "$pid")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((b - a) / 18))
}

fade_rows=()
print_window_rows() {
  printf '%-58s %10s %% %10s %% %8s\n' "typing, default clock (main thread; floor)" "$floor_default" "$typing_default" \
    "$(ratio "$typing_default" "$floor_default")"
  printf '%-58s %10s %% %10s %% %8s\n' "typing, --timer-clock exact (main thread; floor)" "$floor_exact" "$typing_exact" \
    "$(ratio "$typing_exact" "$floor_exact")"
  printf '%-58s %10s %% %10s %% %8s\n' "idle muted, the marker blinking (main; floor)" "$floor_idle" "$idle_muted" \
    "$(ratio "$idle_muted" "$floor_idle")"
  local row fb fo ft label
  for row in "${fade_rows[@]}"; do
    read -r fb fo ft label <<<"$row"
    if [ "$ft" = - ]; then
      printf '%-58s %9s us %9s us %8s\n' "fade step, $label" "$(us "$fb")" "$(us "$fo")" "$(ratio "$fo" "$fb")"
    else
      printf '%-58s %9s us %9s us %8s %9s us %8s\n' "fade step, $label" "$(us "$fb")" "$(us "$fo")" "$(ratio "$fo" "$fb")" \
        "$(us "$ft")" "$(ratio "$ft" "$fb")"
    fi
  done
}
typing_default=skipped typing_exact=skipped floor_default=skipped floor_exact=skipped idle_muted=skipped floor_idle=skipped
if [ -z "$fades_only" ]; then
echo "== typing in the real window (--mute --scale 1; the main thread; $runs runs of 8 records each, interleaved) =="
echo "(the floor: bench/typing_floor.c, a bare Xlib client that only wakes at the same pace and puts a 20 x 20"
echo " glyph each tick, or each third tick as the player does with exact timers, 5 s each)"
: >"$work/typing.default"
: >"$work/typing.exact"
: >"$work/floor.default"
: >"$work/floor.exact"
for i in $(seq "$runs"); do
  d=$(typing_run 15.625 1.3 15.625)
  e=$(typing_run exact 0.4 5)
  fd=$("$tools/typing_floor" 15625 1 20 320)
  fe=$("$tools/typing_floor" 5000 3 20 1000)
  echo "run $i: default clock (64 characters a second): $d; exact timers (200 a second): $e  (% of a core, us and wake-ups a character);" \
    "floor: $fd; $fe (% of a core, us a wake)"
  echo "$d" >>"$work/typing.default"
  echo "$e" >>"$work/typing.exact"
  echo "$fd" >>"$work/floor.default"
  echo "$fe" >>"$work/floor.exact"
done
typing_default=$(awk '{print $1}' "$work/typing.default" | median)
typing_exact=$(awk '{print $1}' "$work/typing.exact" | median)
floor_default=$(awk '{print $1}' "$work/floor.default" | median)
floor_exact=$(awk '{print $1}' "$work/floor.exact" | median)
echo "median: typing $typing_default % of a core at the default clock ($(awk '{print $2}' "$work/typing.default" | median) us," \
  "$(awk '{print $3}' "$work/typing.default" | median) wake-ups a character; the floor $floor_default %," \
  "$(ratio "$typing_default" "$floor_default") x); $typing_exact % with exact timers" \
  "($(awk '{print $2}' "$work/typing.exact" | median) us, $(awk '{print $3}' "$work/typing.exact" | median) wake-ups;" \
  "the floor $floor_exact %, $(ratio "$typing_exact" "$floor_exact") x)"

echo "== idle muted while the marker blinks (the main thread, schedstat; $runs runs of 10 s; the floor: a wake"
echo "   and a 25 x 25 put each 312 ms, 5 s) =="
: >"$work/idle.muted"
: >"$work/floor.idle"
for i in $(seq "$runs"); do
  m=$(idle_run 10)
  f=$("$tools/typing_floor" 312000 1 25 16)
  echo "run $i: $m  (% of a core, wake-ups a second); floor: $f (% of a core, us a wake)"
  echo "$m" >>"$work/idle.muted"
  echo "$f" >>"$work/floor.idle"
done
idle_muted=$(awk '{print $1}' "$work/idle.muted" | median)
floor_idle=$(awk '{print $1}' "$work/floor.idle" | median)
echo "median: idle muted $idle_muted % of a core ($(awk '{print $2}' "$work/idle.muted" | median) wake-ups a second;" \
  "the floor $floor_idle %)"
fi
if [ -n "$typing_only" ]; then
  print_window_rows
  exit 0
fi

# Two more screens for the fades: 1920 x 1080, and 1280 x 800 for the fit.
wide=$(free_display 131 170)
Xvfb "$wide" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
wide_xvfb=$!
handheld=$(free_display 171 210)
Xvfb "$handheld" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
wide_xvfb="$wide_xvfb $!"
for d in "$wide" "$handheld"; do
  for _ in $(seq 50); do DISPLAY=$d xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
done
# The size the player's window takes with these options: the bare window is made as large.
window_size() {
  fresh_game
  "$bin" --game "$work/game" --mute "$@" 2>/dev/null &
  local pid=$! win
  win=$(player_window "$pid")
  xdotool getwindowgeometry --shell "$win" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w "x" h}'
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
}
us() { echo "$1 / 1000" | bc -l | xargs printf '%.0f'; }
fade_rows=()
# fade_case SCREEN_DISPLAY LABEL BARE_ARGUMENT PLAYER_OPTION...: runs of the bare window, the player and
# OTHER in turn.
fade_case() {
  local screen_display=$1 label=$2 bare_arg=$3
  shift 3
  : >"$work/fade.bare"
  : >"$work/fade.ours"
  : >"$work/fade.other"
  for _ in $(seq "$runs"); do
    DISPLAY=$screen_display fade_bare "$bare_arg" >>"$work/fade.bare"
    sleep 0.5
    DISPLAY=$screen_display fade_player "$bin" "$@" >>"$work/fade.ours"
    sleep 0.5
    if [ -n "$other" ]; then
      DISPLAY=$screen_display fade_player "$other" "$@" >>"$work/fade.other"
      sleep 0.5
    fi
  done
  local fb fo ft=
  fb=$(median <"$work/fade.bare")
  fo=$(median <"$work/fade.ours")
  local line="$label: bare fill + push $(us "$fb") us, player $(us "$fo") us a step ($(ratio "$fo" "$fb") x"
  if [ -n "$other" ]; then
    ft=$(median <"$work/fade.other")
    line="$line; other $(us "$ft") us, $(ratio "$ft" "$fb") x"
  fi
  echo "$line; runs: bare $(tr '\n' ' ' <"$work/fade.bare")ns, player $(tr '\n' ' ' <"$work/fade.ours")ns${other:+, other $(tr '\n' ' ' <"$work/fade.other")ns})"
  fade_rows+=("$fb $fo ${ft:--} $label")
}
fades=" ${MEASURE_FADES:-1024x768 1920x1080 fit} "
for screen in "$display 1024x768" "$wide 1920x1080"; do
  read -r screen_display screen_size <<<"$screen"
  [[ $fades == *" $screen_size "* ]] || continue
  echo "== a fade step in the real window on a $screen_size screen (the main thread; $runs runs, bare and player in turn) =="
  for scale in 1 2 3; do
    fade_case "$screen_display" "scale $scale, $screen_size screen" "$scale" "$scale"
  done
done
if [[ $fades == *" fit "* ]]; then
  fit_size=$(DISPLAY=$handheld window_size --scale fit)
  echo "== a fade step fitted on a 1280 x 800 screen (--scale fit: a $fit_size window; $runs runs in turn) =="
  for filter in sharp nearest smooth; do
    fade_case "$handheld" "fit $fit_size, --filter $filter, 1280x800 screen" "$fit_size" fit --filter "$filter"
  done
fi
# shellcheck disable=SC2086
kill $wide_xvfb 2>/dev/null || true
wide_xvfb=
if [ -n "$window_only" ]; then
  echo "== typing and fades: the player beside the bare window${other:+ (and OTHER after the player)} =="
  print_window_rows
  exit 0
fi

# The window of a process, and a checksum of the marker's place in it (the text window's lower right).
window_of() { timeout 5 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }
marker_sum() { import -window "$1" -crop 40x40+580+410 +repage rgb:- 2>/dev/null | md5sum | cut -c1-12; }
# Whether the marker blinks: its place looks different at some time over a second.
marker_blinks() {
  local sums
  sums=$(for _ in 1 2 3 4 5 6; do marker_sum "$1"; sleep 0.17; done | sort -u | wc -l)
  [ "$sums" -ge 2 ]
}
# CPU ticks of every thread but the first, which is the event loop.
other_thread_ticks() {
  local total=0 t
  for t in /proc/"$1"/task/*; do
    [ "${t##*/}" = "$1" ] && continue
    total=$((total + $(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# One play through the opening into the first typed line: CPU during the title fade, then idle CPU while
# the marker blinks (idle_s seconds), with the state checked before and after the sampling; peak memory.
play_session() {
  local label=$1 idle_s=$2; shift 2
  echo "== player, $label: the state, idle CPU while the marker blinks, peak memory =="
  fresh_game
  local hook="$work/hook.jsonl"
  rm -f "$hook"
  /usr/bin/time -v "$bin" --game "$work/game" --text-hook "$hook" "$@" 2>"$work/time" &
  local timer=$!
  local pid=
  for _ in $(seq 50); do
    pid=$(pgrep -n -P "$timer" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  local win
  win=$(window_of "$pid")
  # The opening: title frames, fade, wipe-in, sprites; then it waits for the click.
  sleep 5
  local before after
  before=$(cpu_ticks "$pid")
  xdotool mousemove --window "$win" 300 200 click 1     # ends the title: an 18-tick fade (1.44 s)
  sleep 1.44
  after=$(cpu_ticks "$pid")
  echo "CPU during the title fade: $(percent "$before" "$after" 1.44) % of one core"
  sleep 1
  xdotool click 1                      # the first record: the wipe to its picture
  sleep 2
  xdotool click 1                      # the second: its picture, its music, its line typed
  sleep 3
  local line
  line=$(grep -m1 '"kind": "text"' "$hook" 2>/dev/null || true)
  [ -n "$line" ] || { echo "measure: no line of text was shown (the text hook got none)"; kill -TERM "$pid"; return 1; }
  echo "shown: ${line:0:90}..."
  marker_blinks "$win" || { echo "measure: the marker does not blink"; kill -TERM "$pid"; return 1; }
  local lines_before threads_before
  lines_before=$(wc -l <"$hook")
  threads_before=$(other_thread_ticks "$pid")
  before=$(cpu_ticks "$pid")
  sleep "$idle_s"
  after=$(cpu_ticks "$pid")
  local threads_after
  threads_after=$(other_thread_ticks "$pid")
  marker_blinks "$win" || { echo "measure: the marker stopped blinking"; kill -TERM "$pid"; return 1; }
  [ "$(wc -l <"$hook")" = "$lines_before" ] || echo "measure: the story moved on while idle"
  idle=$(percent "$before" "$after" "$idle_s")
  # With music the synthesizer renders on the audio threads all the while; with --mute nothing runs there.
  if [ "$label" != --mute ] && [ "$threads_after" = "$threads_before" ]; then
    echo "measure: no thread besides the event loop worked: no music is playing"
    kill -TERM "$pid"
    return 1
  fi
  echo "idle CPU while the marker blinks: $idle % of one core ($idle_s s); threads other than the event" \
    "loop (mixer, synthesizer): $(percent "$threads_before" "$threads_after" "$idle_s") %"
  echo "threads: $(cat /proc/"$pid"/task/*/comm | sort | uniq -c |
    awk '{printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1}')"
  for _ in 1 2 3 4 5 6; do xdotool click 1; sleep 1.5; done
  kill -TERM "$pid"
  wait "$timer" 2>/dev/null || true
  peak=$(awk -F: '/Maximum resident/ {gsub(/ /,"",$2); printf "%.1f", $2/1024}' "$work/time")
  echo "peak memory: $peak MB"
  sleep 0.5
}

echo "== bare window: idle CPU and peak memory =="
/usr/bin/time -v "$bare" "$picture" 2>"$work/time" &
timer=$!
sleep 1
pid=$(pgrep -n -P "$timer")
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
bare_idle=$(percent "$before" "$after" 10)
kill -TERM "$pid"
wait "$timer" 2>/dev/null || true
bare_peak=$(awk -F: '/Maximum resident/ {gsub(/ /,"",$2); printf "%.1f", $2/1024}' "$work/time")
echo "idle CPU: $bare_idle % of one core (10 s); peak memory: $bare_peak MB"
sleep 0.5

play_session "music playing (the installed soundfont)" 10
music_idle=$idle music_peak=$peak
play_session "--mute" 20 --mute
mute_idle=$idle mute_peak=$peak

# A 4096 x 4096 24-bit BMP (48 MiB) as the background of the first records, played headless and muted to
# the first typed line: the peak memory, and the time the run takes beyond the same run with the demo's own
# background (two records name it: the wipe and the record after it).
echo "== a 4096 x 4096 BMP as a background =="
cat >"$work/big.run" <<'EOF'
step until TitlePhase 3
click
until idle
click
until idle
click
until idle
EOF
run_time() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$bin" --headless --mute --game "$work/game" --run "$work/big.run" \
    >/dev/null 2>"$work/big.err"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
fresh_game
small=$( (for _ in 1 2 3; do run_time; done) | median)
fresh_game
bmp=$(find "$work/game" -maxdepth 1 -iname 'gakko.quv' | head -n 1)
# The header of a bottom-up 24-bit BMP of 4096 x 4096 (rows of 12288 bytes, 50331648 of them in all), then
# its rows.
printf 'BM\066\000\000\003\000\000\000\000\066\000\000\000\050\000\000\000\000\020\000\000\000\020\000\000' >"$bmp"
printf '\001\000\030\000\000\000\000\000\000\000\000\003\023\013\000\000\023\013\000\000\000\000\000\000\000\000\000\000' >>"$bmp"
head -c $((4096 * 4096 * 3)) /dev/zero | tr '\000' '\140' >>"$bmp"
big=$( (for _ in 1 2 3; do run_time; done) | median)
big_peak=$(awk '{printf "%.1f", $1 / 1024}' "$work/rss")
refused=$(grep -m1 -i 'gakko.*not loaded' "$work/big.err" || true)
[ -z "$refused" ] || echo "the player did not show it: $refused"
echo "peak memory: $big_peak MB (the picture's pixels: 64 MB); the run takes $((big - small)) ms more than with" \
  "the demo's background ($big against $small ms)"

echo "== the player beside the bare window =="
printf '%-58s %12s %12s %8s\n' "" "bare window" "player" "ratio"
printf '%-58s %9s ms %9s ms %8s\n' "launch to the first frame" "$bare_frame" "$ours_frame" \
  "$(ratio "$ours_frame" "$bare_frame")"
printf '%-58s %9s ms %9s ms %8s\n' "launch to the first game picture" "$bare_frame" "$ours_picture" \
  "$(ratio "$ours_picture" "$bare_frame")"
printf '%-58s %9s ms %9s ms %8s\n' "the same with --timer-clock exact" "$bare_frame" "$exact_picture" \
  "$(ratio "$exact_picture" "$bare_frame")"
printf '%-58s %10s %% %10s %% %8s\n' "idle while the marker blinks, music playing" "$bare_idle" "$music_idle" ""
printf '%-58s %10s %% %10s %% %8s\n' "idle while the marker blinks, --mute" "$bare_idle" "$mute_idle" ""
printf '%-58s %9s MB %9s MB %8s\n' "peak memory, music playing" "$bare_peak" "$music_peak" \
  "$(ratio "$music_peak" "$bare_peak")"
printf '%-58s %9s MB %9s MB %8s\n' "peak memory, --mute" "$bare_peak" "$mute_peak" "$(ratio "$mute_peak" "$bare_peak")"
print_window_rows
if [ -z "$refused" ]; then
  printf '%-58s %12s %9s MB\n' "peak memory, a 4096 x 4096 BMP background" "" "$big_peak"
else
  printf '%-58s %12s %12s\n' "peak memory, a 4096 x 4096 BMP background" "" "not shown"
fi
