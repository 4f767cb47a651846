#!/usr/bin/python3
# Drives the texthooker-ui page in headless Chromium through its DevTools protocol (with Python's websockets
# client) while the game plays a round of the demo with --text-hook ws and a file beside it; the page must
# show every line of the round in order, none as raw JSON.
# Usage: texthooker_page.py MORVANE_BIN GAME_DIR ROUND_RUN PAGE_DIR WORK_DIR
import asyncio
import itertools
import json
import base64
import os
import re
import subprocess
import sys
import time
import urllib.request

import websockets

BIN, GAME, ROUND, PAGE, WORK = sys.argv[1:6]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


def listening(port):
    """The local addresses listening on port, from /proc/net/tcp and tcp6."""
    found = []
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        for line in open(name).read().splitlines()[1:]:
            local, state = line.split()[1], line.split()[3]
            address, p = local.split(":")
            if state == "0A" and int(p, 16) == port:
                found.append(address)
    return found


class Page:
    def __init__(self, ws):
        self.ws, self.ids = ws, itertools.count(1)

    async def call(self, method, **params):
        n = next(self.ids)
        await self.ws.send(json.dumps({"id": n, "method": method, "params": params}))
        while True:
            reply = json.loads(await self.ws.recv())
            if reply.get("id") == n:
                return reply.get("result", {})

    async def text(self):
        r = await self.call("Runtime.evaluate", expression="document.body ? document.body.innerText : ''")
        return r.get("result", {}).get("value", "")

    async def wait_for(self, part, seconds):
        squeezed = re.sub(r"\s", "", part)
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if squeezed in re.sub(r"\s", "", await self.text()):
                return True
            await asyncio.sleep(0.2)
        return False


async def main():
    hook = os.path.join(WORK, "hook.jsonl")
    game = await asyncio.create_subprocess_exec(
        BIN, "--headless", "--mute", "--game", GAME, "--run", "-", "--text-hook", "ws", "--text-hook", hook,
        stdin=asyncio.subprocess.PIPE, stderr=open(os.path.join(WORK, "game.err"), "w"))
    # Loopback only, on the port the tools look at.
    for _ in range(100):
        if listening(6677):
            break
        await asyncio.sleep(0.05)
    check(listening(6677) == ["0100007F"], "ws listens on %r, not 127.0.0.1:6677 alone" % listening(6677))

    # The round up to its first line, which is then the current one that the page gets when it connects.
    script = open(ROUND, encoding="utf-8").read().split("\n")
    cut = next(i for i, l in enumerate(script) if l.startswith("step until CharPos")) + 1
    game.stdin.write(("\n".join(script[:cut]) + "\n").encode())
    await game.stdin.drain()

    profile = os.path.join(WORK, "profile")
    chromium = subprocess.Popen(
        ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile,
         "--remote-debugging-port=0", "--window-size=1100,900", "file://" + os.path.join(PAGE, "start.html")],
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(WORK, "chromium.err"), "w"))
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            await asyncio.sleep(0.1)
        port = int(open(port_file).read().split("\n")[0])
        page_url = None
        for _ in range(100):
            targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
            page_url = next((t["webSocketDebuggerUrl"] for t in targets
                             if t["type"] == "page" and t["url"].endswith("index.html")), None)
            if page_url:
                break
            await asyncio.sleep(0.1)
        async with websockets.connect(page_url, max_size=None) as cdp:
            page = Page(cdp)
            first = "九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
            check(await page.wait_for(first, 30), "the page did not show the current line when it connected")
            game.stdin.write(("\n".join(script[cut:]) + "\n").encode())
            game.stdin.close()
            code = await asyncio.wait_for(game.wait(), 300)
            check(code == 0, "the round ended with %s" % code)
            lines = [json.loads(l) for l in open(hook, encoding="utf-8")]
            sentences = [l.get("text", "\n".join(l.get("choices", []))) for l in lines]
            check(await page.wait_for(sentences[-1], 30), "the page did not show the last line")
            shown = re.sub(r"\s", "", await page.text())
            at, missing = 0, []
            for s in sentences:
                found = shown.find(re.sub(r"\s", "", s), at)
                if found < 0:
                    missing.append(s)
                else:
                    at = found + 1
            check(not missing, "%d of %d lines not shown in order, first %r" % (len(missing), len(sentences),
                                                                               missing[:1]))
            check('"kind"' not in shown, "the page shows raw JSON")
            shot = await page.call("Page.captureScreenshot", format="png")
            open(os.path.join(WORK, "texthooker-ui.png"), "wb").write(base64.b64decode(shot["data"]))
            print("%d lines shown in order" % len(sentences))
    finally:
        chromium.terminate()
        chromium.wait(30)


asyncio.run(main())
print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
