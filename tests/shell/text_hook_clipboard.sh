#!/usr/bin/env bash
# --text-hook clipboard in the real window: each text the story steps to becomes the CLIPBOARD selection,
# which another client (xclip) reads while the game runs.
# Needs MORVANE_BIN and MORVANE_GAME_DIR; starts its own Xvfb.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb xdotool xclip
start_window_test /tmp/morvane-clipboard.XXXXXX
private_display "$work"
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }

cp -r "$DEMO" "$work/game"
text_of() { "$(dirname "$BIN")/morvane-scn" dump "$work/game/3RD.SCN" |
    python3 -c 'import json,sys; print(next(r["Text"] for r in map(json.loads, sys.stdin) if r.get("index") == int(sys.argv[1])))' "$1"; }
(cd "$work/game" && exec "$BIN" --game "$work/game" --mute --scale 1 --start 2 --text-hook clipboard) \
    > "$work/game.log" 2>&1 &
game_pid=$!
if wait_for 10 have_main; then
    # --start plays record 2 before the window is up; the click steps to record 3 with the window there.
    # Clicks while record 2 is typed do nothing; the first that steps puts record 3 there, and no later one
    # is made once the clipboard has changed.
    W=$(main_window)
    first=$(text_of 2) want=$(text_of 3) got=
    for _ in $(seq 40); do
        xdotool mousemove --window "$W" 300 200 click 1
        sleep 0.25
        got=$(timeout 2 xclip -o -selection clipboard 2>/dev/null)
        [ -n "$got" ] && [ "$got" != "$first" ] && break
    done
    [ "$got" = "$want" ] || fail "the clipboard holds \"$got\", not record 3's text \"$want\""
else
    fail "no window appeared: $(cat "$work/game.log")"
fi
[ "$failures" = 0 ] && echo "text hook clipboard: passed"
exit $((failures > 0))
