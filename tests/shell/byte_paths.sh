#!/usr/bin/env bash
# Paths are bytes: a game folder whose name is not UTF-8 (the CP932 bytes unzip makes of a Japanese archive's
# folder) plays whole: its scenario, pictures, sounds and flag file.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
game=$work/$'\x83\x65\x83\x58\x83\x67'  # "テスト" in CP932
cp -r "$demo" "$game"; rm -f "$game/QUVSAVE0.SAV"
printf 'step until TitlePhase 3\nclick\nstep until Snum 5\nflag 42 on\nstate\nexit\n' >"$work/play.run"
printf 'wait 10\nstate\n' >"$work/state.run"

out=$("$bin" --headless --game "$game" --run "$work/play.run" --audio-out "$work/out.wav" 2>&1) || fail "the play failed: $out"
grep -q '"SceneMax":[1-9]' <<<"$out" || fail "the scenario was not read: $out"
grep -q '"Snum":5' <<<"$out" || fail "the story did not go on: $out"
# Anything the game could not open is said on standard error: a picture, a sound, the flag file.
grep -E 'not found|not loaded|cannot|missing' <<<"$out" && fail "a file of the game was not opened"
[ "$(stat -c %s "$game/QUVSAVE0.SAV" 2>/dev/null)" = 492 ] || fail "the flags were not saved in the game folder"
# (The data folder holds the place the game was left at and the read state; the flags stay out of it.)
[ -z "$(find "$HOME/.local/share/morvane" -name QUVSAVE0.SAV 2>/dev/null)" ] || fail "the flags went to the data folder"
out=$("$bin" --headless --mute --game "$game" --run "$work/state.run" 2>&1)
grep -q '"Flags":{"42":-1}' <<<"$out" || fail "the flag file was not read back: $out"
echo "byte paths: passed"
