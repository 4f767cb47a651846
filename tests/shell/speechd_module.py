#!/usr/bin/env python3
# A speech-dispatcher output module of the tests' own, speaking the module protocol of speech-dispatcher's
# manual ("Communication Protocol for Output Modules") on standard input and output. It speaks nothing: it
# writes what it was asked to a log, one JSON object a line, takes a while over each message (so that an
# interruption can be seen), and with a Wav folder renders the first message there through espeak-ng.
# Its configuration file (the daemon passes its path) holds "Log PATH", "Seconds S" and "Wav DIR" lines.
import html
import json
import os
import re
import select
import subprocess
import sys
import time

config = {"Log": "/dev/null", "Seconds": "2", "Wav": ""}
if len(sys.argv) > 1 and os.path.exists(sys.argv[1]):
    for line in open(sys.argv[1], encoding="utf-8"):
        parts = line.split(None, 1)
        if len(parts) == 2:
            config[parts[0]] = parts[1].strip()
log = open(config["Log"], "a", encoding="utf-8")
seconds = float(config["Seconds"])
settings = {}
speaking_until = None
rendered = 0


def note(record):
    log.write(json.dumps(record, ensure_ascii=False) + "\n")
    log.flush()


def reply(*lines):
    sys.stdout.write("".join(line + "\n" for line in lines))
    sys.stdout.flush()


def block():
    # Lines up to the lone dot; a doubled leading dot stands for one.
    lines = []
    while True:
        line = sys.stdin.readline()
        if not line or line.rstrip("\n") == ".":
            return lines
        line = line.rstrip("\n")
        lines.append(line[1:] if line.startswith("..") else line)


def plain(ssml):
    return html.unescape(re.sub(r"<[^>]*>", "", ssml)).strip()


def end_of_speech(event):
    global speaking_until
    if speaking_until is not None:
        reply(event)
        speaking_until = None


while True:
    timeout = None if speaking_until is None else max(0.0, speaking_until - time.monotonic())
    ready, _, _ = select.select([sys.stdin], [], [], timeout)
    if not ready:
        end_of_speech("702 END")
        note({"event": "end"})
        continue
    line = sys.stdin.readline()
    if not line:
        break
    command = line.strip()
    if command == "INIT":
        reply("299-test module", "299 OK LOADED SUCCESSFULLY")
    elif command in ("AUDIO", "SET", "LOGLEVEL"):
        reply("207 OK RECEIVING AUDIO SETTINGS" if command == "AUDIO" else "203 OK RECEIVING SETTINGS")
        for item in block():
            key, _, value = item.partition("=")
            if command == "SET":
                settings[key] = value
        reply({"AUDIO": "203 OK AUDIO INITIALIZED", "SET": "203 OK SETTINGS RECEIVED",
               "LOGLEVEL": "203 OK LOGLEVEL SET"}[command])
    elif command == "LIST VOICES":
        reply("200-ja-test\tja\tnone", "200-en-test\ten\tnone", "200 OK VOICE LIST SENT")
    elif command.startswith("DEBUG"):
        reply("200 OK DEBUGGING OFF")
    elif command in ("SPEAK", "CHAR", "KEY", "SOUND_ICON"):
        reply("202 OK RECEIVING MESSAGE")
        text = plain("\n".join(block()))
        # A new message while one plays: the daemon should have stopped it first.
        end_of_speech("703 STOP")
        reply("200 OK SPEAKING", "701 BEGIN")
        speaking_until = time.monotonic() + seconds
        language = settings.get("language", "")
        note({"event": "speak", "text": text, "language": language,
              "settings": dict(settings)})
        # The first message only, beside the protocol: the module must go on answering while it renders.
        if config["Wav"] and not rendered:
            rendered += 1
            voice = language.split("-")[0] or "ja"
            subprocess.Popen(["espeak-ng", "-v", voice, "-w", os.path.join(config["Wav"], "1.wav"), text],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elif command == "STOP":
        if speaking_until is not None:
            note({"event": "stop"})
        end_of_speech("703 STOP")
    elif command == "PAUSE":
        end_of_speech("704 PAUSE")
    elif command == "QUIT":
        reply("210 OK QUIT")
        break
    else:
        reply("300 ERR UNKNOWN COMMAND")
