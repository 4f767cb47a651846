#!/usr/bin/env bash
# The game named without --game (a folder, or any file in one, as a desktop's "Open with" passes it) and the
# settings file's game: the command line wins, a folder that holds no game is refused as --game refuses it,
# and a remembered game that is gone is named and left out.
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
conf=$work/config/morvane/morvane.conf
mkdir -p "$(dirname "$conf")" "$work/empty" "$work/here"
: >"$work/empty/notes.txt"
for g in a b here; do mkdir -p "$work/$g"; cp -r "$demo/." "$work/$g"; done
printf 'wait 10\nflag 42 on\nexit\n' >"$work/set.run"
# play CASE EXPECTED_GAME ARGS...: a headless round from $work/here that sets a flag; the game that played
# is the one whose folder got the flag file.
play() {
    local case=$1 want=$2; shift 2
    rm -f "$work"/*/QUVSAVE0.SAV
    out=$(cd "$work/here" && "$bin" --headless --mute --run "$work/set.run" "$@" 2>&1); code=$?
    [ "$code" -eq 0 ] || { fail "$case: exited $code: $out"; return; }
    local played
    played=$(cd "$work" && ls -d */QUVSAVE0.SAV 2>/dev/null | cut -d/ -f1 | tr '\n' ' ')
    [ "$played" = "$want " ] || fail "$case: played \"$played\", not \"$want\": $out"
}
refused() {  # refused CASE MESSAGE ARGS...
    local case=$1 want=$2; shift 2
    out=$(cd "$work/here" && "$bin" --headless --mute --run "$work/set.run" "$@" 2>&1); code=$?
    [ "$code" -eq 2 ] && grep -qF -- "$want" <<<"$out" || fail "$case: exited $code: $out"
}

play "a folder" a "$work/a"
play "a file of it" b "$work/b/3RD.SCN"
play "a relative folder" a ../a
play "after the end of the options" a -- "$work/a"
refused "a folder with no game" "the folder \"$work/empty\" holds no game" "$work/empty"
refused "a file in a folder with no game" "the folder \"$work/empty\" holds no game" "$work/empty/notes.txt"
refused "a folder that is not there" "the game folder \"$work/gone\" does not exist" "$work/gone"
refused "a device" "the game folder \"/dev/null\" is a device, not a folder" /dev/null
refused "two games" "one game is played, not both --game \"$work/a\" and \"$work/b\"" --game "$work/a" "$work/b"

printf 'game = %s\n' "$work/a" >"$conf"
play "the settings' game" a
play "the command line over the settings' game" b "$work/b"
play "--game over the settings' game" b --game "$work/b"
for gone in "$work/gone" "$work/empty"; do
    printf 'game = %s\n' "$gone" >"$conf"
    play "the settings' game $gone" here
    grep -q "the settings file's game is left out: the .*\"$gone\"" <<<"$out" || fail "$gone not named: $out"
done
[ "$failures" -eq 0 ] || exit 1
echo "game argument: ok"
