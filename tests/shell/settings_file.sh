#!/usr/bin/env bash
# The settings file $XDG_CONFIG_HOME/morvane/morvane.conf: its values are used, the command line wins, and a
# file that cannot be used gives one message naming what is wrong while the game plays on with its flags.
# Needs MORVANE_BIN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR (for the man page).
set -uo pipefail
bin=${MORVANE_BIN:?}
demo=${MORVANE_GAME_DIR:?}
page=${MORVANE_SOURCE_DIR:?}/docs/morvane.6
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/game"
printf 'wait 10\nflag 42 on\nexit\n' >"$work/set.run"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
conf=$work/config/morvane/morvane.conf
mkdir -p "$(dirname "$conf")"
# play [OPTIONS...]: a headless round that sets a flag; the messages in $out, the status in $code.
play() {
    rm -f "$work/game/QUVSAVE0.SAV"
    out=$("$bin" --headless --game "$work/game" --run "$work/set.run" --audio-out "$work/out.wav" "$@" 2>&1); code=$?
}
# plays_on CASE: the round ended well and its flags were saved.
plays_on() {
    [ "$code" -eq 0 ] || fail "$1: exited $code: $out"
    [ "$(stat -c %s "$work/game/QUVSAVE0.SAV" 2>/dev/null)" = 492 ] || fail "$1: the flags were not saved"
}

# The soundfont of the file is used; --soundfont wins over it.
printf '# my settings\nsoundfont = %s\nmute = no\n' "$work/none-a.sf2" >"$conf"
play; plays_on "a soundfont setting"
grep -q "soundfont $work/none-a.sf2 not found" <<<"$out" || fail "the file's soundfont was not used: $out"
play --soundfont "$work/none-b.sf2"; plays_on "--soundfont over the file"
grep -q "none-b.sf2 not found" <<<"$out" && ! grep -q "none-a.sf2" <<<"$out" || fail "--soundfont did not win: $out"

# The keys as the man page's SETTINGS section documents them, in its order (a heading may name two), and as
# --help marks them: the options with a *, by their first name. An unknown key is answered with the keys read.
documented=$(awk '/^\.SH SETTINGS/ {on = 1; next} /^\.SH/ {on = 0} on && prev == ".TP" {print} {prev = $0}' "$page" |
    sed 's/\\-/-/g' | grep -o '[a-z][a-z-]* " = "' | sed 's/ " = "$//' | paste -sd, - | sed 's/,/, /g')
[ -n "$documented" ] || fail "no keys found in the man page's SETTINGS section ($page)"
helped=$("$bin" --help | sed -n 's/^\* --\([a-z][a-z-]*\).*/\1/p' | paste -sd, - | sed 's/,/, /g')
[ "$helped" = "$documented" ] || fail "--help marks the keys \"$helped\", the man page documents \"$documented\""

# Bad lines are named by file and line, in order, in one message; the good ones still count.
printf 'scale = 0\nno equals here\nvolume = 3\nfullscreen = maybe\nsoundfont = %s\n[window]\nscale = 2\n' \
    "$work/none-c.sf2" >"$conf"
play; plays_on "bad lines"
[ "$(grep -c 'the settings file has lines that are not used' <<<"$out")" -eq 1 ] || fail "bad lines: not one message: $out"
want="$conf:1: scale is auto, fit or a whole number from 1 to 16, not \"0\"; skipped
$conf:2: not a line of the form key = value; skipped
$conf:3: unknown setting \"volume\"; skipped ($documented)
$conf:4: fullscreen is true or false, not \"maybe\"; skipped
$conf:7: unknown setting \"window.scale\"; skipped ($documented)"
[ "$(grep "^  $conf:" <<<"$out" | sed 's/^  //')" = "$want" ] || fail "bad lines named wrongly: $out"
grep -q "none-c.sf2 not found" <<<"$out" || fail "a good line after bad ones was not used: $out"

# Files that cannot be used at all: one message each, defaults, the flags kept.
check_refused() {  # check_refused CASE EXPECTED_MESSAGE
    play; plays_on "$1"
    [ "$(grep -c "$2" <<<"$out")" -eq 1 ] || fail "$1: no single message \"$2\": $out"
}
rm -f "$conf"; mkdir "$conf"
check_refused "a folder" "$conf is a folder.*; the settings are the defaults"
rmdir "$conf"; printf 'soundfont = /tmp/caf\xe9.sf2\n' >"$conf"
check_refused "not UTF-8" "$conf is not UTF-8 text; the settings are the defaults"
if [ "$(id -u)" -ne 0 ]; then
    printf 'mute = yes\n' >"$conf"; chmod 000 "$conf"
    check_refused "unreadable" "$conf.*Permission denied.*; the settings are the defaults"
fi
rm -f "$conf"
XDG_CONFIG_HOME=relative/config check_refused "a relative XDG_CONFIG_HOME" \
    'XDG_CONFIG_HOME="relative/config" is not an absolute path and is ignored'
[ "$failures" -eq 0 ] || exit 1
echo "settings file: ok"
