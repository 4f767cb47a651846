#!/usr/bin/env bash
# Speech against a real speech-dispatcher that the test starts with a configuration of its own (its socket
# and XDG_RUNTIME_DIR here, no autospawn, the test's own output module: tests/shell/speechd_module.py,
# which logs what the daemon asked it to say and renders it through espeak-ng): every line of a round once,
# whole and in order, choices with their numbers, the about box and the notice, the interruption, V, the
# language and the voice settings, auto-forward waiting for the line to be spoken; then the absent daemon, a
# daemon that dies mid-game and comes back, and --speak-command. The rendered first line is measured with sox.
# Needs MORVANE_BIN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
for tool in speech-dispatcher espeak-ng sox; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d /tmp/morvane-speech.XXXXXX)
daemon=
cleanup() {
    [ -z "$daemon" ] || kill "$daemon" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export SPEECHD_ADDRESS="unix_socket:$work/run/speechd.sock" SPEECHD_CMD=/bin/false XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/conf/modules" "$work/run" "$work/log" "$work/wav"
chmod 700 "$work/run"
cat > "$work/conf/speechd.conf" <<CONF
CommunicationMethod "unix_socket"
SocketPath "$work/run/speechd.sock"
LogLevel 3
LogDir "$work/log"
DisableAutoSpawn
DefaultModule "testmod"
DefaultLanguage "ja"
AddModule "testmod" "$SRC/tests/shell/speechd_module.py" "$work/conf/modules/testmod.conf"
CONF
printf 'Log %s\nSeconds 5\nWav %s\n' "$work/said.jsonl" "$work/wav" > "$work/conf/modules/testmod.conf"

start_daemon() {
    rm -f "$work/run/speechd.sock"
    HOME=$work XDG_CONFIG_HOME=$work/config speech-dispatcher -s -C "$work/conf" -S "$work/run/speechd.sock" -t 0 \
        -P "$work/run/speechd.pid" > "$work/daemon.out" 2>&1 3>&- &
    daemon=$!
    for _ in $(seq 100); do [ -S "$work/run/speechd.sock" ] && return 0; sleep 0.05; done
    fail "speech-dispatcher did not start: $(cat "$work/daemon.out")"
}
stop_daemon() {
    kill "$daemon" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; daemon=
}
play() {  # play SCRIPT [options]: on a fresh copy of the demo
    rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
    local script=$1
    shift
    timeout 120 "$BIN" --headless --mute --game "$work/game" --run "$script" "$@" > "$work/stdout" 2> "$work/stderr"
}

# A round's beginning at a player's pace: real time passes between the steps (sleep), so the daemon hears
# each line; the second line comes while the first is still spoken (the module takes 5 s a line), the
# third after the second has ended. The pauses leave room for a loaded machine.
cat > "$work/round.run" <<'RUN'
flag 20 off
step until TitlePhase 3
click
step until CharPos -1
sleep 2000
key enter
step until CharPos -1
sleep 6500
key enter
step until CharPos -1
sleep 1000
step until ChoiceWait -1
sleep 1000
key v
sleep 500
key v
sleep 500
choose 1
sleep 1000
answer ok
menu about
sleep 1000
answer cancel
menu exit
sleep 1000
RUN

start_daemon
: > "$work/said.jsonl"
play "$work/round.run" --speak --text-hook "$work/hook.jsonl" --text-hook-format json ||
    fail "the round failed: $(cat "$work/stderr")"
python3 - "$work/hook.jsonl" "$work/said.jsonl" <<'PY' || fail "speech-dispatcher was not asked what the game showed"
import json, sys, unicodedata
hook = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
said = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")]
speaks = [e for e in said if e["event"] == "speak"]
def line(h):
    if h["kind"] == "choices":
        return ", ".join("%d: %s" % (n + 1, c) for n, c in enumerate(h["choices"]))
    return " ".join(h["text"].replace("\u3000", " ").split())
story = [line(h) for h in hook if h["kind"] != "notice"]
notice = [line(h) for h in hook if h["kind"] == "notice"]
# speech-dispatcher hands the module the text in Unicode's compatibility form (！ as !).
story = [unicodedata.normalize("NFKC", l) for l in story]
notice = [unicodedata.normalize("NFKC", l) for l in notice]
texts = [e["text"] for e in speaks]
choices = next(l for l in story if l.startswith("1: "))
# Each line the game showed while the player lingered, once, in order: the first three, then some of the
# lines stepped through at once (each cuts off the one before), the choices, which V off and on again did
# not repeat; then the about box and the notice.
about = texts.index(choices) + 1
assert texts[:3] == story[:3] and texts[about - 1] == choices, (texts, story)
rest = iter(story)
assert all(t in rest for t in texts[:about]), (texts, story)
assert texts[about].startswith("Morvane 体験版 Linux player"), texts
assert texts[about + 1:] == notice and len(notice) == 1, (texts, notice)
assert all(e["language"] == "ja" for e in speaks), speaks
# The second line cut off the first (a stop between them); the third came after the second had ended.
events = [e["event"] for e in said]
assert events[:4] == ["speak", "stop", "speak", "end"], events
# V (off) stopped the reading of the choices.
at = [i for i, e in enumerate(said) if e.get("text") == choices][0]
assert said[at + 1]["event"] == "stop", said[at:]
print("spoken:", *texts, sep="\n  ")
PY
grep -q "speech:" "$work/stderr" && fail "speech complained with a daemon there: $(cat "$work/stderr")"

# Listen once: the first line as espeak-ng rendered it from what the module was given.
for _ in $(seq 100); do [ -s "$work/wav/1.wav" ] && ! pgrep -f "espeak-ng -v ja -w $work/wav" >/dev/null && break; sleep 0.1; done
if [ -s "$work/wav/1.wav" ]; then
    stats=$(sox "$work/wav/1.wav" -n stat 2>&1)
    length=$(awk '/^Length/ {print $3}' <<<"$stats")
    rms=$(awk '/^RMS +amplitude/ {print $3}' <<<"$stats")
    echo "the first line rendered: $length s, RMS amplitude $rms"
    awk -v l="$length" -v r="$rms" 'BEGIN { exit !(l > 1.0 && r > 0.01) }' || fail "the rendered line is no speech: $stats"
else
    fail "the module rendered no wave"
fi

# The translation's language, and the voice settings on speech-dispatcher's scale.
: > "$work/said.jsonl"
printf 'flag 20 off\nstep until TitlePhase 3\nclick\nstep until CharPos -1\nsleep 2000\n' > "$work/first.run"
play "$work/first.run" --speak --translation "$SRC/demo/translations/en.po" --speak-voice female2 \
    --speak-rate 30 --speak-pitch -20 --speak-volume 75 || fail "the translated run failed: $(cat "$work/stderr")"
python3 - "$work/said.jsonl" <<'PY' || fail "the translation's language or the voice did not reach the module"
import json, sys
speak = [e for e in map(json.loads, open(sys.argv[1], encoding="utf-8")) if e["event"] == "speak"][0]
assert speak["language"] == "en" and speak["text"].isascii(), speak
settings = {k: speak["settings"].get(k) for k in ("voice", "rate", "pitch", "volume")}
assert settings == {"voice": "female2", "rate": "30", "pitch": "-20", "volume": "50"}, speak
PY

# Auto-forward with speech: the first line stays while the module speaks it (5 s of real time), long past
# its own delay of half a second of game time, and goes on once the module has told its end.
cat > "$work/auto.run" <<'RUN'
flag 20 off
step until TitlePhase 3
click
step until CharPos -1
sleep 500
key a
wait 3000
expect auto true
expect Snum 3
sleep 6000
wait 1000
expect-not Snum 3
expect auto true
RUN
: > "$work/said.jsonl"
play "$work/auto.run" --speak --auto-delay 500+0 || fail "auto-forward did not wait for the spoken line: $(cat "$work/stderr")"
python3 - "$work/said.jsonl" <<'PY' || fail "auto-forward went on before the module had said the first line"
import json, sys
events = [e["event"] for e in map(json.loads, open(sys.argv[1], encoding="utf-8"))]
# The stop of what the round before left speaking may come first.
first = events.index("speak")
assert events[first:first + 3] == ["speak", "end", "speak"], events
PY

# A daemon that dies mid-game: one line on standard error, the game goes on, and once the daemon is back
# the next line is spoken. The runner reads its commands as they come.
: > "$work/said.jsonl"
rm -rf "$work/game" && cp -r "$DEMO" "$work/game"
mkfifo "$work/commands"
timeout 120 "$BIN" --headless --mute --game "$work/game" --run - --speak < "$work/commands" \
    > "$work/stdout" 2> "$work/stderr" &
runner=$!
# Read and write: the open never waits for the runner.
exec 3<> "$work/commands"
printf 'flag 20 off\nstep until TitlePhase 3\nclick\nstep until CharPos -1\nsleep 2000\n' >&3
sleep 3
stop_daemon
printf 'key enter\nstep until CharPos -1\nsleep 1000\nkey enter\nstep until CharPos -1\nsleep 1000\n' >&3
sleep 3
start_daemon
printf 'key enter\nstep until CharPos -1\nsleep 2000\nexpect Snum 4..20\n' >&3
exec 3>&-
wait "$runner" || fail "the game did not go on without its daemon (status $?): $(cat "$work/stderr")"
[ "$(grep -c 'speech:' "$work/stderr")" = 2 ] || fail "not one line for the loss and one for the return: $(cat "$work/stderr")"
python3 - "$work/said.jsonl" <<'PY' || fail "the daemon that came back was not spoken to"
import json, sys
speaks = [e for e in map(json.loads, open(sys.argv[1], encoding="utf-8")) if e["event"] == "speak"]
assert speaks[0]["text"].startswith("九月") and speaks[1]["text"].startswith("幼なじみ"), speaks
PY
stop_daemon

# No daemon at all: one line, silence, the whole script as without speech.
play "$work/first.run" --speak || fail "the game did not go on without a daemon: $(cat "$work/stderr")"
[ "$(grep -c 'speech:' "$work/stderr")" = 1 ] || fail "not one line without a daemon: $(cat "$work/stderr")"
grep -q "cannot reach speech-dispatcher" "$work/stderr" || fail "no word of the missing daemon: $(cat "$work/stderr")"

# --speak-command: one line each on the program's standard input, the program's words as quoted.
play "$work/round.run" --speak-command "cp /dev/stdin '$work/heard lines.txt'" ||
    fail "the round with a speech command failed: $(cat "$work/stderr")"
# The program reads what it is given to its end: the round's lines in order (those stepped through at
# once may be left out, as with speech-dispatcher), the choices numbered, the notice last.
for _ in $(seq 50); do grep -q '^本ソフト' "$work/heard lines.txt" 2>/dev/null && break; sleep 0.1; done
python3 - "$work/hook.jsonl" "$work/heard lines.txt" <<'PY' || fail "the command did not get the round's lines: $(cat "$work/heard lines.txt" 2>&1)"
import json, sys
hook = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
heard = open(sys.argv[2], encoding="utf-8").read().split("\n")
assert heard[-1] == "", heard
heard = heard[:-1]
def line(h):
    if h["kind"] == "choices":
        return ", ".join("%d: %s" % (n + 1, c) for n, c in enumerate(h["choices"]))
    return " ".join(h["text"].replace("\u3000", " ").split())
shown = [line(h) for h in hook]
assert heard[0] == shown[0] and heard[-1] == shown[-1] and shown[-1].startswith("本ソフト"), heard
assert any(l.startswith("1: 森へ行ってみる, 2: ") for l in heard), heard
rest = iter(shown)
assert all(l in rest for l in heard if not l.startswith("Morvane 体験版")), (heard, shown)
PY

[ "$failures" -eq 0 ] || exit 1
echo "speech: all checks passed"
