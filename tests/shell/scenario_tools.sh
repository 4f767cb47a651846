#!/usr/bin/env bash
# The scenario tools on small games built here: round trips, the worked example's dump, the flag file, and
# check finding each kind of fault. Needs MORVANE_SCN (the morvane-scn executable).
set -u
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
work=$(mktemp -d /tmp/morvane-scn-test.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# A text in UTF-8 here, in CP932 on disk, CR LF line ends.
script() { sed 's/$/\r/' | iconv -f UTF-8 -t CP932 > "$1"; }

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
# bmp FILE W H: a 24-bit picture, all grey.
bmp() {
    local file=$1 w=$2 h=$3 row=$((($2 * 3 + 3) / 4 * 4))
    {
        printf 'BM'; le32 $((54 + row * h)); le32 0; le32 54
        le32 40; le32 "$w"; le32 "$h"; le16 1; le16 24; le32 0; le32 $((row * h)); le32 2835; le32 2835; le32 0; le32 0
        head -c $((row * h)) /dev/zero | tr '\0' '\200'
    } > "$file"
}

# ---- compile -> decompile -> compile gives the same bytes ----
script "$work/story.scn" <<'END_OF_SCRIPT'
*: start
GRP: room01
MIDI: 2
TEXT:   朝になった。時計は7:30を指している。
*
CHR: girl01|40
WAVE: 1
Text: 「どこへ行こうか？」
*
SELECT1: 公園へ行く|park
SELECT2: 海へ行く|Sea
SELECT3: 家にいる|home
*: park
GCLS: 2
GRP: Park.quv
*
; not a keyword

TEXT: 公園に着いた。
FLAG: 12|on
*
GOTO: home
*: sea
TEXT: 海に着いた。
*: home
TEXT: 家に帰った。
CHRGCLS
TEXT:
*
END
END_OF_SCRIPT
"$SCN" compile "$work/story.scn" -o "$work/a.SCN" || fail "compile of the fixture"
"$SCN" decompile "$work/a.SCN" > "$work/back.scn" 2> "$work/decompile.err" || fail "decompile"
[ -s "$work/decompile.err" ] && fail "decompile warned on a compiled script: $(cat "$work/decompile.err")"
"$SCN" compile "$work/back.scn" -o "$work/b.SCN" || fail "compile of the decompiled script"
cmp -s "$work/a.SCN" "$work/b.SCN" || fail "compile -> decompile -> compile changed the bytes"

if [ -f "${MORVANE_SOURCE_DIR:-/nonexistent}/demo/3rd.scn" ]; then
    "$SCN" compile "$MORVANE_SOURCE_DIR/demo/3rd.scn" -o "$work/demo1.SCN" || fail "compile of the demo"
    "$SCN" decompile "$work/demo1.SCN" -o "$work/demo.scn" || fail "decompile of the demo"
    "$SCN" compile "$work/demo.scn" -o "$work/demo2.SCN" || fail "compile of the decompiled demo"
    cmp -s "$work/demo1.SCN" "$work/demo2.SCN" || fail "the demo does not round-trip"
fi
if [ -f "${MORVANE_GAME_DIR:-/nonexistent}/3RD.SCN" ]; then
    out=$("$SCN" check "$MORVANE_GAME_DIR" 2>&1) || fail "check on the demo failed: $out"
    # A clean check says so in one line: records, labels, choices and end markers reached.
    case $out in *$'\n'*) fail "check on the demo has findings: $out" ;; esac
    case $out in *"3rd.scn: "*" records, "*" labels, 3 choice records, 1 of 1 end marker reached") ;;
        *) fail "check on the demo: no summary line: $out" ;; esac
fi

