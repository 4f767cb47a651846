#!/usr/bin/env bash
# The text hook's websocket with Python's websockets client and raw sockets (tests/shell/websocket_clients.py):
# late clients, pings, what clients send, oversized messages, bad handshakes, floods, the bound of clients,
# a client that does not read; then the game's messages beside a file target, plain, and with a translation.
# Needs MORVANE_BIN, MORVANE_GAME_DIR, MORVANE_WS_FEED and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
FEED=${MORVANE_WS_FEED:?set MORVANE_WS_FEED to the websocket_feed test tool}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
work=$(mktemp -d /tmp/morvane-ws.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

timeout 600 /usr/bin/python3 "$SRC/tests/shell/websocket_clients.py" "$BIN" "$DEMO" "$FEED" "$work" || fail "the clients' cases"

# Targets the options refuse, with a message; exit status 2.
for target in ws://127.0.0.1 ws://example.org:6677 ws://127.0.0.1:65536 ws://[::1 "ws://127.0.0.1:66a" wss://x:1; do
    "$BIN" --headless --run - --text-hook "$target" < /dev/null 2> "$work/err"
    code=$?
    case $target in
    wss://*) [ "$code" = 0 ] || fail "$target (a file name) was refused: $(cat "$work/err")"; rm -f "$target" ;;
    *) { [ "$code" = 2 ] && grep -qF -- "--text-hook is stdout, clipboard, ws, ws://ADDRESS:PORT" "$work/err" && grep -qF "not \"$target\"" "$work/err"; } || fail "$target: exit $code, $(cat "$work/err")" ;;
    esac
done
"$BIN" --headless --run - --text-hook-text both < /dev/null 2> "$work/err"
[ $? = 2 ] && grep -q "shown or original" "$work/err" || fail "--text-hook-text both: $(cat "$work/err")"

[ "$failures" = 0 ] && echo "websocket hook: all passed"
exit $((failures > 0))
