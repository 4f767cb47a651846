#!/usr/bin/env bash
# The README's translation workflow with gettext's own tools: the template, msginit, a translation, po-check,
# a round in it; then the script changes (records inserted near the top, in a passage, a new passage, a
# repeated text, a record removed) and after po-extract and `msgmerge -U` no entry of an unchanged text is
# fuzzy or lost. A catalogue with the contexts of record numbers made before is read as before, po-check names
# its entries by line and migrates it. Needs MORVANE_BIN, MORVANE_SCN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
work=$(mktemp -d /tmp/morvane-po-flow.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# The entries of a PO file as "FLAGS<TAB>CONTEXT<TAB>MSGID<TAB>MSGSTR" lines (CONTEXT "-" when none), obsolete
# ones left out.
entries() {
    python3 - "$1" <<'PY'
import json, re, sys
out, cur, field = [], None, None
def close():
    global cur
    if cur and cur.get("msgid") is not None: out.append(cur)
    cur = None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.strip()
    if line.startswith("#~"): continue
    if line.startswith("#,"):
        close(); cur = {"flags": line[2:].strip()}; field = None; continue
    if not line or line.startswith("#"):
        field = None; continue
    m = re.match(r'^(msgctxt|msgid|msgstr)\s+(".*")$', line)
    if m:
        if m[1] == "msgctxt" or (m[1] == "msgid" and (cur is None or "msgid" in cur or "msgctxt" not in cur and "msgstr" in cur)):
            if not (m[1] == "msgid" and cur is not None and "msgid" not in cur): close()
        cur = cur or {}
        field = m[1]; cur[field] = json.loads(m[2]); continue
    if line.startswith('"') and field: cur[field] += json.loads(line)
close()
for e in out:
    if e["msgid"] == "": continue
    print("\t".join([e.get("flags", ""), e.get("msgctxt", "-"), e["msgid"], e.get("msgstr", "")]).replace("\n", "\\n"))
PY
}

fresh_game() {  # fresh_game DIR: a copy of the demo
    rm -rf "$1" && cp -r "$DEMO" "$1"
}

# 1-3 of the README: the template, a new catalogue from it, every entry translated ("[fr] " and the original),
# and po-check finds nothing left to do.
fresh_game "$work/game"
"$SCN" po-extract "$work/game" -o "$work/morvane.pot" || fail "po-extract failed"
mkdir -p "$work/game/translations"
msginit --no-translator --locale=fr_FR.UTF-8 -i "$work/morvane.pot" -o "$work/new.po" 2> "$work/msginit.err" ||
    fail "msginit did not take the template: $(cat "$work/msginit.err")"
msgen "$work/new.po" | msgfilter --keep-header -o "$work/game/translations/fr.po" sed -e '1s/^/[fr] /' ||
    fail "msgen and msgfilter failed"
fr=$work/game/translations/fr.po
"$SCN" po-check "$work/game" "$fr" > "$work/check.out" 2> "$work/check.err" || fail "po-check: $(cat "$work/check.err")"
grep -q "0 untranslated, 0 fuzzy, 0 not in the game" "$work/check.out" || fail "po-check: $(cat "$work/check.out")"
total=$(entries "$fr" | wc -l)
# 4: a few records played in it.
printf 'step until Snum 6\n' > "$work/five.run"
"$BIN" --headless --mute --game "$work/game" --run "$work/five.run" --translation "$fr" --text-hook "$work/fr.txt" \
    --text-hook-format plain 2> "$work/stderr" || fail "the round in French failed: $(cat "$work/stderr")"
[ "$(grep -c '^\[fr\] ' "$work/fr.txt")" -ge 4 ] || fail "the French round did not show the translation: $(cat "$work/fr.txt")"
cp "$fr" "$work/fr.before.po"
entries "$work/fr.before.po" > "$work/before.tsv"

# A change of the script: after line N of 3rd.scn (CRLF, CP932) insert the lines, or remove the lines N ... M.
change_script() {  # change_script GAME insert N TEXT... | change_script GAME remove N M
    python3 - "$@" <<'PY'
import sys
game, what = sys.argv[1], sys.argv[2]
path = game + "/3rd.scn"
lines = open(path, "rb").read().split(b"\r\n")
if what == "insert":
    at = int(sys.argv[3])
    lines[at:at] = [l.encode("cp932") for l in sys.argv[4:]]
else:
    del lines[int(sys.argv[3]) - 1:int(sys.argv[4])]
open(path, "wb").write(b"\r\n".join(lines))
PY
}
repeated=$(iconv -f CP932 -t UTF-8 "$DEMO/3rd.scn" | sed -n 12p | sed 's/^TEXT: //;s/\r$//')
# name|what|arguments|the texts the change adds (fuzzy or untranslated is right for them)|a text it removes
cases=(
    "top|insert|11|TEXT: An inserted line near the top.|*|An inserted line near the top.|"
    "passage|insert|55|TEXT: Inserted inside a passage.|*|Inserted inside a passage.|"
    "new passage|insert|24|TEXT: A new passage begins.|*: NEWPASSAGE|A new passage begins.|"
    "repeated text|insert|13|TEXT: $repeated|*|$repeated|"
    "removal|remove|20 21||幼なじみの紗夜が、息を切らして駆けてきた。肩までの髪が、夕方の風にふわりと揺れる。"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name what args line1 line2 added removed <<< "$c"
    [ "$what" = remove ] && { added=; removed=${c##*|}; }
    fresh_game "$work/changed"
    mkdir -p "$work/changed/translations" && cp "$work/fr.before.po" "$work/changed/translations/fr.po"
    if [ "$what" = insert ]; then
        change_script "$work/changed" insert "$args" "$line1" "$line2"
    else
        change_script "$work/changed" remove $args
    fi
    "$SCN" compile "$work/changed/3rd.scn" -o "$work/changed/3RD.SCN" 2> "$work/compile.err" ||
        { fail "$name: the changed script did not compile: $(cat "$work/compile.err")"; continue; }
    "$SCN" po-extract "$work/changed" -o "$work/changed.pot" || fail "$name: po-extract failed"
    msgmerge --quiet -U "$work/changed/translations/fr.po" "$work/changed.pot" || fail "$name: msgmerge failed"
    entries "$work/changed/translations/fr.po" > "$work/after.tsv"
    python3 - "$work/before.tsv" "$work/after.tsv" "$added" "$removed" "$name" <<'PY' || fail "$name: entries went fuzzy or were lost"
import sys
read = lambda f: [l.rstrip("\n").split("\t") for l in open(f, encoding="utf-8")]
before, after = read(sys.argv[1]), read(sys.argv[2])
added, removed, name = sys.argv[3], sys.argv[4], sys.argv[5]
now = {(c, m): (f, s) for f, c, m, s in after}
bad = []
for f, c, m, s in before:
    if m == removed: continue
    got = now.get((c, m))
    if got is None or "fuzzy" in got[0] or got[1] != s: bad.append((c, m, got))
for f, c, m, s in after:
    if ("fuzzy" in f or not s) and m != added: bad.append(("new fuzzy", c, m))
if bad:
    print(name, bad[:5]); sys.exit(1)
PY
done

# A catalogue made before, with the contexts of record numbers: the player reads it as before, po-check names
# its entries by their lines and migrates it, and after the migration an insertion leaves it whole.
fresh_game "$work/old"
cat > "$work/old.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: en\n"

msgctxt "record 2"
msgid "九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
msgstr "Early September."

#, fuzzy
msgctxt "record 3"
msgid "放課後の校舎は、遠い国の建物みたいに静かだった。僕は昇降口で、なんとなく空を見上げていた。"
msgstr "After school."

msgctxt "record 4"
msgid "「あ、いたいた！　ねえ、まだ帰らないの？」"
msgstr "\"Oh, there you are!\""

msgctxt "record 11 · FIRSTCHOICE · choice 1"
msgid "森へ行ってみる"
msgstr "Go to the woods"
PO
"$BIN" --headless --mute --game "$work/old" --run "$work/five.run" --translation "$work/old.po" \
    --text-hook "$work/old.txt" --text-hook-format plain 2> "$work/stderr" || fail "the old catalogue's round failed"
sed -n 1p "$work/old.txt" | grep -qx "Early September." || fail "the old catalogue was not read as before"
sed -n 3p "$work/old.txt" | grep -qx '"Oh, there you are!"' || fail "the old catalogue's third text: $(cat "$work/old.txt")"
"$SCN" po-check "$work/old" "$work/old.po" > "$work/check.out" 2> "$work/check.err"
grep -q "^$work/old.po:11: note: \[record 3\] .* is fuzzy" "$work/check.err" ||
    fail "po-check: the fuzzy entry not at its line: $(cat "$work/check.err")"
grep -q "4 entries have the record numbers .* --migrate" "$work/check.err" ||
    fail "po-check did not offer the migration: $(cat "$work/check.err")"
"$SCN" po-check "$work/old" "$work/old.po" --migrate > "$work/migrate.out" || fail "the migration failed"
grep -q "^msgctxt" "$work/old.po" && fail "the migration left contexts of record numbers: $(cat "$work/old.po")"
grep -q '^#, fuzzy$' "$work/old.po" || fail "the migration lost the fuzzy flag"
msgfmt --check -o /dev/null "$work/old.po" || fail "the migrated catalogue is not valid"
"$SCN" po-check "$work/old" "$work/old.po" > "$work/check.out" 2> "$work/check.err"
grep -q "record numbers" "$work/check.err" && fail "po-check still offers the migration: $(cat "$work/check.err")"
grep -q "3 translated, .* 1 fuzzy, 0 not in the game" "$work/check.out" || fail "after the migration: $(cat "$work/check.out")"
change_script "$work/old" insert 11 "TEXT: An inserted line near the top." "*"
"$SCN" compile "$work/old/3rd.scn" -o "$work/old/3RD.SCN" 2> /dev/null || fail "the changed script did not compile"
"$SCN" po-extract "$work/old" -o "$work/old.pot" && msgmerge --quiet -U "$work/old.po" "$work/old.pot" ||
    fail "msgmerge of the migrated catalogue failed"
[ "$(entries "$work/old.po" | grep -c "^	-	.*	.\+$")" = 3 ] ||
    fail "the migrated catalogue lost entries after an insertion: $(entries "$work/old.po" | grep -v '	$')"

echo "$failures failed"
[ "$failures" = 0 ]
