#!/usr/bin/env bash
# Which game is played, and where its flags are kept: the game folder first, else the user's data folder.
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
printf 'wait 10\nstate\n' >"$work/state.run"
printf 'wait 10\nflag 42 on\nexit\n' >"$work/set.run"
# The flags the game started with, as the state prints them.
flags() { grep -o '"Flags":{[^}]*}' <<<"$1"; }
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=

# An empty folder named with --game is refused, and nothing is made in it.
mkdir "$work/empty"
out=$("$bin" --headless --mute --game "$work/empty" --run "$work/state.run" 2>&1); code=$?
[ "$code" -eq 2 ] || fail "--game on an empty folder exited $code, not 2"
grep -q 'holds no game: a game folder holds the compiled scenario 3RD.SCN' <<<"$out" || fail "empty --game: $out"
[ -z "$(ls -A "$work/empty")" ] || fail "files were made in the empty folder: $(ls -A "$work/empty")"

# Started in an empty folder without --game: the bundled demo plays, and the empty folder stays empty.
# (A copy of the program beside a copy of the demo: the build's own demo is left without a flag file,
# which the tests that copy it would otherwise start from.)
mkdir "$work/built"; cp "$bin" "$work/built/morvane"; cp -r "$demo" "$work/built/game"; rm -f "$work/built/game/"*.SAV
out=$(cd "$work/empty" && "$work/built/morvane" --headless --mute --run "$work/state.run" 2>&1); code=$?
[ "$code" -eq 0 ] && grep -q '"SceneMax":[1-9]' <<<"$out" || fail "no demo without --game ($code): $out"
[ -z "$(ls -A "$work/empty")" ] || fail "files were made in the current folder: $(ls -A "$work/empty")"

# The program alone, in an empty folder and without a demo beside it: refused, and nothing made there.
mkdir "$work/lone"; cp "$bin" "$work/lone/morvane"
out=$(cd "$work/lone" && ./morvane --headless --mute --run "$work/state.run" 2>&1); code=$?
[ "$code" -eq 2 ] || fail "the program alone exited $code, not 2: $out"
grep -q 'no game to play' <<<"$out" || fail "the program alone: $out"
[ "$(ls -A "$work/lone")" = morvane ] || fail "files were made beside the program alone: $(ls -A "$work/lone")"

# The current folder holding a compiled scenario (in any case) is the game, its flags in it.
cp -r "$demo" "$work/copy"; rm -f "$work/copy/QUVSAVE0.SAV"
mv "$work/copy/3RD.SCN" "$work/copy/3rd.Scn.x"; rm -f "$work/copy/3rd.scn"; mv "$work/copy/3rd.Scn.x" "$work/copy/3rd.Scn"
(cd "$work/copy" && "$bin" --headless --mute --run "$work/set.run") || fail "the current folder's game did not run"
[ "$(stat -c %s "$work/copy/QUVSAVE0.SAV")" -eq 492 ] || fail "the flags were not saved in the current folder"
[ ! -e "$HOME/.local/share/morvane" ] || fail "a writable game folder's flags went to the data folder"

# A game folder whose flag file cannot be written: the flags go to the data folder, said once, read back.
cp -r "$demo" "$work/locked"; rm -rf "$work/locked/QUVSAVE0.SAV"; mkdir "$work/locked/QUVSAVE0.SAV"
out=$("$bin" --headless --mute --game "$work/locked" --run "$work/set.run" 2>&1); code=$?
[ "$code" -eq 0 ] || fail "the locked folder's game exited $code: $out"
[ "$(grep -c 'the flags are kept in' <<<"$out")" -eq 1 ] || fail "the move to the data folder was not said once: $out"
saved=$(ls "$HOME"/.local/share/morvane/*/QUVSAVE0.SAV 2>/dev/null)
[ -n "$saved" ] && [ "$(stat -c %s "$saved")" -eq 492 ] || fail "no flag file in the data folder: $out"
out=$("$bin" --headless --mute --game "$work/locked" --run "$work/state.run" 2>/dev/null)
[ "$(flags "$out")" = '"Flags":{"42":-1}' ] || fail "the data folder's flags were not read back: $(flags "$out")"

# The same game elsewhere has the same name: a copy with an older flag file of its own reads the newer one.
cp -r "$demo" "$work/moved"; rm -f "$work/moved/QUVSAVE0.SAV"; head -c 492 /dev/zero >"$work/moved/QUVSAVE0.SAV"
touch -d '1 hour ago' "$work/moved/QUVSAVE0.SAV"
out=$("$bin" --headless --mute --game "$work/moved" --run "$work/state.run" 2>/dev/null)
[ "$(flags "$out")" = '"Flags":{"42":-1}' ] || fail "the newer flags of the data folder lost: $(flags "$out")"
# ... and the game folder's own file wins when it is the newer one.
touch -d '2 hours ago' "$saved"; head -c 492 /dev/zero >"$work/moved/QUVSAVE0.SAV"
out=$("$bin" --headless --mute --game "$work/moved" --run "$work/state.run" 2>/dev/null)
[ "$(flags "$out")" = '"Flags":{}' ] || fail "the newer flags of the game folder lost: $(flags "$out")"

# A folder that cannot be written at all (as a user other than root when run as root).
cp -r "$demo" "$work/readonly"; rm -f "$work/readonly/QUVSAVE0.SAV"; chmod -R a+rX "$work"; chmod a-w "$work/readonly"
run_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null && run_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups) || run_user=(skip)
    mkdir -p "$work/nobody"; chown nobody "$work/nobody"
fi
if [ "${run_user[0]:-}" != skip ]; then
    [ "$(id -u)" -eq 0 ] && home=$work/nobody || home=$work/user
    out=$(HOME=$home "${run_user[@]}" "$bin" --headless --mute --game "$work/readonly" --run "$work/set.run" 2>&1)
    code=$?
    [ "$code" -eq 0 ] || fail "the read-only folder's game exited $code: $out"
    grep -q "cannot be written; the flags are kept in $home/.local/share/morvane/" <<<"$out" || fail "read-only: $out"
    [ ! -e "$work/readonly/QUVSAVE0.SAV" ] || fail "a flag file appeared in the read-only folder"
    ls "$home"/.local/share/morvane/*/QUVSAVE0.SAV >/dev/null || fail "the read-only folder's flags were lost"
fi

# A relative XDG_DATA_HOME is ignored with one message; the flags go to the default place.
out=$(XDG_DATA_HOME=relative/data "$bin" --headless --mute --game "$work/locked" --run "$work/state.run" 2>&1)
grep -q 'XDG_DATA_HOME="relative/data" is not an absolute path and is ignored' <<<"$out" || fail "relative: $out"
[ "$(flags "$out")" = '"Flags":{"42":-1}' ] || fail "with a relative XDG_DATA_HOME the flags were lost"
[ ! -e "$work/locked/relative" ] || fail "a relative XDG_DATA_HOME was used"
# A data folder that cannot be made: one message, exit 1 as for any unsaved flag file.
touch "$work/file"
out=$(XDG_DATA_HOME=$work/file/data "$bin" --headless --mute --game "$work/locked" --run "$work/set.run" 2>&1); code=$?
[ "$code" -eq 1 ] || fail "an unmakeable data folder exited $code, not 1: $out"
grep -q 'the flags were not saved: cannot make the folder' <<<"$out" || fail "unmakeable data folder: $out"
echo "game folder: ok"
