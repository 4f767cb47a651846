#!/usr/bin/env bash
# --music-volume and --sound-volume (and the settings file's music-volume and sound-volume) as heard in a
# recorded run: 50 is a quarter of the amplitude (-12 dB), 0 is silence, each setting leaves the other stream
# as it was, the command line wins over the file, and a bad value is named.
set -uo pipefail
bin=${MORVANE_BIN:?} scn=${MORVANE_SCN:?} demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
command -v sox >/dev/null || { echo "volume_settings: skipped, needs sox (scripts/setup installs it)"; exit 0; }
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "volume_settings: skipped, no soundfont"; exit 0; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
conf=$work/config/morvane/morvane.conf
mkdir -p "$(dirname "$conf")"
# The effect alone for its 0.4 s, then a piece from 1 s on.
printf '*\n*\nWAVE: 1\nTEXT: a\n*\nMIDI: 2\nTEXT: b\n*\nTEXT: c\nEND\n' >"$work/v.scn"
"$scn" compile "$work/v.scn" -o "$work/game/3RD.SCN" --input-encoding utf-8 >/dev/null || fail "compile"
printf 'click\nwait 1000\nclick\nwait 2500\n' >"$work/v.run"
render() {  # render NAME [OPTIONS...]
    local name=$1; shift
    "$bin" --headless --game "$work/game" --start 1 --run "$work/v.run" --audio-out "$work/$name.wav" "$@" \
        >/dev/null 2>"$work/$name.err" || fail "$name: the run failed: $(cat "$work/$name.err")"
}
rms() { sox "$work/$1.wav" -n trim "$2" "$3" stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }
effect() { rms "$1" 0 0.45; }
music() { rms "$1" 1.5 2; }

render full
[ "$(effect full)" != -inf ] && [ "$(music full)" != -inf ] || fail "the run is silent: $(effect full) $(music full)"
render music50 --music-volume 50
render music0 --music-volume 0
render sound50 --sound-volume 50
render sound0 --sound-volume 0
awk -v a="$(music full)" -v b="$(music music50)" 'BEGIN { exit !(a - b > 11.9 && a - b < 12.2) }' ||
    fail "music at 50 is not 12 dB under 100: $(music full) against $(music music50)"
awk -v a="$(effect full)" -v b="$(effect sound50)" 'BEGIN { exit !(a - b > 11.9 && a - b < 12.2) }' ||
    fail "effects at 50 are not 12 dB under 100: $(effect full) against $(effect sound50)"
[ "$(music music0)" = -inf ] || fail "music at 0 is not silent: $(music music0)"
[ "$(effect sound0)" = -inf ] || fail "effects at 0 are not silent: $(effect sound0)"
[ "$(effect music0)" = "$(effect full)" ] || fail "the music's volume changed the effect"
[ "$(music sound0)" = "$(music full)" ] || fail "the effects' volume changed the music"

# The settings file: used, and the command line wins over it.
printf 'music-volume = 50\nsound-volume = 0\n' >"$conf"
render file
[ "$(music file)" = "$(music music50)" ] && [ "$(effect file)" = -inf ] || fail "the file's volumes were not used"
render wins --music-volume 100 --sound-volume 100
cmp -s "$work/wins.wav" "$work/full.wav" || fail "the command line did not win over the file"

# Bad values.
for v in 101 -1 "" 5x 0x10 " 5"; do
    out=$("$bin" --music-volume "$v" 2>&1); code=$?
    [ "$code" -eq 2 ] && grep -qF -- "--music-volume is a whole number from 0 to 100, not \"$v\"" <<<"$out" ||
        fail "--music-volume \"$v\": exited $code: $out"
done
printf 'music-volume = loud\nsound-volume = 200\n' >"$conf"
render bad
grep -qF "$conf:1: music-volume is a whole number from 0 to 100, not \"loud\"; skipped" "$work/bad.err" &&
    grep -qF "$conf:2: sound-volume is a whole number from 0 to 100, not \"200\"; skipped" "$work/bad.err" ||
    fail "bad values in the file were not named: $(cat "$work/bad.err")"
cmp -s "$work/bad.wav" "$work/full.wav" || fail "bad values in the file changed the sound"
[ "$failures" -eq 0 ] || exit 1
echo "volume_settings: passed"