# ---- the worked example of the compiled file dumps as it should ----
{
    printf '\x01\x00'; head -c 104 /dev/zero
    printf '\x00\x00\xff\xff\x02\x00Hi'; head -c 36 /dev/zero
    printf '\x01\x001\xff\xff'; head -c 6 /dev/zero
} > "$work/example.SCN"
[ "$(wc -c < "$work/example.SCN")" -eq 161 ] || fail "worked example is not 161 bytes"
expected='{"SceneMax":1}
{"index":1,"TextOn":-1,"Text":"Hi","Wave":"1","WaveOn":-1}'
[ "$("$SCN" dump "$work/example.SCN")" = "$expected" ] || fail "dump of the worked example: $("$SCN" dump "$work/example.SCN")"
printf 'TEXT: Hi\r\nWAVE: 1\r\n' > "$work/hi.scn"
[ "$("$SCN" dump --script "$work/hi.scn")" = '{"SceneMax":0}
{"index":0,"TextOn":-1,"Text":"Hi","Wave":"1","WaveOn":-1}' ] || fail "dump --script"

# ---- compile refuses what CP932 cannot hold, with file and line ----
printf 'TEXT: ok\n*\nTEXT: caf\xc3\xa9\n' > "$work/utf8.scn"
printf 'TEXT: ok\n*\nTEXT: \xfe\xfe\n' > "$work/bad.scn"
err=$("$SCN" compile "$work/bad.scn" -o "$work/bad.SCN" 2>&1); rc=$?
[ $rc -eq 1 ] || fail "compile of a script with bytes that are not CP932: exit $rc"
case $err in *"bad.scn:3: error:"*) ;; *) fail "compile error without FILE:LINE: $err" ;; esac
[ -e "$work/bad.SCN" ] && fail "compile wrote a file despite the error"
err=$("$SCN" compile "$work/utf8.scn" -o "$work/u.SCN" 2>&1)
case $err in *"UTF-8"*) ;; *) fail "compile did not warn about a UTF-8 script: $err" ;; esac

# ---- compile checks the script first: each fault at its line, nothing written on an error ----
printf '*\r\nTEXTT: hello\r\nTEXT: start\r\n*: A\r\nSELECT1: go left\r\nSELECT2: right|RIGHT\r\nSELECT3: back|NOWHERE\r\n*\r\nMIDI: 12\r\nFLAG: 300|ON\r\nGCLS: 7\r\n*: A\r\nGOTO: MISSING\r\n*: RIGHT\r\nTEXT: right\r\n*\r\nEND\r\n' > "$work/ten.scn"
err=$("$SCN" compile "$work/ten.scn" -o "$work/ten.SCN" 2>&1); rc=$?
[ $rc -eq 1 ] || fail "compile of a script with errors: exit $rc"
[ -e "$work/ten.SCN" ] && fail "compile wrote a script with errors"
for finding in ':2: warning: the key "TEXTT" is not one the script knows, so the line is skipped; did you mean TEXT?' ':5: error: SELECT1 "GO LEFT" has no "|"' \
    ':7: error: SELECT3 jumps to the label "NOWHERE"' ':9: warning: MIDI "12"' ':10: error: FLAG "300|ON"' \
    ':11: warning: GCLS "7"' ':12: warning: the label "A" is given again' ':13: error: GOTO jumps to the label "MISSING"'; do
    case $err in *"ten.scn$finding"*) ;; *) fail "compile missed [$finding]: $err" ;; esac
done
"$SCN" compile --force "$work/ten.scn" -o "$work/ten.SCN" 2>/dev/null; rc=$?
[ $rc -eq 1 ] && [ -s "$work/ten.SCN" ] || fail "compile --force: exit $rc, file $(ls "$work" | grep -c ten.SCN)"
# A comment or a line of prose is no key; only words that look like keys are reported.
printf '; a note\r\nThis is prose\r\nTEXT: x\r\n*\r\nEND\r\n' > "$work/prose.scn"
err=$("$SCN" compile "$work/prose.scn" -o "$work/prose.SCN" 2>&1) || fail "compile of a clean script with comments: $err"
[ -z "$err" ] || fail "compile warned on comments: $err"

# ---- UTF-8 scripts: converted, and what CP932 cannot hold is an error at its line ----
printf '*\nTEXT: 朝になった。\n*\nEND\n' > "$work/u8.scn"
printf '*\nTEXT: 朝になった。\n*\nEND\n' | iconv -f UTF-8 -t CP932 > "$work/sj.scn"
"$SCN" compile --input-encoding utf-8 "$work/u8.scn" -o "$work/u8.SCN" || fail "compile --input-encoding utf-8"
"$SCN" compile "$work/sj.scn" -o "$work/sj.SCN" || fail "compile of the CP932 twin"
cmp -s "$work/u8.SCN" "$work/sj.SCN" || fail "a UTF-8 script compiles to other bytes than its CP932 twin"
printf '*\nTEXT: ok\n*\nTEXT: smile 😀 here\nEND\n' > "$work/emoji.scn"
err=$("$SCN" compile --input-encoding utf-8 "$work/emoji.scn" -o "$work/emoji.SCN" 2>&1); rc=$?
[ $rc -eq 1 ] || fail "a character CP932 cannot hold: exit $rc"
case $err in *'emoji.scn:4: error: the character "😀" (U+1F600)'*) ;; *) fail "unencodable character not named: $err" ;; esac

