#!/usr/bin/env bash
# Times morvane-scn endings on a generated scenario of 1000 records and 40 flags: 40 chapters, each with a
# choice that sets or clears its own flag, a test two chapters later of the flag set before, an early ending
# every fifth chapter, and a finale whose three endings hang on flags of the first chapters (which therefore
# matter all the way). Usage: bench/endings.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
scn=$build/morvane-scn
work=$(mktemp -d /tmp/morvane-bench-endings.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
python3 - "$work/game/3rd.scn" <<'PY'
import sys
lines = ["*"]
def block(*keys):
    lines.extend(keys)
    lines.append("*")
def label(name):  # a jump to it lands on the block that follows
    lines.append("*: " + name)
chapters = 40
filler = 9
block("TEXT: the story begins")
for i in range(chapters):
    f = 10 + i
    block("TEXT: chapter %d" % i)
    block("SELECT1: yes|C%dA" % i, "SELECT2: no|C%dB" % i, "SELECT3: later|C%dC" % i)
    label("C%dA" % i)
    block("FLAG: %d|ON" % f, "TEXT: yes", "GOTO: C%dJ" % i)
    label("C%dB" % i)
    block("FLAG: %d|OFF" % f, "TEXT: no", "GOTO: C%dJ" % i)
    label("C%dC" % i)
    # "later" clears the flag too: a choice that left it as the rounds before had set it would keep all 40
    # flags alive from the start of every round, and 2^40 states are more than any search visits.
    if i % 5 == 4:
        block("FLAG: %d|OFF" % f, "TEXT: the end comes early")
        block("END")
    else:
        block("FLAG: %d|OFF" % f, "TEXT: later", "GOTO: C%dJ" % i)
    label("C%dJ" % i)
    # A jump plays the record it lands on without its FLAG command: the test comes one record later.
    block("TEXT: chapter %d goes on" % i)
    block("FLAG: %d|ON|C%dX" % (f - 2 if i >= 2 else f, i))
    for k in range(filler):
        block("TEXT: chapter %d, line %d" % (i, k))
    block("GOTO: C%dN" % i)
    label("C%dX" % i)
    block("TEXT: you remembered")
    label("C%dN" % i)
block("FLAG: 10|11|GOOD")
block("FLAG: 12|ON|FAIR")
block("TEXT: the plain ending")
block("END")
label("GOOD")
block("TEXT: the good ending")
block("END")
label("FAIR")
block("TEXT: the fair ending")
block("END")
open(sys.argv[1], "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
"$scn" compile "$work/game/3rd.scn" -o "$work/game/3RD.SCN" 2>"$work/compile.err" || { cat "$work/compile.err"; exit 1; }
[ -s "$work/compile.err" ] && { echo "the generated scenario has faults:"; head "$work/compile.err"; exit 1; }
records=$("$scn" dump "$work/game/3RD.SCN" | sed -n 1p)  # sed reads to the end: head would leave dump a broken pipe
echo "scenario: $records"
for run in 1 2 3; do
    start=$(date +%s%N)
    "$scn" endings "$work/game" --fresh > "$work/out.txt"
    end=$(date +%s%N)
    echo "run $run: $(( (end - start) / 1000000 )) ms wall (the whole process); $(head -1 "$work/out.txt")"
done
sed -n '2,$p' "$work/out.txt" | cut -c1-200 | head -20
