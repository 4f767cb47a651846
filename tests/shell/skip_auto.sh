#!/usr/bin/env bash
# Skip and auto-forward through the headless runner, with the read state kept in the test's own data folder:
# a first play reads nothing before, so skip stops at the first text; after it, a replay with Ctrl held passes
# every text read (each still sent once to the text hook, no sound effect started, the music changed) and
# stops at choices and at the first text not read, at well under a second of game time per 100 records;
# Ctrl with another key never skips; Tab switches skip on and off; skip = all passes unread text; auto-forward
# waits the set delay, stops at choices and at a click. A kill -9 while the read state is written leaves the
# old file or the new one, never a mix.
set -uo pipefail
bin=${MORVANE_BIN:?} game=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
run() { "$bin" --headless --mute --game "$game" "$@"; }
read_state() { ls "${XDG_DATA_HOME:?}"/morvane/*/read.state 2>/dev/null | head -1; }
# Fields of the state lines on standard input, one line each: fields NAME...
fields() { python3 -c 'import sys, json
for line in sys.stdin:
    if line.startswith("{"): d = json.loads(line); print(" ".join(str(d[k]) for k in sys.argv[1:]))' "$@"; }

# ---- Nothing read yet: skip steps over the wipe and stops at the first text, typed as always ----
out=$(run --run - <<'EOF_RUN' 2>&1
step until TitlePhase 3
click
until TitlePhase 0
until idle
keydown ctrl
key ctrl+c
wait 400
expect skip false
keyup ctrl
keydown ctrl
wait 100
expect skip false
wait 300
expect skip false
expect Snum 3
keyup ctrl
EOF_RUN
) || fail "first play: $out"
[ -z "$(read_state)" ] || grep -q . "$(read_state)" || fail "an empty read state file"

# ---- A first play to the end, through choices 1, 2, 2: the read state is written at exit ----
out=$(run --run - <<'EOF_RUN' 2>&1
flag 20 off
step until TitlePhase 3
click
step until ChoiceWait -1
choose 1
step until ChoiceWait -1
choose 2
step until ChoiceWait -1
choose 2
step until EndingPhase 1
expect read 30..200
EOF_RUN
) || fail "play to the end: $out"
state=$(read_state)
[ -f "$state" ] || fail "no read state in $XDG_DATA_HOME after a play"
[ "$(head -1 "$state")" = "morvane read state 1" ] || fail "the read state has no header: $(head -2 "$state")"
grep -qx "folder $game" "$state" || fail "the read state does not name its game folder"
known=$(grep -c '^[0-9a-f]\{16\}$' "$state")

# ---- The replay, Ctrl held: to each choice, then past the third to the first text not read ----
run --text-hook "$work/hook.jsonl" --run - >"$work/replay.out" 2>&1 <<'EOF_RUN' || fail "replay: $(cat "$work/replay.out")"
flag 20 off
step until TitlePhase 3
click
until TitlePhase 0
until idle
media
keydown ctrl
state
until skip true 1000
expect indicator SKIP
until ChoiceWait -1 5000
expect skip false
expect indicator ""
state
expect-sent play 2
expect-not-sent play SPON from 1 to 500
keyup ctrl
choose 1
keydown ctrl
state
until ChoiceWait -1 5000
state
keyup ctrl
choose 2
keydown ctrl
state
until ChoiceWait -1 5000
state
keyup ctrl
choose 3
keydown ctrl
state
wait 300
expect skip false
expect CharPos 1..500
state
keyup ctrl
EOF_RUN
# The game time skip took (from each press, less the 200 ms Ctrl is held alone first) and the texts it passed.
python3 - "$work/replay.out" "$work/hook.jsonl" >"$work/rate.txt" <<'EOF_PY' || fail "the replay's figures: $(cat "$work/rate.txt")"
import json, sys
times = [json.loads(l)["time"] for l in open(sys.argv[1]) if l.startswith("{")]
spent = sum(stop - start - 200 for start, stop in zip(times[0::2], times[1::2]))
texts = [json.loads(l) for l in open(sys.argv[2])]
texts = [t for t in texts if t["kind"] == "text"]
records = [t["record"] for t in texts]
assert len(records) == len(set(records)), f"a text sent twice to the text hook: {records}"
passed = len(texts) - 1  # the last one is the text not read before, where skip stopped
assert passed >= 20, f"only {passed} texts passed"
print(f"{passed} read texts skipped in {spent} ms of game time: {spent * 100 / passed:.0f} ms per 100 texts")
assert spent * 100 / passed < 1000, "skip took a second or more per 100 read texts"
EOF_PY
cat "$work/rate.txt"

# ---- Tab on and off; skip = all passes the text not read; a click ends Tab's skip ----
out=$(run --skip all --run - <<'EOF_RUN' 2>&1
flag 20 off
step until TitlePhase 3
click
until TitlePhase 0
until idle
key tab
expect skip true
key tab
expect skip false
expect Snum 1
key tab
until ChoiceWait -1 5000
expect skip false
choose 2
key tab
until ChoiceWait -1 5000
expect skip false
choose 1
key tab
wait 20
expect skip true
click
expect skip false
EOF_RUN
) || fail "Tab and skip = all: $out"

# ---- Auto-forward: 1000 ms plus 10 ms a character; stops at choices, and at a click ----
out=$(run --auto-delay 1000+10 --run - <<'EOF_RUN' 2>&1
flag 20 off
step until TitlePhase 3
click
until TitlePhase 0
until idle
key a
expect auto true
expect indicator AUTO
until CharPos -1 20000
state
until CharPos 1..9999 20000
state
until ChoiceWait -1 60000
expect auto false
expect indicator ""
choose 1
key a
until CharPos -1 20000
click
expect auto false
wait 5000
expect CharPos -1
EOF_RUN
) || fail "auto-forward: $out"
# The line complete, then the next one typed: the length of the first decides the wait between.
waits=$(fields time typed <<<"$out")
t1=$(sed -n 1p <<<"$waits" | cut -d' ' -f1) t2=$(sed -n 2p <<<"$waits" | cut -d' ' -f1)
chars=$(sed -n 1p <<<"$waits" | cut -d' ' -f2- | python3 -c 'import sys; print(len(sys.stdin.read().rstrip("\n")))')
delay=$((t2 - t1)) want=$((1000 + 10 * chars))
[ "$delay" -ge $((want - 5)) ] && [ "$delay" -le $((want + 20)) ] ||
    fail "auto-forward went on after $delay ms, not $want (1000 + 10 x $chars characters)"

# ---- kill -9 while the read state is written: the old file or the new one, whole ----
python3 - "$state" <<'EOF_PY'
import sys, random
random.seed(7)
lines = open(sys.argv[1]).read().splitlines()
keys = {f"{random.getrandbits(64):016x}" for _ in range(300000)}
open(sys.argv[1], "w").write("\n".join(lines[:2] + sorted(keys | set(lines[2:]))) + "\n")
EOF_PY
cp "$state" "$work/old.state"
printf 'flag 20 on\nstep until TitlePhase 3\nclick\nstep until Snum 16\nmenu exit\n' >"$work/exit.run"
# The kills are spread over one and a half times what a whole run takes here (a sanitized build takes many
# times longer), so that some come after the write.
cp "$work/old.state" "$state"
start=$(date +%s.%N)
"$bin" --headless --mute --game "$game" --run "$work/exit.run" >/dev/null 2>&1
span=$(echo "$(date +%s.%N) - $start" | bc -l)
torn=0 old=0 new=0
for delay in $(seq 0 30 | while read -r i; do echo "$span * $i / 20" | bc -l; done); do
    cp "$work/old.state" "$state"
    "$bin" --headless --mute --game "$game" --run "$work/exit.run" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s "$state" "$work/old.state"; then old=$((old + 1))
    elif python3 - "$state" "$work/old.state" <<'EOF_PY'
import sys
now, before = open(sys.argv[1]).read(), open(sys.argv[2]).read()
keys = lambda text: set(text.splitlines()[2:])
sys.exit(0 if now.endswith("\n") and now.startswith("morvane read state 1\n") and keys(now) > keys(before) else 1)
EOF_PY
    then new=$((new + 1))
    else torn=$((torn + 1)); cp "$state" "$work/torn.state"
    fi
done
[ "$torn" = 0 ] || fail "a kill -9 left a torn read state ($torn times)"
[ "$new" -gt 0 ] || fail "no run got as far as writing the read state"
echo "kill -9 at 31 moments: old file $old times, new file $new times, torn $torn"
[ "$failures" = 0 ] && echo "skip_auto: passed"
exit "$failures"
