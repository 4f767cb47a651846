#!/usr/bin/env bash
# Continue where you left off: each exit keeps the place on screen, and --continue (or the runner's
# continue) shows it as it was: the same pixels, the text whole or the choices, the track playing again; a
# missing, damaged or vanished place is one line and a normal start; a kill -9 at any moment leaves the
# place file old or new; --start shows what a player arriving at its record sees. Headless, on a copy of
# the demo, with a data folder of its own.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
work=$(mktemp -d /tmp/morvane-continue.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
export XDG_DATA_HOME=$work/data
fresh() { rm -rf "$work/game" "$work/data"; cp -r "$DEMO" "$work/game"; rm -f "$work/game/QUVSAVE0.SAV"; }
play() {  # play SCRIPT OPTIONS...: the runner on the copy; standard output in out, standard error in err
    local script=$1; shift
    printf '%s\n' "$script" > "$work/run.run"
    "$BIN" --headless --mute --game "$work/game" --run "$work/run.run" "$@" > "$work/out" 2> "$work/err"
}
place_file() { find "$work/data/morvane" -name place.ini 2>/dev/null | head -1; }
# Up to the choices at record 11; then to the place named, text complete and the marker off for the shot.
to_choices='step until TitlePhase 3
click
step until ChoiceWait -1'
settle='until idle
until marker false'

# Places along the demo's second branch: the choices, a fade-out done, the wipe-in done, a sprite over the
# picture with the text typed, the text typed in instant mode. Each is left by the close box or the menu,
# and the continued game's window is the one that was left, pixel for pixel.
check_place() {  # check_place NAME STEPS LEAVE
    local name=$1 steps=$2 leave=$3
    fresh
    play "$steps
$settle
shot $work/left.png
state
$leave
continue
$settle
shot $work/continued.png
state
media" || { fail "$name: $(cat "$work/err")"; return; }
    local left continued media a b
    left=$(sed -n 1p "$work/out") continued=$(sed -n 2p "$work/out") media=$(sed -n 3p "$work/out")
    [ -s "$(place_file)" ] || fail "$name: no place file was written"
    cmp -s "$work/left.png" "$work/continued.png" || fail "$name: the continued window differs from the one left"
    for field in Snum ChoiceWait CharPos instant Label2 Label5 typed; do
        a=$(grep -o "\"$field\":[^,]*" <<<"$left") b=$(grep -o "\"$field\":[^,]*" <<<"$continued")
        [ "$a" = "$b" ] || fail "$name: $field was $a when left, $b continued"
    done
    grep -q '"TitlePhase":0,.*"Timer3":false' <<<"$continued" || fail "$name: the opening played: $continued"
    grep -q 'LOGO' <<<"$media" && fail "$name: the opening's music played: $media"
    [ -s "$work/err" ] && fail "$name: said on standard error: $(cat "$work/err")"
}
check_place choices "$to_choices" exit
check_place fade-out "$to_choices
choose 2
step until Snum 17" exit
check_place wipe-in "$to_choices
choose 2
step until Snum 18" "menu exit"
check_place sprite "$to_choices
choose 2
step until Snum 20" exit
check_place instant "$to_choices
choose 2
step until Snum 20
key esc" "menu exit"
# The track of the place plays again; the choices taken after continuing lead on.
fresh
play "$to_choices
choose 2
step until Snum 20
exit
continue
media
expect instant false
step until Snum 25" || fail "the track and the story after continuing: $(cat "$work/err")"
grep -q '"play 3"' "$work/out" || fail "the track of the place did not play again: $(cat "$work/out")"
fresh
play "$to_choices
exit
continue
choose 2
until idle
expect Snum 17" || fail "a choice taken after continuing: $(cat "$work/err")"

# The place file is what its record says: the label of the passage and the offset from it.
fresh
play "$to_choices
choose 2
step until Snum 20
exit" || fail "to record 19: $(cat "$work/err")"
grep -qx 'label = ASK_DOCTOR' "$(place_file)" && grep -qx 'offset = 3' "$(place_file)" &&
    grep -qx 'picture = HOKEN.quv' "$(place_file)" && grep -qx 'sprite = DOCTOR1|200' "$(place_file)" &&
    grep -qx 'music = 3' "$(place_file)" || fail "the place file: $(cat "$(place_file)")"
cp "$(place_file)" "$work/good.ini"

# A game left in the opening keeps the place from before; one left in the staff roll has played to the end.
play "wait 200
exit" || fail "left in the opening: $(cat "$work/err")"
cmp -s "$work/good.ini" "$(place_file)" || fail "a game left in the opening changed the place"
play "step until EndingPhase 1
exit" --start EPILOGUE || fail "to the staff roll: $(cat "$work/err")"
[ -z "$(place_file)" ] || fail "the place stayed after the staff roll: $(cat "$(place_file)")"

# Without --continue the game starts as always, place or none.
fresh
play "$to_choices
exit" && play "expect Timer3 true
expect Snum 1" || fail "a start without --continue: $(cat "$work/err")"

# Missing, damaged, vanished: one line, and the opening as always.
bad_place() {  # bad_place NAME WHAT-THE-LINE-SAYS: the place file as the caller left it
    play "expect Timer3 true
expect Snum 1
expect TitlePhase 0" --continue || fail "$1: not a normal start: $(cat "$work/err")"
    [ "$(wc -l < "$work/err")" = 1 ] || fail "$1: not one line: $(cat "$work/err")"
    grep -q -- "--continue: .*$2.*; the game starts from its opening" "$work/err" || fail "$1: $(cat "$work/err")"
}
fresh
bad_place "no place file" "does not exist"
mkdir -p "$(dirname "$(find "$work/data" -name QUVSAVE0.SAV 2>/dev/null | head -1)")" 2>/dev/null
folder=$work/data/morvane/$(cd "$work/data/morvane" 2>/dev/null && ls | head -1)
[ -d "$folder" ] || { play "$to_choices
exit"; folder=$(dirname "$(place_file)"); }
for damage in "garbage" "half" "huge" "label" "picture" "offset"; do
    case $damage in
    garbage) printf '\x00\x01 not a place\n' > "$folder/place.ini"; says=damaged ;;
    half) head -c 40 "$work/good.ini" > "$folder/place.ini"; says=damaged ;;
    huge) { cat "$work/good.ini"; head -c 20000 /dev/zero | tr '\0' '#'; } > "$folder/place.ini"; says="at most" ;;
    label) sed 's/^label = .*/label = NO_SUCH_PASSAGE/' "$work/good.ini" > "$folder/place.ini"; says="not in the scenario" ;;
    picture) sed 's/^picture = .*/picture = \/etc\/passwd/' "$work/good.ini" > "$folder/place.ini"; says="not in the scenario" ;;
    offset) sed 's/^offset = .*/offset = 60/' "$work/good.ini" > "$folder/place.ini"; says="not in the scenario" ;;
    esac
    bad_place "a place file $damage" "$says"
