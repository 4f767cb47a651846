#!/usr/bin/python3
# The text hook's websocket seen by Python's websockets client (Debian python3-websockets) and by raw
# sockets: the server alone (tests/tools/websocket_feed) for the cases that need volume or numbers, and the
# game (headless, driven through --run -) for what its messages carry. Every address is on loopback.
# Usage: websocket_clients.py MORVANE_BIN GAME_DIR WEBSOCKET_FEED WORK_DIR
import asyncio
import json
import os
import re
import shutil
import socket
import sys
import time

import websockets

BIN, DEMO, FEED, WORK = sys.argv[1:5]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


async def listening_port(proc):
    """The port from the first line of standard error: "...: text hook: listening on ws://...:PORT"."""
    while True:
        line = (await asyncio.wait_for(proc.stderr.readline(), 30)).decode()
        if not line:
            raise RuntimeError("no listening line")
        m = re.search(r"listening on ws://(.*):(\d+)$", line.strip())
        if m:
            return int(m.group(2))


async def start_feed(*args):
    proc = await asyncio.create_subprocess_exec(FEED, "0", *map(str, args), stdin=asyncio.subprocess.PIPE,
                                                stderr=asyncio.subprocess.PIPE)
    return proc, await listening_port(proc)


async def feed(proc, *lines):
    proc.stdin.write("".join(l + "\n" for l in lines).encode())
    await proc.stdin.drain()


async def stop(proc):
    proc.stdin.close()
    code = await asyncio.wait_for(proc.wait(), 30)
    return code, (await proc.stderr.read()).decode()


def raw_handshake(port, rcvbuf=None):
    s = socket.socket()
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
    return s


def raw_answer(port, request, timeout=5):
    """What the server answers to request, up to its close (or the timeout)."""
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(timeout)
    s.sendall(request)
    got = b""
    try:
        while True:
            part = s.recv(4096)
            if not part:
                break
            got += part
    except (socket.timeout, ConnectionResetError):
        pass
    s.close()
    return got


async def gets(ws, text, what, timeout=5):
    try:
        got = await asyncio.wait_for(ws.recv(), timeout)
    except Exception as e:  # noqa: BLE001 - any failure is the test's failure
        got = repr(e)
    check(got == text, "%s: got %r, not %r" % (what, got[:80], text[:80]))


