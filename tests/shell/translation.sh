#!/usr/bin/env bash
# Translations end to end: the template po-extract writes passes msgfmt --check and msgmerge; a whole round
# of the demo in its English translation (PO, and MO compiled by msgfmt) passes every text on translated with
# its original beside it; the locale picks translations/LANG.po; po-check lists what it should; a legacy
# charset is converted. Needs MORVANE_BIN, MORVANE_SCN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
EN=$SRC/demo/translations/en.po
work=$(mktemp -d /tmp/morvane-po.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

round() {  # round HOOKFILE [options]: a whole round on a fresh copy of the demo, the hook into HOOKFILE
    rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
    local hook=$1
    shift
    timeout 300 "$BIN" --headless --mute --game "$work/game" --run "$SRC/tests/scripts/full_round.run" \
        --text-hook "$hook" "$@" > "$work/stdout" 2> "$work/stderr"
}

# The template: every entry is there for msgfmt and msgmerge, and the demo's translation covers it.
"$SCN" po-extract "$DEMO" -o "$work/demo.pot" || fail "po-extract failed"
msgfmt --check -o /dev/null "$work/demo.pot" 2> "$work/msgfmt.err" || fail "msgfmt --check: $(cat "$work/msgfmt.err")"
msgmerge --quiet -o "$work/merged.po" "$EN" "$work/demo.pot" || fail "msgmerge did not take the template"
msgfmt --check --statistics -o /dev/null "$work/merged.po" 2> "$work/stats" ||
    fail "the merged file: $(cat "$work/stats")"
grep -Eq "^[0-9]+ translated messages\.$" "$work/stats" ||
    fail "the English translation does not cover the template: $(cat "$work/stats")"
"$SCN" po-extract "$DEMO" | cmp -s - "$work/demo.pot" || fail "po-extract to standard output differs from -o"
# Only what the game shows: a record that jumps shows its target's text, never its own.
mkdir -p "$work/jumps"
printf '*\n*\nTEXT: shown first\n*\nGOTO: LATER\nTEXT: never shown\n*: LATER\n*\nTEXT: shown later\n*\nEND: 1\n' \
    > "$work/jumps/3rd.scn"
"$SCN" po-extract "$work/jumps" > "$work/jumps.pot" 2> /dev/null || fail "po-extract of a script failed"
grep -c '^msgid "shown' "$work/jumps.pot" | grep -qx 2 || fail "po-extract lost a shown text: $(cat "$work/jumps.pot")"
grep -q "never shown" "$work/jumps.pot" && fail "po-extract took the text of a record that jumps"
grep -B2 '^msgid "shown' "$work/jumps.pot" | grep -q '^msgctxt' && fail "po-extract: a context for a text shown in one place"
grep -B1 '^msgid "shown later"' "$work/jumps.pot" | grep -qx '#: 3rd.scn:9' || fail "po-extract: no #: reference to its line"

# A whole round in English: each line shows the translation of its original, found by msgfmt's own reading
# of en.po (msgunfmt writes it back with each string on one line).
msgfmt -o "$work/en.mo" "$EN" || fail "msgfmt could not compile en.po"
msgunfmt --no-wrap -o "$work/en.flat.po" "$work/en.mo" || fail "msgunfmt failed"
"$SCN" dump "$DEMO/3RD.SCN" > "$work/table.jsonl" || fail "dump failed"
check_round() {  # check_round HOOKFILE WHAT
    python3 - "$work/table.jsonl" "$work/en.flat.po" "$1" <<'PY' || fail "$2: the lines are not the translation"
import json, re, sys
table = {r["index"]: r for r in map(json.loads, open(sys.argv[1], encoding="utf-8")) if "index" in r}
po, ctx, mid = {}, None, None
unq = lambda s: json.loads(s)
for line in open(sys.argv[2], encoding="utf-8"):
    m = re.match(r'^(msgctxt|msgid|msgstr) (".*")$', line.rstrip("\n"))
    if not m: continue
    if m[1] == "msgctxt": ctx = unq(m[2])
    elif m[1] == "msgid": mid = unq(m[2])
    else: po[(ctx, mid)] = unq(m[2]); ctx = None
lines = [json.loads(l) for l in open(sys.argv[3], encoding="utf-8")]
def passage(n): return next((table[k]["Label"] for k in range(n - 1, 0, -1) if table.get(k, {}).get("Label")), "")
def context(l): return "record %d" % l["record"] + (" · " + l["label"] if l["label"] else "")
# Today's contexts (none: each text of the demo shows in one place), else those of record numbers made before.
class Po(dict):
    def __getitem__(self, key):
        return dict.get(self, (None, key[1])) if (None, key[1]) in self else dict.__getitem__(self, key)
po = Po(po)
kinds = [l["kind"] for l in lines]
assert kinds.count("credits") == 10 and kinds[-1] == "notice" and kinds.count("choices") == 4, kinds
for l in lines:
    if l["kind"] == "text":
        assert l["original"] == table[l["record"]]["Text"] and l["label"] == passage(l["record"]), l
        assert l["text"] == po[(context(l), l["original"])], l
    elif l["kind"] == "choices":
        rec = table[l["record"]]
        offered = [rec[k].split("|")[0] for k in ("Select1", "Select2", "Select3") if rec.get(k)]
        assert l["original"] == offered, l
        assert l["choices"] == [po[(context(l) + " · choice %d" % (n + 1), c)] for n, c in enumerate(offered)], l
    elif l["kind"] == "notice":
        assert l["text"] == po[("notice", l["original"])], l
    else:
        assert l["text"] == "\n".join(po[("staff roll", o)] for o in l["original"].split("\n")), l
print("%d lines checked" % len(lines))
PY
}
round "$work/hook-po.jsonl" --translation "$EN" || fail "the English round failed: $(cat "$work/stderr")"
[ -s "$work/stderr" ] && fail "the English round said something: $(cat "$work/stderr")"
check_round "$work/hook-po.jsonl" "PO"
round "$work/hook-mo.jsonl" --translation "$work/en.mo" || fail "the MO round failed: $(cat "$work/stderr")"
cmp -s "$work/hook-po.jsonl" "$work/hook-mo.jsonl" || fail "the MO round differs from the PO round"
# Complete and in order: the same lines as the original round (which tests/shell/text_hook.sh checks against
# the scenario), each with the original's text beside the translation.
round "$work/hook-none.jsonl" --translation none || fail "the original round failed: $(cat "$work/stderr")"
python3 - "$work/hook-none.jsonl" "$work/hook-po.jsonl" <<'PY' || fail "the English round's lines are not the original's"
import json, sys
none, po = ([json.loads(l) for l in open(f, encoding="utf-8")] for f in sys.argv[1:])
assert "original" not in none[0], none[0]
assert len(none) == len(po), (len(none), len(po))
for a, b in zip(none, po):
    assert (a["kind"], a["record"], a["label"]) == (b["kind"], b["record"], b["label"]), (a, b)
    assert b["original"] == a.get("text", a.get("choices")), (a, b)
PY

# The locale picks translations/en.po in the game folder (the demo has one), as gettext would.
printf 'step until Snum 3\n' > "$work/short.run"
first_text() {  # first_text [env...]: the first text line of a short run, without --translation
    rm -rf "$work/game" "$work/first.txt" && cp -r "$DEMO" "$work/game"
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$BIN" --headless --mute --game "$work/game" \
        --run "$work/short.run" --text-hook "$work/first.txt" --text-hook-format plain 2> "$work/stderr"
    sed -n 1p "$work/first.txt"
}
english="Early September. The summer holidays are over, but the cicadas still sing as if nobody told them."
original="九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
[ "$(first_text LANG=en_GB.UTF-8)" = "$english" ] || fail "LANG=en_GB.UTF-8 did not pick en.po"
[ "$(first_text LANG=de_DE.UTF-8 LANGUAGE=fr:en)" = "$english" ] || fail "LANGUAGE=fr:en did not pick en.po"
[ "$(first_text LANG=en_GB.UTF-8 LC_ALL=ja_JP.UTF-8)" = "$original" ] || fail "LC_ALL=ja_JP did not win over LANG"
[ "$(first_text LANG=C LANGUAGE=en)" = "$original" ] || fail "the C locale took LANGUAGE"
[ "$(first_text LANG=en_GB.UTF-8 MORVANE_UNUSED=1)" = "$english" ] || fail "(control) English"
# The translation setting: none keeps the original whatever the locale; a language picks the game's own file.
mkdir -p "$work/config/morvane"
conf=(XDG_CONFIG_HOME="$work/config")
printf 'translation = none\n' > "$work/config/morvane/morvane.conf"
[ "$(first_text LANG=en_GB.UTF-8 "${conf[@]}")" = "$original" ] || fail "translation = none did not keep the original"
printf 'translation = en\n' > "$work/config/morvane/morvane.conf"
[ "$(first_text LANG=ja_JP.UTF-8 "${conf[@]}")" = "$english" ] || fail "translation = en did not pick en.po"
printf 'translation = fr\n' > "$work/config/morvane/morvane.conf"
[ "$(first_text LANG=en_GB.UTF-8 "${conf[@]}")" = "$original" ] || fail "translation = fr did not keep the original"
grep -q "the game has no translations/fr.po" "$work/stderr" || fail "translation = fr: no message: $(cat "$work/stderr")"
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
LANG=en_GB.UTF-8 "$BIN" --headless --mute --game "$work/game" --run "$work/short.run" --translation none \
    --text-hook "$work/none.txt" --text-hook-format plain 2> "$work/stderr"
sed -n 1p "$work/none.txt" | grep -qxF "$original" || fail "--translation none did not keep the original"

# po-check: a syntax error by file:line, an entry not in the game, fuzzy and untranslated entries, a text
# that overflows the text window; the rest of the file still used by the player.
cat > "$work/bad.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: en\n"

msgctxt "record 2"
msgid "九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
msgstr "Early September. The cicadas go on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on, and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on, as if the summer would never end."

msgctxt "record 3"
msgid "放課後の校舎は、遠い国の建物みたいに静かだった。僕は昇降口で、なんとなく空を見上げていた。"
msgstr "After school

#, fuzzy
msgctxt "record 4"
msgid "「あ、いたいた！　ねえ、まだ帰らないの？」"
msgstr "\"Oh, there you are!\""

msgctxt "record 5"
msgid "このせりふはゲームにない"
msgstr "Not in the game"

msgctxt "record 11 · FIRSTCHOICE · choice 1"
msgid "森へ行ってみる"
msgstr "Go to the woods"

msgctxt "record 49 · FOREST_MEET · choice 2"
msgid "灯りの見える左へ"
msgstr "Take the left-hand path, towards the faint light that glows between the trees, though the butterfly went the other way and Saya is not sure"
PO
"$SCN" po-check "$DEMO" "$work/bad.po" > "$work/check.out" 2> "$work/check.err" && fail "po-check passed a syntax error"
grep -q "^$work/bad.po:13: error: end-of-line within string" "$work/check.err" ||
    fail "po-check: no file:line for the error: $(cat "$work/check.err")"
grep -q 'warning: \[record 5\] "このせりふはゲームにない" is not a text of the game' "$work/check.err" ||
    fail "po-check: the unknown entry is not listed"
grep -q '\[record 4\] .* is fuzzy' "$work/check.err" || fail "po-check: the fuzzy entry is not listed"
grep -q '\[record 6\] .* is not translated' "$work/check.err" || fail "po-check: an untranslated entry is not listed"
grep -q '\[record 2\] .* the rest is cut at the window.s bottom' "$work/check.err" ||
    fail "po-check: no overflow warning"
grep -q '\[record 49 · FOREST_MEET\]: the translated choices take more lines' "$work/check.err" ||
    fail "po-check: no warning for choices that overflow"
grep -q "FIRSTCHOICE\]: the translated choices" "$work/check.err" && fail "po-check: choices that fit are said not to"
grep -q "1 not in the game, 2 overflowing the text window" "$work/check.out" ||
    fail "po-check summary: $(cat "$work/check.out")"
"$SCN" po-check "$DEMO" "$EN" > "$work/check.out" 2> "$work/check.err" ||
    fail "po-check failed on en.po: $(cat "$work/check.err")"
grep -q " 0 untranslated, 0 fuzzy, 0 not in the game" "$work/check.out" ||
    fail "po-check on en.po: $(cat "$work/check.out")"
# The player names the error the same way and shows the translations around it; the fuzzy one as the original.
printf 'step until Snum 6\n' > "$work/five.run"
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
"$BIN" --headless --mute --game "$work/game" --run "$work/five.run" --translation "$work/bad.po" \
    --text-hook "$work/bad.jsonl" --text-hook-format plain 2> "$work/stderr" || fail "the run with bad.po failed"
grep -q "bad.po:13: error: end-of-line within string" "$work/stderr" ||
    fail "the player did not name the error: $(cat "$work/stderr")"
sed -n 1p "$work/bad.jsonl" | grep -q "^Early September. The cicadas go on" ||
    fail "the entry before the error was not used"
sed -n 3p "$work/bad.jsonl" | grep -qxF "「あ、いたいた！　ねえ、まだ帰らないの？」" || fail "a fuzzy entry was shown"

# A file in a legacy charset that holds the game's Japanese (EUC-JP) is converted; an explicitly named file
# that cannot be used stops the start.
printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=EUC-JP\\n"\n\nmsgctxt "record 2"\nmsgid "%s"\nmsgstr "%s"\n' \
    "$original" "九月、まだ蝉が鳴く。" | iconv -f UTF-8 -t EUC-JP > "$work/ja.po" || fail "iconv to EUC-JP failed"
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
"$BIN" --headless --mute --game "$work/game" --run "$work/short.run" --translation "$work/ja.po" \
    --text-hook "$work/ja.txt" --text-hook-format plain 2> "$work/stderr"
sed -n 1p "$work/ja.txt" | grep -qxF "九月、まだ蝉が鳴く。" || fail "EUC-JP was not converted: $(cat "$work/stderr")"
"$BIN" --headless --mute --game "$work/game" --run "$work/short.run" --translation "$work/missing.po" 2> "$work/stderr"
[ $? = 2 ] || fail "a missing --translation file did not stop the start"
grep -q "missing.po" "$work/stderr" || fail "a missing --translation file: no message"
grep -q "the game does not start" "$work/stderr" || fail "a missing --translation file: the message does not say the game stops"
grep -q "shows its original text" "$work/stderr" && fail "a missing --translation file: the message says the game plays on"

echo "$failures failed"
[ "$failures" = 0 ]
