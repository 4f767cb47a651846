#!/usr/bin/env bash
# The runner's state says what the text window shows as "typed": a translation's text where one is shown,
# and the whole of a text longer than 32767 characters (where CharPos holds). Needs MORVANE_BIN, MORVANE_SCN
# and MORVANE_GAME_DIR (the built demo game).
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
work=$(mktemp -d /tmp/morvane-typed.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A failed expectation prints the whole field; the end of it is enough.
play() { "$BIN" --headless --mute "$@" > "$work/out" 2>&1 || fail "$(tail -c 400 "$work/out")"; }

cp -r "$DEMO" "$work/demo"
printf '%s\n' 'flag 20 off' 'until idle' 'click' 'until idle' 'key enter' 'step until CharPos -1' \
    'expect typed "Early September. The summer holidays are over, but the cicadas still sing as if nobody told them."' \
    > "$work/translated.run"
play --game "$work/demo" --run "$work/translated.run" --translation "$DEMO/translations/en.po"

mkdir "$work/long"
python3 -c 'import sys; sys.stdout.write("*\r\nTEXT: " + "a" * 32990 + "bcdefghijklmnopqrstuvwxyz\r\n*\r\nEND\r\n")' > "$work/long/3rd.scn"
"$SCN" compile "$work/long/3rd.scn" -o "$work/long/3RD.SCN" 2>/dev/null || fail "compile of the long text"
# 33015 characters at 5 ms each.
printf '%s\n' 'until idle' 'click' 'until idle' 'key enter' 'until CharPos -1 400000' 'expect typed ~abcdefghijklmnopqrstuvwxyz' \
    > "$work/long.run"
play --game "$work/long" --run "$work/long.run"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all typed-text checks passed"
