#!/usr/bin/env bash
# Plays the bundled demo headless along its main branches, to the staff roll and back, and checks that
# the branches it took show what they should: the persistent flag (second play), the one-run flags
# (the doctor's charm, the starry hill), every choice set and the end.
set -euo pipefail

BIN=${MORVANE_BIN:?}
SCN=${MORVANE_SCN:?}
GAME=${MORVANE_GAME_DIR:?}
export SDL_AUDIODRIVER=dummy

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$GAME" "$work/game"
rm -f "$work/game/QUVSAVE0.SAV"

fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# N clicks, each waiting until the line is typed and any transition is over.
clicks() {
    for ((i = 0; i < $1; i++)); do printf 'click\nuntil idle 90000\n'; done
}

run() {  # script file, output file
    "$BIN" --headless --mute --game "$work/game" --run "$1" >"$2" 2>"$2.err" || fail "runner failed on $1: $(cat "$2.err")"
}

# 1. First play: to the forest, the right path, answer the butterfly; the end, the staff roll, and the
#    second play in the same run, which the persistent flag 20 turns to the other opening line.
{
    echo "until idle"
    clicks 1   # the title click
    clicks 15  # extra clicks wait at the choices
    echo "state"
    echo "choose 1"
    echo "until idle"
    clicks 12
    echo "choose 1"
    echo "until idle"
    clicks 22
    echo "choose 1"
    echo "until idle"
    clicks 11
    echo "media"
    clicks 1   # END: the end fade and the whole staff roll
    echo "state"
    echo "media"
    clicks 1   # after the last page: back to the opening
    clicks 1   # the title click
    clicks 5   # record 0, the wipe, two lines, then the flag test
} >"$work/first.run"
run "$work/first.run" "$work/first.out"
states=$(grep -c '^{"Snum"' "$work/first.out" || true)
[ "$states" -ge 2 ] || fail "first play printed $states state lines"
grep '^{"Snum"' "$work/first.out" | sed -n 1p | grep -qF '"Label2":"森へ行ってみる","Label3":"保健室の先生に聞いてみる","Label4":"今日はやめておく"' ||
    fail "the first choices are not on screen: $(grep '^{"Snum"' "$work/first.out" | sed -n 1p | head -c 300)"
grep '^{"Snum"' "$work/first.out" | sed -n 2p | grep -qF '"EndingPhase":2' || fail "the staff roll did not reach its last page"
grep '^{"Snum"' "$work/first.out" | sed -n 2p | grep -qF '"20":-1' || fail "flag 20 was not set at the end"
grep -qF 'bgm08.hmx type sequencer alias END' "$work/first.out" || fail "the ending music was not opened"
for n in 2 4 5 6 7 8 10; do
    grep -qF "bgm$(printf %02d "$n").hmx type sequencer alias $n" "$work/first.out" || fail "track $n did not play"
done
[ "$(stat -c %s "$work/game/QUVSAVE0.SAV")" -eq 492 ] || fail "the flag file is not 492 bytes"
"$SCN" flags "$work/game/QUVSAVE0.SAV" | grep -qw 20 || fail "flag 20 did not persist"

# 2. A new run with the saved flag: the second-play opening line, the doctor (the charm, flag 1), the left
#    path to the starry hill (flag 2), the charm answers for us, and the second look at the stars.
{
    echo "until idle"
    clicks 1
    clicks 4
    echo "state"
    clicks 6
    echo "choose 2"
    echo "until idle"
    clicks 24
    echo "choose 2"
    echo "until idle"
    clicks 19
    echo "state"
    clicks 11
    echo "state"
    clicks 3
    echo "media"
} >"$work/second.run"
run "$work/second.run" "$work/second.out"
second() { grep '^{"Snum"' "$work/second.out" | sed -n "$1p"; }
second 1 | grep -qF '前にもこうやって' || fail "the second play did not take the second-play branch: $(second 1 | head -c 300)"
second 2 | grep -qF 'ポケットの中で' || fail "the doctor's charm did not answer: $(second 2 | head -c 300)"
second 2 | grep -qF '"1":-1,"2":-1' || fail "flags 1 and 2 are not both on: $(second 2 | head -c 300)"
second 3 | grep -qF '二回目' || fail "the starry hill was not remembered: $(second 3 | head -c 300)"
grep -qF 'bgm03.hmx type sequencer alias 3' "$work/second.out" || fail "track 3 did not play"
grep -qF 'bgm09.hmx type sequencer alias 9' "$work/second.out" || fail "track 9 did not play"
grep -qF 'bgm08.hmx type sequencer alias END' "$work/second.out" || fail "the second play did not reach the end"

# 3. Stay home, meet the butterfly at the river, let Saya choose, and keep silent.
{
    echo "until idle"
    clicks 1
    clicks 10
    echo "choose 3"
    echo "until idle"
    clicks 20
    echo "choose 3"
    echo "until idle"
    clicks 24
    echo "choose 3"
    echo "until idle"
    echo "state"
    clicks 12
    echo "state"
    echo "media"
} >"$work/third.run"
run "$work/third.run" "$work/third.out"
third() { grep '^{"Snum"' "$work/third.out" | sed -n "$1p"; }
third 1 | grep -qF '沈黙' || fail "the silent answer did not play: $(third 1 | head -c 300)"
third 2 | grep -qF '"EndingPhase":2' || fail "the third play did not reach the staff roll"
grep -qF 'ga-n.wav type WAVEAUDIO alias ga-n' "$work/third.out" || fail "the shock sound did not play"
echo "demo_playthrough: ok"