# ---- dump and decompile refuse a file that is no compiled scenario, and write nothing ----
printf 'root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n' > "$work/passwd"
out=$("$SCN" dump "$work/passwd" 2>/dev/null); rc=$?
[ $rc -eq 1 ] && [ -z "$out" ] || fail "dump of a text file: exit $rc, $(printf %s "$out" | wc -c) bytes written"

# A compiled file whose count says 1001 records: what fits is dumped, and the error gives status 1.
{ printf '\xe9\x03'; head -c $((1003 * 52)) /dev/zero; } > "$work/big.SCN"
out=$("$SCN" dump "$work/big.SCN" 2>/dev/null); rc=$?
[ $rc -eq 1 ] && [ -n "$out" ] || fail "dump of 1001 records: exit $rc, $(printf %s "$out" | wc -c) bytes"

# ---- check on a folder with only the text script checks that script ----
onlytext=$work/onlytext
mkdir "$onlytext"
printf '*\r\nTEXT: a\r\nGOTO: nowhere\r\n*\r\nEND\r\n' > "$onlytext/3rd.scn"
out=$("$SCN" check "$onlytext" 2>&1); rc=$?
[ $rc -eq 1 ] || fail "check of a folder without a compiled file: exit $rc"
case $out in *"3RD.SCN: error: missing"*) ;; *) fail "check did not say the compiled file is missing: $out" ;; esac
case $out in *'3rd.scn:3: error: GOTO jumps to the label "NOWHERE"'*) ;; *) fail "check did not check the script: $out" ;; esac
case $out in *SceneMax*) fail "check read the text script as the compiled file: $out" ;; esac

# ---- decompile writes every keyword back, each block in one order, with the values as stored ----
printf 'end\ngoto: home\nflag: 12|on\nselect2: b|y\ntext: hello\nwave: 1\nmidi: 2\nchr: girl|40\nchrgcls\ngcls: 1\ncg: Face\ngrp: room01\n*: start\nselect1: a|x\n*\n' > "$work/every.scn"
# Its jumps go nowhere: compile says so, exits 1 and, forced, writes the file all the same.
"$SCN" compile --force "$work/every.scn" -o "$work/every.SCN" 2>/dev/null && fail "compile of every keyword: no error"
expected=$(printf 'GRP: ROOM01.quv\r\nCG: FACE.quv\r\nGCLS: 1\r\nCHRGCLS\r\nCHR: GIRL|40\r\nMIDI: 2\r\nWAVE: 1\r\nTEXT: hello\r\nSELECT2: B|Y\r\nFLAG: 12|ON\r\nGOTO: HOME\r\nEND\r\n*: START\r\nSELECT1: A|X\r\n*\r\n' | od -An -tx1)
[ "$("$SCN" decompile "$work/every.SCN" | od -An -tx1)" = "$expected" ] ||
    fail "decompile of every keyword: $("$SCN" decompile "$work/every.SCN")"

# ---- decompile warns about what a script cannot express ----
{
    printf '\x00\x00'; head -c 52 /dev/zero
    printf '\x03\x00abc'; head -c 48 /dev/zero   # record 0: a lower-case label on the last record
} > "$work/lower.SCN"
err=$("$SCN" decompile "$work/lower.SCN" 2>&1 >/dev/null)
case $err in *"lower.SCN:record 0: warning:"*) ;; *) fail "decompile did not warn: $err" ;; esac

