#!/usr/bin/env bash
# The loudness of the music against the wave effects, as the player renders them: each of the demo's
# effects and then each of its pieces 2 ... 10 are recorded with --audio-out from a scenario of one record per
# sound, and sox prints each one's RMS and peak level (dBFS). Extra options (--music-volume 50, ...) are
# passed on to the player.
# Usage: bench/audio_levels.sh [BUILD_DIR] [SECONDS_PER_PIECE] [-- PLAYER OPTIONS...]
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift
command -v sox >/dev/null || { echo "needs sox" >&2; exit 2; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && cp "$work/all.wav" "$KEEP"; rm -rf "$work"' EXIT
cp -r "$build/demo/game" "$work/game"

pieces=(2 3 4 5 6 7 8 9 10)
{
    printf '*\n*\nWAVE: 1\nTEXT: spon\n*\nWAVE: 2\nTEXT: ga-n\n'
    for n in "${pieces[@]}"; do printf '*\nMIDI: %s\nTEXT: %s\n' "$n" "$n"; done
    printf '*\nTEXT: end\nEND\n'
} > "$work/levels.scn"
"$build/morvane-scn" compile "$work/levels.scn" -o "$work/game/3RD.SCN" --input-encoding utf-8 >/dev/null
{
    echo "click"; echo "wait 3000"; echo "click"; echo "wait 3000"; echo "click"
    for n in "${pieces[@]}"; do echo "wait $((seconds * 1000))"; echo "click"; done
} > "$work/levels.run"
"$build/morvane" --headless --game "$work/game" --start 1 --run "$work/levels.run" --audio-out "$work/all.wav" "$@" \
    >/dev/null

# Each sound's stretch of the recording: an effect for its length, a piece from its start to the next click.
level() {
    sox "$work/all.wav" -n trim "$2" "$3" stats 2>&1 |
        awk -v what="$1" '/^RMS lev dB/ {rms = $4} /^Pk lev dB/ {pk = $4}
            END {printf "%-8s RMS %7.2f dB  peak %6.2f dB\n", what, rms, pk}'
}
level "spon" 0 0.4
level "ga-n" 3 2.7
at=6
for n in "${pieces[@]}"; do level "bgm$(printf %02d "$n")" "$at" "$seconds"; at=$((at + seconds)); done
