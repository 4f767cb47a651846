#!/usr/bin/env bash
# morvane-scn new: the folder it makes passes check with no finding and plays headless from the opening through
# its three records (the scene, the sprite over it where its silhouette is white, the text) to the staff roll
# and the opening again; it refuses a folder that holds files. Needs MORVANE_BIN and MORVANE_SCN.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
work=$(mktemp -d /tmp/morvane-new.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

"$SCN" new "$work/mygame" > "$work/new.out" 2> "$work/new.err" || fail "new failed: $(cat "$work/new.err")"
grep -q "morvane $work/mygame" "$work/new.out" || fail "new does not say how to play it: $(cat "$work/new.out")"
"$SCN" check "$work/mygame" > "$work/check.out" 2> "$work/check.err" || fail "check failed on the new game"
[ -s "$work/check.err" ] && fail "check found something in the new game: $(cat "$work/check.err")"
for f in title0{1,2,3,4,5,6,7,8,9,10,11,12,13}.quv hoge.quv hoge2.quv Mhoge2.quv moji.quv mmoji.quv docter.quv \
    mori.quv school.quv movie.quv bgm0{1,2,3,4,5,6,7,8,9}.hmx bgm10.hmx spon.wav ga-n.wav 3rd.scn 3RD.SCN; do
    [ -s "$work/mygame/$f" ] || fail "new made no $f"
done
file "$work/mygame/room.quv" | grep -q "400 x 280" || fail "the scene is not 400 x 280: $(file "$work/mygame/room.quv")"
file "$work/mygame/title01.quv" | grep -q "634 x 436" || fail "a title frame is not 634 x 436"
"$SCN" new "$work/mygame" 2> "$work/again.err" && fail "new took a folder that holds a game"
grep -q "not an empty folder" "$work/again.err" || fail "new: no reason given: $(cat "$work/again.err")"

cat > "$work/round.run" <<RUN
until idle
expect TitlePhase 3
expect-sent play LOGO
expect-sent play OPENING
click
until idle
expect width 400
key enter
step until Snum 2
until idle
expect-sent play 2
expect-not typed ""
step until Snum 3
until idle
shot $work/sprite.png
step until EndingPhase 1
expect-sent play END
until idle 70000
expect CreditNo 10
click
until idle
expect TitlePhase 3
expect Snum 0
click
until idle
step until Snum 2
RUN
"$BIN" --headless --mute --game "$work/mygame" --run "$work/round.run" > "$work/run.out" 2> "$work/run.err" ||
    fail "the new game did not play to its end: $(cat "$work/run.err") $(tail -3 "$work/run.out")"
# The sprite: its colour inside the silhouette, the scene beside it within the sprite's rectangle.
pixels=$(convert "$work/sprite.png" -format '%[pixel:p{319,170}] %[pixel:p{264,170}]' info:)
[ "$pixels" = "srgb(60,120,200) srgb(200,190,160)" ] || fail "the sprite is not drawn over the scene: $pixels"

echo "$failures failed"
[ "$failures" = 0 ]
