#!/usr/bin/env bash
# Hostile catalogues in a game folder, picked by the locale as a downloaded game's would be: each is refused
# in one line or read within bounds, and the demo plays in its original text, under a 1 GB address space.
# An MO file whose entries all point at one long string; a PO file of 60 000 syntax errors; a PO file of a
# million entries; PO files whose comments are megabytes of source references or millions of lines. The
# files are made here. Needs MORVANE_BIN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
work=$(mktemp -d /tmp/morvane-hostile.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
original="九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
english="Early September, in English."

# play FILE RUN: the demo with FILE as its translations/en.* under LANG=en_GB; the hook's lines in
# $work/hook.txt, standard error in $work/stderr, the exit status returned. 1 GB of address space, 60 s.
play() {
    rm -rf "$work/game" "$work/hook.txt" && cp -r "$DEMO" "$work/game" && rm -f "$work/game/translations/"*
    mkdir -p "$work/game/translations" && cp "$1" "$work/game/translations/en.${1##*.}"
    (limit_address_space && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_GB.UTF-8 timeout 60 "$BIN" --headless \
        --mute --game "$work/game" --run "$2" --text-hook "$work/hook.txt" --text-hook-format plain \
        > /dev/null 2> "$work/stderr")
}
# AddressSanitizer reserves terabytes of address space for its shadow, so a sanitized build runs without the
# limit: there the test is of memory safety, and the bounds are measured by the plain build.
limit_address_space() {
    case "${ASAN_OPTIONS:-}" in *detect_leaks*) return 0 ;; esac
    ulimit -v 1048576
}
printf 'step until Snum 3\n' > "$work/short.run"

python3 - "$work" "$original" "$english" <<'PY' || fail "the hostile files could not be made"
import struct, sys
work, original, english = sys.argv[1], sys.argv[2], sys.argv[3]
head = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: en\\n"\n\n'
# 50 000 messages whose translations are all the same 7.5 MB string: 8.4 MB on disk, 375 GB copied out.
n, shared = 50000, b"x" * (15 << 19)
ids = [b"m%05d" % i for i in range(n)]
tables = 28 + 16 * n
strings = b"\0".join(ids) + b"\0"
shared_at = tables + len(strings)
offsets, at = [], tables
for i in ids:
    offsets.append((len(i), at))
    at += len(i) + 1
mo = struct.pack("<7I", 0x950412DE, 0, n, 28, 28 + 8 * n, 0, 0)
mo += b"".join(struct.pack("<2I", *o) for o in offsets) + struct.pack("<2I", len(shared), shared_at) * n
open(work + "/overlap.mo", "wb").write(mo + strings + shared)
# 60 000 strings that end at their line: each a syntax error or two.
open(work + "/errors.po", "w").write(head + 'msgid "a\n' * 60000)
# A million short entries, 33 MB.
with open(work + "/million.po", "w") as f:
    f.write(head + "".join('msgid "t%d"\nmsgstr "x%d"\n\n' % (i, i) for i in range(1000000)))
entry = 'msgctxt "record 2"\nmsgid "%s"\nmsgstr "%s"\n' % (original, english)
# 200 000 source references of one entry (2 MB), and 4 million comment lines (20 MB), before a good entry.
open(work + "/references.po", "w").write(head + "#: " + " ".join("a%d" % i for i in range(200000)) + "\n" + entry)
open(work + "/comments.po", "w").write(head + "#. x\n" * 4000000 + entry)
PY

# The MO file: one line says why, and a whole round plays in the original text.
play "$work/overlap.mo" "$SRC/tests/scripts/full_round.run" || fail "overlap.mo: exit $?: $(tail -3 "$work/stderr")"
[ "$(wc -l < "$work/stderr")" = 1 ] && grep -q "en.mo: damaged: its messages share their bytes.*original text" \
    "$work/stderr" || fail "overlap.mo: not one clear line: $(head -c 600 "$work/stderr")"
sed -n 1p "$work/hook.txt" | grep -qxF "$original" || fail "overlap.mo: the first text is not the original"
grep -qxF "企　画" "$work/hook.txt" || fail "overlap.mo: the round did not reach the staff roll"

# Syntax errors: the first 20, then one line counting the rest; the game plays.
play "$work/errors.po" "$work/short.run" || fail "errors.po: exit $?: $(tail -3 "$work/stderr")"
[ "$(grep -c "en.po:[0-9]*: error: " "$work/stderr")" = 20 ] || fail "errors.po: not 20 errors: $(wc -l < "$work/stderr")"
[ "$(wc -l < "$work/stderr")" = 21 ] && tail -1 "$work/stderr" | grep -q "en.po: [0-9]* more problems not told" ||
    fail "errors.po: no count of the rest: $(tail -2 "$work/stderr")"
sed -n 1p "$work/hook.txt" | grep -qxF "$original" || fail "errors.po: the first text is not the original"

# A million entries: refused in one line before they are parsed.
play "$work/million.po" "$work/short.run" || fail "million.po: exit $?: $(tail -3 "$work/stderr")"
[ "$(wc -l < "$work/stderr")" = 1 ] && grep -q "1000001 msgid keywords; a translation may have at most 100000" \
    "$work/stderr" || fail "million.po: not one clear line: $(head -c 600 "$work/stderr")"
sed -n 1p "$work/hook.txt" | grep -qxF "$original" || fail "million.po: the first text is not the original"

# Comments cost nothing: the entry after them is shown, in moments.
for f in references comments; do
    SECONDS=0
    play "$work/$f.po" "$work/short.run" || fail "$f.po: exit $?: $(tail -3 "$work/stderr")"
    ((SECONDS < 20)) || fail "$f.po: took $SECONDS s"
    [ -s "$work/stderr" ] && fail "$f.po: said something: $(head -c 600 "$work/stderr")"
    sed -n 1p "$work/hook.txt" | grep -qxF "$english" || fail "$f.po: the entry after the comments is not shown"
done

echo "$failures failed"
[ "$failures" = 0 ]
