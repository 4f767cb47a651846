#!/usr/bin/env bash
# The websocket text hook's two figures. Latency: a round of the demo, headless, with a Python websockets
# client on --text-hook ws://127.0.0.1:0; each message's "time" (when the game showed it, ms) against the
# moment the client has it. Idle cost: the player in its real window under a private Xvfb, --mute, two clicks
# past the title with the marker blinking, the CPU of all its threads (/proc/PID/task/*/schedstat, ns) over
# SECONDS, without the hook, with the websocket and no client, and with a client connected that reads.
# Usage: bench/websocket_hook.sh [BUILD_DIR] [SECONDS] [DISPLAY_NUMBER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-30}
dnum=${3:-46}
bin="$build/morvane"
[ -x "$bin" ] || { echo "websocket_hook: build the player first ($bin)"; exit 1; }
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== latency: shown to a local client, a whole round headless =="
cp -r "$build/game" "$work/game"
/usr/bin/python3 - "$bin" "$work/game" tests/scripts/full_round.run <<'PY'
import asyncio, datetime, re, statistics, sys, time, json, websockets
bin, game, script = sys.argv[1:4]
async def main():
    p = await asyncio.create_subprocess_exec(bin, "--headless", "--mute", "--game", game, "--run", "-",
        "--text-hook", "ws://127.0.0.1:0", stdin=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE,
        stdout=asyncio.subprocess.DEVNULL)
    port = int(re.search(rb":(\d+)\s*$", await p.stderr.readline()).group(1))
    late = []
    async with websockets.connect("ws://127.0.0.1:%d" % port) as ws:
        p.stdin.write(open(script, "rb").read()); p.stdin.close()
        try:
            while True:
                m = await asyncio.wait_for(ws.recv(), 30)
                got = time.time()
                shown = datetime.datetime.fromisoformat(json.loads(m)["time"]).timestamp()
                late.append((got - shown) * 1000)
        except websockets.ConnectionClosed:
            pass
    await p.wait()
    late.sort()
    print("  %d messages; shown to received, ms (\"time\" is cut to the millisecond, so up to 1 ms more):" % len(late))
    print("  median %.2f, 95th %.2f, max %.2f" % (statistics.median(late), late[int(len(late) * 0.95)], late[-1]))
asyncio.run(main())
PY

echo "== idle: CPU of all threads over $seconds s, the marker blinking, --mute, % of one core =="
Xvfb ":$dnum" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$dnum"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
session() {  # session LABEL CLIENT(yes|no) [options]
  local label=$1 client=$2; shift 2
  rm -rf "$work/game"; cp -r "$build/game" "$work/game"
  "$bin" --game "$work/game" --mute "$@" 2>"$work/err" &
  local pid=$! reader=
  sleep 6
  xdotool mousemove 500 400 click 1; sleep 3
  for _ in 1 2; do xdotool click 1; sleep 2; done
  if [ "$client" = yes ]; then
    port=$(grep -o 'listening on ws://127.0.0.1:[0-9]*' "$work/err" | grep -o '[0-9]*$')
    /usr/bin/python3 -c "
import asyncio, websockets
async def main():
    async with websockets.connect('ws://127.0.0.1:$port') as ws:
        async for m in ws: pass
asyncio.run(main())" &
    reader=$!
    sleep 2
  fi
  local a t0 b t1
  a=$(cpu_ns "$pid"); t0=$(date +%s%N)
  sleep "$seconds"
  b=$(cpu_ns "$pid"); t1=$(date +%s%N)
  echo "  $label: $(echo "scale=4; ($b - $a) * 100 / ($t1 - $t0)" | bc -l) %"
  [ -n "$reader" ] && kill "$reader" 2>/dev/null
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  sleep 0.5
}
for round in 1 2; do
  session "round $round, no hook              " no
  session "round $round, ws, no client        " no --text-hook ws://127.0.0.1:0
  session "round $round, ws, a client reading " yes --text-hook ws://127.0.0.1:0
done
