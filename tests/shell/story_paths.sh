#!/usr/bin/env bash
# morvane-scn endings and graph against the player: every ending it lists is played through the headless
# runner by the choices it names and must come to the END it names; on the demo and on a small game made
# here that needs a second round for one ending, holds a loop with no way out and a record no path reaches.
# Needs MORVANE_BIN, MORVANE_SCN and MORVANE_GAME_DIR (the built demo game).
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
SCN=${MORVANE_SCN:?set MORVANE_SCN to the morvane-scn executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
work=$(mktemp -d /tmp/morvane-story.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# play_endings NAME DIR: endings --json, then one runner script per ending, played on a copy of the folder.
play_endings() {
    local name=$1 dir=$2
    "$SCN" endings "$dir" --json > "$work/$name.json" || fail "$name: endings failed"
    python3 - "$work/$name.json" "$work/$name" <<'PY' || fail "$name: could not write the runner scripts"
import json, sys
report = json.load(open(sys.argv[1]))
for k, e in enumerate(report["endings"]):
    lines = ["step until TitlePhase 3", "click"]
    for m in e["path"]:
        if "choose" in m:
            lines += ["step until ChoiceWait -1", "expect Snum %d" % m["record"], "choose %d" % m["choose"]]
        else:  # an ending on the way: the staff roll, then the next round
            lines += ["step until FadeMode 5", "step until EndingPhase 1", "step until TitlePhase 3", "click"]
    lines += ["step until FadeMode 5", "expect Snum %d" % e["snum_after"]]
    open("%s.%d.run" % (sys.argv[2], k), "w").write("\n".join(lines) + "\n")
PY
    local n=0
    for run in "$work/$name".*.run; do
        [ -e "$run" ] || continue
        rm -rf "$work/copy"; cp -r "$dir" "$work/copy"; rm -f "$work/copy/QUVSAVE0.SAV"
        "$BIN" --headless --mute --game "$work/copy" --run "$run" > "$work/run.out" 2>&1 ||
            fail "$name: the player did not come to the ending of $(basename "$run"): $(tail -3 "$work/run.out") [$(cat "$run" | tr '\n' ';')]"
        n=$((n + 1))
    done
    echo "$n"
}

# ---- the demo ----
n=$(play_endings demo "$DEMO")
[ "$n" -ge 1 ] || fail "the demo has no ending: $(cat "$work/demo.json")"

# ---- a game with an ending only the second round reaches ----
game=$work/game
mkdir "$game"
printf '%s\r\n' \
    '*' \
    'FLAG: 30|ON|SECRET' 'TEXT: hello' '*: LOOP' \
    'SELECT1: left|LEFT' 'SELECT2: right|RIGHT' 'SELECT3: stuck|STUCK' '*: LEFT' \
    'FLAG: 30|ON' 'TEXT: left' '*' \
    'END' '*: RIGHT' \
    'TEXT: right' '*' \
    'END' '*: SECRET' \
    'TEXT: secret' '*' \
    'END' '*' \
    'TEXT: never' '*: STUCK' \
    'TEXT: round and round' '*' \
    'GOTO: STUCK' '*' > "$game/3rd.scn"
"$SCN" compile "$game/3rd.scn" -o "$game/3RD.SCN" 2>"$work/compile.err" || fail "compile of the game: $(cat "$work/compile.err")"
out=$("$SCN" endings "$game" --fresh) || fail "endings on the game: $out"
# Choices are upper-cased as the script stores them.
# Records are named with their passage and their line in the script beside the compiled file.
for want in 'ending at record 4 (passage LEFT, line 12): 1 choice, 4 clicks' \
    'ending at record 6 (passage RIGHT, line 16): 1 choice, ' 'ending at record 8 (passage SECRET, line 20): 1 choice, ' \
    'record 2 (passage LOOP, line 5) choice 1 "LEFT", [ending at record 4, next round]' \
    'unreachable: record 9 (passage SECRET, line 22)' 'no ending can be reached from records 10 11 (a loop with no way out)'; do
    case $out in *"$want"*) ;; *) fail "endings missed [$want]: $out" ;; esac
done
n=$(play_endings game "$game")
[ "$n" = 3 ] || fail "the game's endings played: $n, not 3"
# A flag file with flag 30 on opens the secret at once: no choice before the ending at record 8.
python3 -c 'import sys; b = bytearray(492); b[40:42] = b"\xff\xff"; sys.stdout.buffer.write(bytes(b))' > "$game/QUVSAVE0.SAV"
out=$("$SCN" endings "$game")
case $out in *'ending at record 8 (passage SECRET, line 20): 0 choices'*) ;; *) fail "endings ignored the flag file: $out" ;; esac
case $("$SCN" endings "$game" --fresh) in *'ending at record 8 (passage SECRET, line 20): 1 choice,'*) ;; *) fail "--fresh read the flag file" ;; esac

# ---- graph ----
"$SCN" graph "$game" -o "$work/game.dot" || fail "graph"
dot=$(cat "$work/game.dot")
for want in 'r2 -> r5 [label="2: RIGHT"' 'r2 -> r10 [label="3: STUCK"' 'r1 -> r7 [label="flag 30 on"' \
    'r10 -> r10 [label="goto"' 'r3 -> end4' 'end4 -> staffroll' 'staffroll -> r0' 'subgraph cluster_unreachable' \
    'r9 [label="after END\nrecords 9\nnever", color=grey'; do
    case $dot in *"$want"*) ;; *) fail "graph missed [$want]: $dot" ;; esac
done
if command -v dot >/dev/null; then
    "$SCN" graph "$DEMO" -o "$work/demo.svg" || fail "graph to SVG"
    grep -q '<svg' "$work/demo.svg" || fail "graph -o FILE.svg wrote no SVG"
fi

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all story path checks passed"
