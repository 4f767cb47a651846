#!/usr/bin/env bash
# A relative --soundfont is taken from the folder the player was started in (as --run and --audio-out are),
# not from the game folder it moves into.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
mkdir -p "$work/here/sf"
printf 'wait 10\nexit\n' >"$work/here/play.run"
# Any soundfont the system has will do; it is only looked for, never checked.
system_sf=$(ls /usr/share/sounds/sf2/*.sf2 /usr/share/soundfonts/*.sf2 2>/dev/null | head -1)
[ -n "$system_sf" ] || { echo "relative_soundfont: skipped, no soundfont installed (scripts/setup installs one)"; exit 0; }
ln -s "$system_sf" "$work/here/sf/mine.sf2"
cd "$work/here" || fail "cd"
out=$("$bin" --headless --game "$work/game" --run play.run --audio-out out.wav --soundfont sf/mine.sf2 2>&1) ||
    fail "the play failed: $out"
grep -q "mine.sf2" <<<"$out" && fail "the soundfont beside the caller was not used: $out"
[ -s out.wav ] || fail "no wave file beside the caller"
out=$("$bin" --headless --game "$work/game" --run play.run --audio-out out.wav --soundfont sf/none.sf2 2>&1)
grep -q "$work/here/sf/none.sf2" <<<"$out" || fail "a missing soundfont is not named by its full path: $out"
echo "relative_soundfont: passed"
