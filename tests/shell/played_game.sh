#!/usr/bin/env bash
# A game played to its end in build/game, and a player's home full of settings and flags, change no test:
# in a scratch build tree laid out as the real one, the demo is played through the staff roll in its
# build/game (which writes the persistent flag into QUVSAVE0.SAV, as `make play` does), then the tests that
# play the demo run there with that home, and pass; build/game is left as the player left it.
# Needs MORVANE_BUILD_DIR and MORVANE_SOURCE_DIR.
set -uo pipefail
build=${MORVANE_BUILD_DIR:?} source=${MORVANE_SOURCE_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/scratch_build.sh"
work=$(mktemp -d /tmp/morvane-played.XXXXXX)
trap 'rm -rf "$work"' EXIT
scratch=$work/build
make_scratch_build "$build" "$scratch"

# The whole round, as a player plays it, in the scratch build/game.
out=$("$scratch/morvane" --headless --mute --game "$scratch/game" --run "$source/tests/scripts/full_round.run" 2>&1) ||
    fail "the demo was not played to its end: $out"
[ -s "$scratch/game/QUVSAVE0.SAV" ] || fail "the played game left no flag file"
played=$(cd "$scratch/game" && find . -type f -exec md5sum {} + | sort)

# A player's home: settings that would change what a test sees, flags of the installed demo.
home=$work/player
mkdir -p "$home/.config/morvane" "$home/.local/share/morvane/demo" "$home/.local/state/morvane"
printf 'fullscreen = yes\nscale = 3\nmute = yes\ntranslation = %s\ntimer-clock = exact\ntext-hook = stdout\n' \
    "$scratch/game/translations/en.po" >"$home/.config/morvane/morvane.conf"
cp "$scratch/game/QUVSAVE0.SAV" "$home/.local/share/morvane/demo/QUVSAVE0.SAV"

tests='^(run\..*|shell\.(translation|demo_playthrough|settings_file|start_options|story_paths|text_hook|volume_settings))$'
log=$work/ctest.log
if ! HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state \
    LC_ALL=en_US.UTF-8 LANGUAGE=en ctest --test-dir "$scratch" -R "$tests" -j4 --output-on-failure --timeout 300 >"$log" 2>&1; then
    cat "$log"
    fail "a test depended on the played game or the player's home"
fi
grep -q 'tests passed' "$log" && grep -q 'shell.translation' "$log" || { cat "$log"; fail "the tests did not run"; }
[ "$(cd "$scratch/game" && find . -type f -exec md5sum {} + | sort)" = "$played" ] ||
    fail "a test changed the played build/game"
echo "played game: the tests kept to folders of their own"
