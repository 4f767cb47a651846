#!/usr/bin/env bash
# --start begins the game at a label or a record without the opening; --flags sets flags for the run only,
# and the flag file keeps its own values. Played headless on copies of the demo.
# Needs MORVANE_BIN, MORVANE_SCN and MORVANE_GAME_DIR (the built demo game).
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
work=$(mktemp -d /tmp/morvane-start.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
fresh() { rm -rf "$work/game"; cp -r "$DEMO" "$work/game"; rm -f "$work/game/QUVSAVE0.SAV"; }
play() {  # play SCRIPT OPTIONS...: the runner on the copy, the script from standard input
    local script=$1; shift
    printf '%s\n' "$script" > "$work/run.run"
    "$BIN" --headless --mute --game "$work/game" --run "$work/run.run" "$@" > "$work/out" 2>&1
}

# The record a jump to a label lands on, from the demo's own table: one past the record carrying it.
label_record=$("$SCN" dump "$DEMO/3RD.SCN" | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if r.get("Label") == "CINEMA": print(r["index"] + 1)')
[ -n "$label_record" ] || fail "the demo has no label CINEMA"

# A label: no opening (the title never waits), the first step plays the record at once.
fresh
play "expect TitlePhase 0
expect Snum $((label_record + 1))
step until ChoiceWait -1
expect Snum 77" --start cinema || fail "--start cinema: $(cat "$work/out")"
# A record number.
fresh
play "expect Snum 100" --start 99 || fail "--start 99: $(cat "$work/out")"
# Neither is an error before the game starts.
fresh
play "state" --start NO_SUCH_LABEL; [ $? -eq 2 ] || fail "--start of a missing label not exit 2"
grep -q 'no record from 1 on carries the label "NO_SUCH_LABEL"' "$work/out" || fail "missing label not named: $(cat "$work/out")"
fresh
play "state" --start 5000; [ $? -eq 2 ] || fail "--start past the table not exit 2"
"$BIN" --flags 20=maybe --headless --run /dev/null 2>/dev/null; [ $? -eq 2 ] || fail "--flags 20=maybe accepted"

# --flags: on for the run, and the flag file keeps what it held, also when the game saves at its exit.
fresh
"$SCN" flags "$work/game/QUVSAVE0.SAV" set 40 on >/dev/null
play "expect Flags.20 -1
expect Flags.40 0
expect Flags.3 -1
exit" --flags 20=on,40=off,3=on || fail "--flags: $(cat "$work/out")"
saved=$("$SCN" flags "$work/game/QUVSAVE0.SAV")
[ "$saved" = "40 on" ] || fail "the run's flags were saved: [$saved]"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all start option checks passed"