# ---- flags ----
printf '\xff\xff\x00\x00\x05\x00\xff\xff\x00\x00' > "$work/q.sav"
[ "$("$SCN" flags "$work/q.sav" 2>/dev/null)" = "10 on
12 5 (neither on nor off: passes no test)
13 on" ] || fail "flags listing: $("$SCN" flags "$work/q.sav" 2>&1)"
"$SCN" flags "$work/q.sav" set 255 on || fail "flags set"
[ "$(wc -c < "$work/q.sav")" -eq 492 ] || fail "flags set did not write 492 bytes"
[ "$(tail -c 2 "$work/q.sav" | od -An -tx1 | tr -d ' ')" = ffff ] || fail "flag 255 not on"
"$SCN" flags "$work/q.sav" set 5 on 2>/dev/null; [ $? -eq 2 ] || fail "flag 5 accepted"
# Through a link: the file it names is written and the link stays; a dangling link gets its file.
mkdir "$work/saves"; cp "$work/q.sav" "$work/saves/real.sav"; ln -s saves/real.sav "$work/link.sav"
"$SCN" flags "$work/link.sav" set 11 on || fail "flags set through a link"
[ -L "$work/link.sav" ] || fail "flags set replaced the link"
"$SCN" flags "$work/saves/real.sav" | grep -qx "11 on" || fail "flags set did not reach the link's file"
ln -s saves/new.sav "$work/dangling.sav"
"$SCN" flags "$work/dangling.sav" set 12 on && [ -L "$work/dangling.sav" ] && [ -f "$work/saves/new.sav" ] ||
    fail "flags set through a dangling link"
# What is not a file is refused with exit 1 and left as it is; a FIFO does not hang the tool.
mkfifo "$work/fifo.sav"; ln -s /dev/null "$work/null.sav"
nodes=("$work/fifo.sav" "$work/null.sav")
mknod "$work/node.sav" c 1 3 2>/dev/null && nodes+=("$work/node.sav")
for node in "${nodes[@]}"; do
    for args in "" "set 10 on"; do
        # shellcheck disable=SC2086
        err=$(timeout 20 "$SCN" flags "$node" $args 2>&1 >/dev/null); code=$?
        [ "$code" -eq 1 ] || fail "flags $node $args exited $code, not 1: $err"
        case $err in *"is a FIFO, not a file"* | *"is a device, not a file"*) ;; *) fail "flags $node $args: $err" ;; esac
    done
done
[ -p "$work/fifo.sav" ] && [ "$(readlink "$work/null.sav")" = /dev/null ] || fail "flags set changed a FIFO or link"
[ ! -e "$work/node.sav" ] || [ -c "$work/node.sav" ] || fail "flags set replaced a device node by a file"
"$SCN" bogus 2>/dev/null; [ $? -eq 2 ] || fail "unknown command not exit 2"
"$SCN" compile "$work/story.scn" 2>/dev/null; [ $? -eq 2 ] || fail "compile without -o not exit 2"

# ---- check: a clean game, then each kind of fault ----
game=$work/game
mkdir "$game"
script "$game/3rd.scn" <<'END_OF_SCRIPT'
*
GRP: room
TEXT: はじまり
*: top
CHR: girl|10
WAVE: 1
*
SELECT1: 右|RIGHT
SELECT2: 左|LEFT
SELECT3: 戻る|TOP
*: right
MIDI: 3
FLAG: 12|ON
GOTO: END
*: left
WAVE: 2
FLAG: 12|ON|END
GOTO: END
*: end
*
END
END_OF_SCRIPT
bmp "$game/ROOM.quv" 4 4; bmp "$game/Girl.QUV" 2 3; bmp "$game/mgirl.quv" 2 3
touch "$game/bgm03.hmx" "$game/SPON.WAV" "$game/ga-n.wav"
"$SCN" compile "$game/3rd.scn" -o "$game/3RD.SCN" || fail "compile of the clean game"
# Without the opening's and the staff roll's fixed pictures and music, each is a warning.
out=$("$SCN" check "$game" 2>&1) || fail "check without the fixed assets failed"
grep -q 'warning: the title frame "title010.quv" is not in' <<<"$out" || fail "a missing title frame is not reported: $out"
grep -q 'warning: the ending music bgm08.hmx is not in' <<<"$out" || fail "missing ending music is not reported: $out"
for n in title01 title02 title03 title04 title05 title06 title07 title08 title09 title010 title011 title012 \
         title013 hoge hoge2 Mhoge2 moji mmoji docter mori school movie; do bmp "$game/$n.quv" 2 2; done
touch "$game/bgm01.hmx" "$game/bgm08.hmx" "$game/bgm09.hmx"
out=$("$SCN" check "$game" 2>&1) || fail "check on the clean game failed"
[ "$out" = "$game/3rd.scn: 8 records, 4 labels, 1 choice record, 1 of 1 end marker reached" ] ||
    fail "check on the clean game has findings, or no summary: $out"

