#!/usr/bin/env bash
# The text hook on a whole round of the demo (tests/scripts/full_round.run), headless: every text and set
# of choices the story passes is there once, in order and as the scenario has it, then the ten staff-roll
# pages, the second game's start and the notice; the same round into a FIFO nobody reads ends as usual.
# Needs MORVANE_BIN, MORVANE_SCN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
work=$(mktemp -d /tmp/morvane-hook.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

round() {  # round HOOK [more options]: a whole round on a fresh copy of the demo
    rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
    local hook=$1
    shift
    timeout 300 "$BIN" --headless --mute --game "$work/game" --run "$SRC/tests/scripts/full_round.run" \
        --text-hook "$hook" "$@" > "$work/stdout" 2> "$work/stderr"
}

"$SCN" dump "$DEMO/3RD.SCN" > "$work/table.jsonl" || fail "dump failed"
echo "earlier line" > "$work/hook.jsonl"
round "$work/hook.jsonl" || fail "the round failed: $(cat "$work/stderr")"
python3 - "$work/table.jsonl" "$work/hook.jsonl" <<'PY' || fail "the hook's lines do not follow the scenario"
import json, sys
table = {r["index"]: r for r in map(json.loads, open(sys.argv[1], encoding="utf-8")) if "index" in r}
raw = open(sys.argv[2], encoding="utf-8").read().split("\n")
assert raw[0] == "earlier line" and raw[-1] == "", "the file is appended to, whole lines"
lines = [json.loads(l) for l in raw[1:-1]]
def on(r, key): return table.get(r, {}).get(key) == -1
def caption(s): return s.split("|")[0]
def label_record(label): return next(i for i, r in table.items() if i >= 1 and r.get("Label") == label)
def passage(n): return next((table[k]["Label"] for k in range(n - 1, 0, -1) if table.get(k, {}).get("Label")), "")
kinds = "".join({"text": "t", "choices": "c", "credits": "r", "notice": "n"}[l["kind"]] for l in lines)
first_credits = kinds.index("r")
assert kinds[first_credits:first_credits + 10] == "r" * 10 and "r" not in kinds[first_credits + 10:], kinds
assert kinds.endswith("cn") and kinds.count("n") == 1, kinds  # the second game up to its first choice; the close
assert kinds[:first_credits].count("c") == 3, kinds
story = [lines[:first_credits], lines[first_credits + 10:-1]]
for part in story:
    after = None  # where the story goes on after the line before, when nothing can jump
    for l in part:
        r = l["record"]
        rec = table[r]
        assert l["label"] == passage(r), l  # the passage a jump to that label lands in
        if l["kind"] == "text":
            assert on(r, "TextOn") and l["text"] == rec["Text"], l
        else:
            offered = [caption(rec[k]) for k in ("Select1", "Select2", "Select3") if caption(rec.get(k, ""))]
            assert on(r, "SelectOn") and l["choices"] == offered, l
        if after is not None:
            # Every record from there to this one that shows text, with nothing between that could jump,
            # must have had its line.
            between = range(after, r)
            if r >= after and not any(on(i, k) for i in between for k in ("GotoOn", "FlagOn", "SelectOn")):
                missing = [i for i in between if on(i, "TextOn")]
                assert not missing, "records %s showed text but have no line" % missing
        if l["kind"] == "choices":
            after = label_record(rec["Select1"].split("|")[1]) + 1  # the script always takes the first
        else:
            after = None if on(r, "GotoOn") or on(r, "FlagOn") else r + 1
    assert len({(l["record"], l["kind"]) for l in part}) == len(part), "a line came twice"
pages = [l["text"] for l in lines[first_credits:first_credits + 10]]
assert pages[0].startswith("企　画") and pages[3] == "ビジュアルグラフィック\nSDL2 ・ FreeType\nIPAフォント", pages
assert lines[-1]["text"].startswith("本ソフトはフィクション"), lines[-1]
print("%d lines checked" % len(lines))
PY

# Plain lines: the bare text, the same round, to standard output beside the runner's own lines.
round stdout --text-hook-format plain || fail "the plain round failed: $(cat "$work/stderr")"
grep -qx "九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。" "$work/stdout" ||
    fail "plain: the first text is not a line of its own"
grep -qx "森へ行ってみる" "$work/stdout" || fail "plain: a choice is not a line of its own"
grep -q '"kind"' "$work/stdout" && fail "plain: JSON was written"

# A FIFO that nobody opens: the round plays to its end, one message says the lines are lost.
mkfifo "$work/fifo"
round "$work/fifo" || fail "the round into a FIFO without a reader failed: $(cat "$work/stderr")"
[ "$(grep -c 'text hook' "$work/stderr")" = 2 ] ||  # the message, and the count at the end
    fail "a FIFO without a reader: not one message and one count: $(cat "$work/stderr")"

# Instant text: each step's line once, whole; switching the mode back and forth shows it again, unsent.
cat > "$work/instant.run" <<'RUN'
flag 20 off
until idle
click
until idle
key esc
expect instant true
step until Snum 3
until idle
key enter
until idle
key esc
key esc
expect instant true
key enter
until idle
expect Snum 5
expect CharPos 0
RUN
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
"$BIN" --headless --mute --game "$work/game" --run "$work/instant.run" --text-hook stdout --text-hook-format plain \
    > "$work/instant.txt" 2> "$work/stderr" || fail "the instant round failed: $(cat "$work/stderr")"
python3 - "$work/table.jsonl" "$work/instant.txt" <<'PY' || fail "instant text: not each step's line once"
import json, sys
table = {r["index"]: r for r in map(json.loads, open(sys.argv[1], encoding="utf-8")) if "index" in r}
got = open(sys.argv[2], encoding="utf-8").read()
lines = got.split("\n")
assert lines[:3] == [table[r]["Text"] for r in (2, 3, 4)] and lines[3].startswith("本ソフトは") and len(lines) == 5, got
PY

# Options and the settings file.
"$BIN" --text-hook-format xml --headless --run - < /dev/null 2> "$work/err" && fail "--text-hook-format xml taken"
grep -q "json or plain" "$work/err" || fail "--text-hook-format xml: no message: $(cat "$work/err")"
mkdir -p "$work/config/morvane"
echo "text-hook = $work/from-settings.txt" > "$work/config/morvane/morvane.conf"
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
echo "step until ChoiceWait -1" | XDG_CONFIG_HOME="$work/config" timeout 120 "$BIN" --headless --mute \
    --game "$work/game" --run - > /dev/null 2>&1 || fail "the run with the setting failed"
grep -q '"kind": "choices"' "$work/from-settings.txt" 2> /dev/null || fail "the text-hook setting is not used"

[ "$failures" = 0 ] && echo "text hook: all passed"
exit $((failures > 0))