async def server_cases():
    # A late client gets the current message first, not one sent since that was not current.
    proc, port = await start_feed()
    await feed(proc, "current first", "second")
    await asyncio.sleep(0.3)
    async with websockets.connect("ws://127.0.0.1:%d" % port) as late:
        await gets(late, "first", "a late client")
        # What a client sends is read and ignored; a ping is answered.
        await late.send("hello")
        await late.send(b"\x00\x01")
        pong = await late.ping()
        try:
            await asyncio.wait_for(pong, 3)
        except asyncio.TimeoutError:
            check(False, "a ping was not answered")
        await feed(proc, "third")
        await gets(late, "third", "after what the client sent")
        # An oversized message closes its sender (1009), and only it.
        async with websockets.connect("ws://127.0.0.1:%d" % port, max_size=None) as big:
            await gets(big, "first", "the second client")
            await big.send("x" * (200 << 10))
            try:
                await asyncio.wait_for(big.recv(), 5)
                check(False, "an oversized message did not close its sender")
            except websockets.ConnectionClosed as e:
                check(e.rcvd is not None and e.rcvd.code == 1009, "oversized: closed with %r" % (e.rcvd,))
        await feed(proc, "fourth")
        await gets(late, "fourth", "beside a client closed for an oversized message")

        # Bad handshakes, then the server still serves.
        answer = raw_answer(port, b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        check(answer.startswith(b"HTTP/1.1 404"), "a plain HTTP request: %r" % answer[:60])
        answer = raw_answer(port, b"GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 99\r\n\r\n")
        check(not answer.startswith(b"HTTP/1.1 101"), "a handshake of another version was taken: %r" % answer[:60])
        answer = raw_answer(port, b"GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            b"Sec-WebSocket-Version: 13\r\n\r\n")
        check(not answer.startswith(b"HTTP/1.1 101"), "a handshake without a key was taken: %r" % answer[:60])
        answer = raw_answer(port, bytes(range(256)) * 8)
        check(b"101" not in answer[:20], "garbage was taken for a handshake: %r" % answer[:60])
        answer = raw_answer(port, b"GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + b"a" * 20000 + b"\r\n\r\n")
        check(not answer.startswith(b"HTTP/1.1 101"), "an oversized header was taken: %r" % answer[:60])

        # A flood of connections that never finish a handshake: the client connected goes on getting lines,
        # and once they are gone a new client is taken.
        flood = []
        for _ in range(300):
            s = socket.socket()
            s.setblocking(False)
            try:
                s.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            flood.append(s)
        for n in range(5):
            await feed(proc, "during the flood %d" % n)
            await gets(late, "during the flood %d" % n, "a client during a flood")
        for s in flood:
            s.close()
        await asyncio.sleep(0.5)
        async with websockets.connect("ws://127.0.0.1:%d" % port, open_timeout=10) as after:
            await gets(after, "first", "a client after the flood")
    code, err = await stop(proc)
    check(code == 0, "the feed ended with %s: %s" % (code, err))

    # Up to the bound of clients (here 4): one more is refused, one in the place of a client gone is taken.
    proc, port = await start_feed(1 << 20, 4)
    clients = [await websockets.connect("ws://127.0.0.1:%d" % port) for _ in range(4)]
    try:
        extra = await websockets.connect("ws://127.0.0.1:%d" % port, open_timeout=5)
        await extra.close()
        check(False, "a fifth client was taken")
    except Exception:  # noqa: BLE001 - refused in whatever way
        pass
    await clients.pop().close()
    await asyncio.sleep(0.3)
    clients.append(await websockets.connect("ws://127.0.0.1:%d" % port, open_timeout=5))
    await feed(proc, "to all")
    for n, c in enumerate(clients):
        await gets(c, "to all", "client %d of the full set" % n)
        await c.close()
    code, err = await stop(proc)
    check("refused: 4 are connected" in err, "no word of the refused client: %r" % err)

    # A client that does not read is dropped once its backlog passes the bound (256 KiB here, past what the
    # kernel's buffers hold); the reader beside it gets every message in order, and the sender never waits.
    proc, port = await start_feed(256 << 10)
    stuck = raw_handshake(port, rcvbuf=4096)
    reader = await websockets.connect("ws://127.0.0.1:%d" % port, max_size=None)
    await asyncio.sleep(0.3)
    lines = ["%05d %s" % (n, "蝶" * 700) for n in range(6000)]  # about 12 MB
    started = time.monotonic()

    async def read_all():
        got = []
        while len(got) < len(lines):
            got.append(await reader.recv())
        return got

    reading = asyncio.ensure_future(read_all())
    for n in range(0, len(lines), 10):  # some 4 MB/s, which the reader keeps up with
        await feed(proc, *lines[n:n + 10])
        await asyncio.sleep(0.005)
    fed = time.monotonic() - started
    got = await asyncio.wait_for(reading, 60)
    check(got == lines, "the reader beside a stuck client: %d of %d, in order: %s" % (
        len(got), len(lines), got == lines[:len(got)]))
    check(fed < 30, "feeding took %.1f s beside a stuck client" % fed)
    stuck.settimeout(5)
    received, closed = 0, False
    try:
        while True:
            part = stuck.recv(1 << 16)
            if not part:
                closed = True
                break
            received += len(part)
    except (socket.timeout, ConnectionResetError):
        closed = True
    check(closed and received < sum(map(len, lines)), "the stuck client was not dropped (%d bytes)" % received)
    await reader.close()
    code, err = await stop(proc)
    check("does not read was dropped" in err, "no word of the dropped client: %r" % err)


def game_copy(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    shutil.copytree(DEMO, path)
    return path


async def start_game(*options, env=None):
    proc = await asyncio.create_subprocess_exec(
        BIN, "--headless", "--mute", "--game", game_copy("game"), "--run", "-", *options,
        stdin=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE, env=env)
    return proc, await listening_port(proc)


TO_FIRST_CHOICE = ["flag 20 off", "step until ChoiceWait -1", "choose 1", "step until CharPos 1..1000"]


async def messages_until_close(ws):
    got = []
    try:
        while True:
            got.append(await asyncio.wait_for(ws.recv(), 10))
    except websockets.ConnectionClosed:
        pass
    return got


async def game_cases():
    # Two targets at once: a file and the websocket get the same lines, the websocket's with "sentence" and
    # "time", and a message when the choice is taken.
    hook_file = os.path.join(WORK, "hook.jsonl")
    proc, port = await start_game("--text-hook", hook_file, "--text-hook", "ws://127.0.0.1:0")
    async with websockets.connect("ws://127.0.0.1:%d" % port) as ws:
        await feed(proc, *TO_FIRST_CHOICE)
        proc.stdin.close()
        got = [json.loads(m) for m in await messages_until_close(ws)]
    await asyncio.wait_for(proc.wait(), 30)
    from_file = [json.loads(l) for l in open(hook_file, encoding="utf-8")]
    shown = [m for m in got if m["kind"] != "chosen"]
    check([{k: v for k, v in m.items() if k not in ("sentence", "time")} for m in shown] == from_file,
          "the websocket's lines are not the file's: %r / %r" % (shown[:2], from_file[:2]))
    for m in shown:
        check(m["sentence"] == m.get("text", "\n".join(m.get("choices", []))), "sentence of %r" % m)
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d", m["time"]), "time %r" % m["time"])
    kinds = [m["kind"] for m in got]
    at = kinds.index("choices") if "choices" in kinds else -1
    check(at >= 0 and kinds[at + 1] == "chosen", "no chosen message after the choices: %r" % kinds)
    if at >= 0:
        chosen, offered = got[at + 1], got[at]
        check(chosen["number"] == 1 and chosen["choice"] == offered["choices"][0] == chosen["sentence"] and
              chosen["record"] == offered["record"] and chosen["label"] == offered["label"], "chosen: %r" % chosen)
    check(kinds[-1] == "notice", "the notice is not the last message: %r" % kinds[-3:])

    # Plain: the bare text; a set of choices under its mark; no chosen message.
    proc, port = await start_game("--text-hook", "ws://localhost:0", "--text-hook-format", "plain")
    async with websockets.connect("ws://127.0.0.1:%d" % port) as ws:
        await feed(proc, *TO_FIRST_CHOICE)
        proc.stdin.close()
        got = await messages_until_close(ws)
    await asyncio.wait_for(proc.wait(), 30)
    check(got[0] == from_file[0]["text"], "plain: the first message is %r" % got[:1])
    choices = [m for m in got if m.startswith("[choices]\n")]
    check(len(choices) == 1 and choices[0].split("\n")[1:] == [c for l in from_file if l["kind"] == "choices"
                                                                for c in l["choices"]], "plain choices: %r" % choices)
    check(len(got) == len(from_file), "plain: %d messages for %d lines" % (len(got), len(from_file)))

    # A translation shown: the hook carries the original always; --text-hook-text picks what "sentence" is.
    english = "Early September. The summer holidays are over, but the cicadas still sing as if nobody told them."
    original = "九月のはじめ。夏休みは終わったのに、蝉だけがまだ夏のつもりで鳴いている。"
    for text, sentence in (("shown", english), ("original", original)):
        proc, port = await start_game("--text-hook", "ws://127.0.0.1:0", "--text-hook-text", text,
                                      "--translation", os.path.join(DEMO, "translations", "en.po"))
        async with websockets.connect("ws://127.0.0.1:%d" % port) as ws:
            await feed(proc, *TO_FIRST_CHOICE)
            proc.stdin.close()
            got = [json.loads(m) for m in await messages_until_close(ws)]
        await asyncio.wait_for(proc.wait(), 30)
        first = got[0] if got else {}
        check(first.get("text") == english and first.get("original") == original and first.get("sentence") == sentence,
              "--text-hook-text %s: %r" % (text, first))
        chosen = next((m for m in got if m["kind"] == "chosen"), {})
        offered = next((m for m in got if m["kind"] == "choices"), {"choices": [""], "original": [""]})
        check(chosen.get("choice") == offered["choices"][0] and chosen.get("original") == offered["original"][0] and
              chosen.get("sentence") == (offered["choices"] if text == "shown" else offered["original"])[0],
              "--text-hook-text %s, chosen: %r" % (text, chosen))

    # An address given: IPv6 loopback.
    proc, port = await start_game("--text-hook", "ws://[::1]:0")
    async with websockets.connect("ws://[::1]:%d" % port) as ws:
        await feed(proc, "flag 20 off", "step until CharPos 1..1000")
        got = json.loads(await asyncio.wait_for(ws.recv(), 10))
        check(got.get("text") == from_file[0]["text"], "IPv6: %r" % got)
    proc.stdin.close()
    await asyncio.wait_for(proc.wait(), 30)

    # The port taken: said once, and the game plays on.
    blocker = socket.socket()
    blocker.bind(("127.0.0.1", 0))
    blocker.listen()
    taken = blocker.getsockname()[1]
    proc = await asyncio.create_subprocess_exec(
        BIN, "--headless", "--mute", "--game", game_copy("game"), "--run", "-", "--text-hook", "ws://127.0.0.1:%d" % taken,
        stdin=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE)
    await feed(proc, *TO_FIRST_CHOICE, "expect Snum 2..1000")
    code, err = await stop(proc)
    blocker.close()
    check(code == 0 and err.count("cannot listen on ws://127.0.0.1:%d" % taken) == 1,
          "a port taken: exit %s, %r" % (code, err))


async def main():
    await server_cases()
    await game_cases()


asyncio.run(main())
print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