broken=$work/broken
mkdir "$broken"
script "$broken/3rd.scn" <<'END_OF_SCRIPT'
*: first
GRP: room
GOTO: nowhere
*: twice
CHR: girl|x
MIDI: 11
WAVE: 3
GCLS: 7
FLAG: 12
*: twice
TEXT: both
SELECT1: a|twice
SELECT2: no bar
*: first2
FLAG: 300|ON
GOTO: first
*
GRP: missing
CHR: pair
MIDI: 4
WAVE: 1
END_OF_SCRIPT
bmp "$broken/room.quv" 4 4; bmp "$broken/pair.quv" 2 2; bmp "$broken/mpair.quv" 3 2
"$SCN" compile --force "$broken/3rd.scn" -o "$broken/3RD.SCN" 2>/dev/null && fail "compile of the broken game: no error"
printf 'GRP: other\n' > "$work/other.scn"; "$SCN" compile --force "$work/other.scn" -o "$broken/3RD.SCN" 2>/dev/null
out=$("$SCN" check "$broken" 2>&1); rc=$?
[ $rc -eq 1 ] || fail "check on the broken game: exit $rc"
expect() {  # expect LINE KIND TEXT: one finding on that line of 3rd.scn
    case $out in *"3rd.scn$1: $2: "*"$3"*) ;; *) fail "check missed [$1 $2 $3]" ;; esac
}
expect :3 error 'label "NOWHERE"'                       # a jump to no label
expect :16 error 'only record 0 carries'               # a jump to the label of record 0
expect :10 warning '"TWICE" is given again'            # duplicate label
expect :18 error '"MISSING.quv" is not in'             # picture missing
expect :5 error '"GIRL.quv" is not in'                 # sprite missing
expect :19 error 'differ in size'                      # sprite pair of two sizes
expect :5 warning 'the x after'                        # sprite x not a number
expect :6 warning 'MIDI "11" plays nothing'
expect :20 error 'bgm04.hmx'                           # music missing
expect :7 warning 'WAVE "3" plays nothing'
expect :21 error 'spon.wav'                            # wave missing
expect :8 warning 'GCLS "7" does nothing'
expect :9 error 'FLAG "12" is ignored'
expect :15 error 'FLAG "300|ON" is ignored'
expect :13 error 'SELECT2 "NO BAR" has no "|"'
expect :11 error 'SELECT3 is missing'
expect :11 warning 'both text and choices'
expect "" error 'no record with END'
# A jump to no label is not made: record 2 is played after record 1, and record 3's choice to TWICE stays.
expect :15 warning 'records 4 ... 5 are reached by no path'
case $out in *"3rd.scn:3: warning: the story can step on past"*) fail "a jump to no label taken as the end" ;; esac
case $out in *"3RD.SCN: warning: "*"differs from the script"*) ;; *) fail "check missed the stale 3RD.SCN" ;; esac
case $out in *"3rd.scn:2: error: the picture \"ROOM.quv\""*) fail "ROOM.quv should match room.quv" ;; esac

# After a jump to no label the story goes on with the next record, here past the last one.
runoff=$work/runoff
mkdir "$runoff"
printf '*\nTEXT: one\n*\nGOTO: gone\nTEXT: two\n' | script "$runoff/3rd.scn"
"$SCN" compile --force "$runoff/3rd.scn" -o "$runoff/3RD.SCN" 2>/dev/null && fail "compile of the game that runs off: no error"
out=$("$SCN" check "$runoff" 2>&1)
expect :4 error 'label "GONE"'
expect :4 warning 'step on past its last record'

# More than 1000 records.
big=$work/big
mkdir "$big"
for i in $(seq 0 1001); do printf 'TEXT: x\n*\n'; done > "$big/3rd.scn"
printf 'END\n' >> "$big/3rd.scn"
"$SCN" compile "$big/3rd.scn" -o "$big/3RD.SCN" 2>/dev/null; [ $? -eq 1 ] || fail "compile of 1002 blocks not refused"
out=$("$SCN" check "$big" 2>&1)
case $out in *"more than 1000 records"*) ;; *) fail "check missed more than 1000 records: $out" ;; esac
"$SCN" check "$work/none" 2>/dev/null; [ $? -eq 2 ] || fail "check on a missing folder not exit 2"

# ---- faults the player meets in silence: each named at its line by compile, check and endings ----
faults=$work/faults
mkdir "$faults"
printf '*\nTEXT: はじまり\n*: TOP\nSELECT1: 猫をなでる|\nSELECT2: 帰る|HOME\nSELECT3: 森へ|FORSET\n*: HOME\nCHR: neko\nTEXT: one\nTEXT: two\n*: FOREST\nCHR: neko|9999\nGOTO: HOEM\n*\nEND\n' |
    script "$faults/3rd.scn"
