#!/usr/bin/env bash
# What each of the demo's pieces costs while it plays, three ways:
#   window     the player in its real window under a private Xvfb (SDL's dummy audio driver unless
#              SDL_AUDIODRIVER says otherwise), at a line of its own that starts the piece, the marker
#              blinking: the whole process's and the busiest other thread's (the mixing thread's) CPU over
#              SECONDS, % of one core, from /proc/PID/task/*/stat.
#   callgrind  the headless runner rendering SECONDS of the piece with --audio-out under callgrind, counting
#              only the mixer's rendering (Mixer::render and all it calls): instructions per second of sound,
#              repeatable from run to run. With PROFILE=DIR each piece's callgrind.out is kept there.
#   record     the headless runner's --audio-out of SECONDS of each piece into OUT_DIR/bgmNN.wav, for
#              bench/sound_diff.sh to compare before and after a change.
# Usage: bench/music_cost.sh window|callgrind|record [BUILD_DIR] [SECONDS] [PIECES] [-- PLAYER OPTIONS...]
#   PIECES: "1 2 ... 10" by default; DISPLAY_NUMBER (default 61) for window; OUT_DIR for record.
set -euo pipefail
mode=${1:?usage: music_cost.sh window|callgrind|record [BUILD_DIR] [SECONDS] [PIECES]}
build=$(realpath "${2:-$(dirname "$0")/../build}")
seconds=${3:-20}
read -r -a pieces <<<"${4:-1 2 3 4 5 6 7 8 9 10}"
shift $(( $# < 4 ? $# : 4 ))
[ "${1:-}" = "--" ] && shift
bin="$build/morvane"
[ -x "$bin" ] || { echo "music_cost: build the player first ($bin)"; exit 1; }
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/demo/game" "$work/game"

# game_for N: piece 1 is the title's, which plays as the game starts (start=()); a scenario can play 2 to
# 10, so for those the game gets one whose record 1 starts piece N and shows a line, and the first click
# (start=(--start 1), clicks=1) plays that record.
game_for() {
    if [ "$1" = 1 ]; then
        cp "$build/demo/game/3RD.SCN" "$work/game/3RD.SCN"
        start=(); clicks=0
        return
    fi
    printf '*\n*\nMIDI: %s\nTEXT: bgm%02d\n*\nTEXT: end\nEND\n' "$1" "$1" >"$work/piece.scn"
    "$build/morvane-scn" compile "$work/piece.scn" -o "$work/game/3RD.SCN" --input-encoding utf-8 >/dev/null
    start=(--start 1); clicks=1
}

headless_render() {  # headless_render OUT.wav [wrapper...]: SECONDS of the piece
    local out=$1; shift
    { [ "$clicks" = 1 ] && echo click; printf 'wait %s\n' "$((seconds * 1000))"; } >"$work/piece.run"
    "$@" "$bin" --headless --game "$work/game" "${start[@]}" --run "$work/piece.run" --audio-out "$out" \
        "${options[@]}" >/dev/null
}

options=("$@")
case "$mode" in
window)
    dnum=${DISPLAY_NUMBER:-61}
    Xvfb ":$dnum" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$dnum" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    hz=$(getconf CLK_TCK)
    ticks() {  # ticks PID: "TID TICKS" for each thread
        for t in /proc/"$1"/task/*; do
            awk -v tid="${t##*/}" '{ sub(/^[^)]*\) /, ""); print tid, $12 + $13 }' "$t/stat" 2>/dev/null || true
        done
    }
    printf '%-6s %9s %9s\n' piece process mixing
    for n in "${pieces[@]}"; do
        game_for "$n"
        "$bin" --game "$work/game" "${start[@]}" "${options[@]}" 2>"$work/err" &
        pid=$!
        sleep 6  # piece 1: the opening, up to the title, whose piece plays
        if [ "$clicks" = 1 ]; then
            xdotool mousemove 500 400 click 1
            sleep 3  # the line is typed; the marker blinks
        fi
        ticks "$pid" >"$work/before"; t0=$(date +%s.%N)
        sleep "$seconds"
        ticks "$pid" >"$work/after"; t1=$(date +%s.%N)
        kill -TERM "$pid" 2>/dev/null || echo "  (the player had ended)"; wait "$pid" 2>/dev/null || true
        join <(sort "$work/before") <(sort "$work/after") | awk -v hz="$hz" -v s="$(echo "$t1 - $t0" | bc -l)" \
            -v pid="$pid" -v name="$(printf bgm%02d "$n")" '
            { p = ($3 - $2) * 100 / hz / s; total += p; if ($1 != pid && p > top) top = p }
            END { printf "%-6s %7.2f %% %7.2f %%\n", name, total, top }'
        [ -s "$work/err" ] && head -3 "$work/err" | sed "s/^/  (stderr) /"
        sleep 0.5
    done
    ;;
callgrind)
    printf '%-6s %14s %12s\n' piece "Ir (mixing)" "Ir/s of sound"
    for n in "${pieces[@]}"; do
        game_for "$n"
        out="$work/cg.$n"
        headless_render "$work/out.wav" valgrind --tool=callgrind --callgrind-out-file="$out" \
            '--toggle-collect=platform::Mixer::render(float*, int)' 2>/dev/null
        ir=$(awk '/^summary:/ { print $2 }' "$out")
        printf 'bgm%02d  %14s %12s\n' "$n" "$ir" "$((ir / seconds))"
        [ -n "${PROFILE:-}" ] && mkdir -p "$PROFILE" && cp "$out" "$PROFILE/callgrind.bgm$(printf %02d "$n")"
    done
    ;;
record)
    dir=${OUT_DIR:?record needs OUT_DIR}
    mkdir -p "$dir"
    for n in "${pieces[@]}"; do
        game_for "$n"
        headless_render "$dir/bgm$(printf %02d "$n").wav"
    done
    ;;
*) echo "music_cost: no mode $mode" >&2; exit 2 ;;
esac
