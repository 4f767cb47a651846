#!/usr/bin/env bash
# How far two renders of the same sound differ (before and after a change to the synthesizer or the
# mixer): the difference signal's peak and RMS level (dBFS), and in octave bands the level of the first
# render, of the second and of their difference (RMS dBFS, both channels together), so that it shows
# where in the spectrum a difference lies and how far under the music it is.
# Usage: bench/sound_diff.sh BEFORE.wav AFTER.wav [BANDS]   (BANDS=0: the overall figures only)
set -euo pipefail
a=$1 b=$2 bands=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -m -v 1 "$a" -v -1 "$b" "$work/diff.wav"
level() {  # level FILE [EFFECTS...]: "PEAK RMS" in dBFS
    local f=$1; shift
    sox "$f" -n "$@" stats 2>&1 | awk '/^Pk lev dB/ {pk = $4} /^RMS lev dB/ {rms = $4} END {print pk, rms}'
}
read -r pk rms < <(level "$work/diff.wav")
read -r apk arms < <(level "$a")
printf 'difference: peak %s dBFS, RMS %s dBFS (the first: peak %s, RMS %s)\n' "$pk" "$rms" "$apk" "$arms"
[ "$bands" = 0 ] && exit 0
[ "$pk" = "-inf" ] && { echo "identical samples"; exit 0; }
printf '%-14s %9s %9s %11s\n' band first second difference
lo=0
for hi in 63 125 250 500 1000 2000 4000 8000 16000 22050; do
    if [ "$lo" = 0 ]; then fx=(sinc -"$hi"); elif [ "$hi" = 22050 ]; then fx=(sinc "$lo"); else fx=(sinc "$lo-$hi"); fi
    printf '%5s-%-5s Hz %9s %9s %11s\n' "$lo" "$hi" "$(level "$a" "${fx[@]}" | cut -d' ' -f2)" \
        "$(level "$b" "${fx[@]}" | cut -d' ' -f2)" "$(level "$work/diff.wav" "${fx[@]}" | cut -d' ' -f2)"
    lo=$hi
done