bmp "$faults/NEKO.quv" 40 40; bmp "$faults/mNEKO.quv" 40 40
err=$("$SCN" compile "$faults/3rd.scn" -o "$faults/3RD.SCN" 2>&1) && fail "compile of the faults: no error"
"$SCN" compile --force "$faults/3rd.scn" -o "$faults/3RD.SCN" 2>/dev/null
out=$("$SCN" check "$faults" 2>&1)
for finding in ':4: error: SELECT1 names no label after "|"' ':6: error: SELECT3 jumps to the label "FORSET"' \
    ':8: warning: CHR "NEKO" gives no x, so the sprite is drawn at x 0' ':10: warning: a second TEXT line in this block (the first is line 9)' \
    ':12: warning: CHR "NEKO|9999": x 9999 puts the sprite' ':13: error: GOTO jumps to the label "HOEM"'; do
    case $err in *"3rd.scn$finding"*) ;; *) fail "compile missed [$finding]: $err" ;; esac
    case $out in *"3rd.scn$finding"*) ;; *) fail "check missed [$finding]: $out" ;; esac
done
# A label one typo away is named as a key is; check knows the sprite's width from its picture.
for finding in 'did you mean FOREST?' 'did you mean HOME?' '(40 wide) wholly outside the view'; do
    case $out in *"$finding"*) ;; *) fail "check missed [$finding]: $out" ;; esac
done
out=$("$SCN" endings "$faults")
case $out in *'record 2 (passage TOP, line 4): choice 1 "猫をなでる" names no label after "|"'*) ;; *) fail "endings missed the choice without a label: $out" ;; esac
case $out in *' 1 choice, '*) ;; *) fail "endings: not \"1 choice\": $out" ;; esac
"$SCN" endings "$faults" --json | python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["choices_without_label"] == [{"record": 2, "label": "TOP", "line": 4, "choice": 1}], r' ||
    fail "endings --json: no choice without a label"

# ---- the smallest compiled scenario the player loads, FF FF, is one for every tool ----
tiny=$work/tiny
mkdir "$tiny"
printf '\xff\xff' > "$tiny/3RD.SCN"
[ "$("$SCN" dump "$tiny/3RD.SCN" 2>/dev/null)" = '{"SceneMax":-1}' ] || fail "dump of FF FF: $("$SCN" dump "$tiny/3RD.SCN" 2>&1)"
"$SCN" decompile "$tiny/3RD.SCN" > /dev/null 2>&1 || fail "decompile of FF FF refused"
out=$("$SCN" check "$tiny" 2>&1)
case $out in *"3RD.SCN: error: missing"* | *"3rd.scn"*"not CP932"*) fail "check took FF FF for a text script: $out" ;; esac
case $out in *"3RD.SCN: error: no record with END"*) ;; *) fail "check did not check FF FF as the compiled file: $out" ;; esac

# ---- a UTF-8 folder: read as the player reads it, said once, no false errors ----
u8game=$work/u8game
mkdir "$u8game"
printf '*\r\nTEXT: 朝になった。\r\n*: NEXT\r\nSELECT1: 右へ|A\r\nSELECT2: 左へ|A\r\nSELECT3: 戻る|NEXT\r\n*: A\r\nTEXT: 終わり\r\n*\r\nEND\r\n' > "$u8game/3rd.scn"
"$SCN" compile "$u8game/3rd.scn" -o "$u8game/3RD.SCN" 2>/dev/null || fail "compile of the UTF-8 game"
out=$("$SCN" check "$u8game" 2>&1)
case $out in *"error"*) fail "check of the UTF-8 game has errors: $out" ;; esac
case $out in *differs*) fail "check read the UTF-8 script other than compile did: $out" ;; esac
[ "$(grep -c 'read as UTF-8' <<<"$out")" = 1 ] || fail "check did not say once that the script is read as UTF-8: $out"
"$SCN" po-extract "$u8game" 2>/dev/null | grep -q 'msgid "朝になった。"' || fail "po-extract of the UTF-8 game"
"$SCN" dump --script "$u8game/3rd.scn" 2>/dev/null | grep -q '"Text":"終わり"' || fail "dump --script of the UTF-8 script"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all scenario tool checks passed"