done

# kill -9 at any moment of a save: the place file is the old one or the new one, whole, never torn, and
# the temporaries the kills left go at a later start.
fresh
play "$to_choices
exit" || fail "the first place: $(cat "$work/err")"
printf '%s\n' "$to_choices" "choose 2" "step until Snum 20" "exit" > "$work/kill.run"
for i in $(seq 1 40); do
    "$BIN" --headless --mute --game "$work/game" --run "$work/kill.run" >/dev/null 2>&1 &
    pid=$!
    sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    file=$(place_file)
    grep -qx 'place = 1' "$file" && grep -q '^music = [0-9]*$' "$file" || { fail "kill $i: a torn place: $(cat "$file")"; break; }
done
find "$work/data" -name '.place.ini.morvane-tmp-*' -exec touch -d '2 minutes ago' {} +
play "state" || fail "a start after the kills: $(cat "$work/err")"
[ -z "$(find "$work/data" -name '.place.ini.morvane-tmp-*')" ] || fail "the kills' temporaries stayed"

# --start shows the scene view a player arriving there sees, not a black one: the same window as when the
# story is played to that record, and its track.
fresh
play "$to_choices
choose 1
step until Snum 46
$settle
shot $work/played.png" || fail "played to FOREST_MEET: $(cat "$work/err")"
fresh
play "$settle
shot $work/started.png
media" --start FOREST_MEET || fail "--start FOREST_MEET: $(cat "$work/err")"
cmp -s "$work/played.png" "$work/started.png" || fail "--start FOREST_MEET shows another window than the played story"
grep -q '"play 4"' "$work/out" || fail "--start FOREST_MEET did not start the forest's track: $(cat "$work/out")"
play "state" --start FOREST_MEET --continue; [ $? -eq 2 ] || fail "--start with --continue was taken"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all continue checks passed"
