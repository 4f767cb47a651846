#!/usr/bin/env bash
# "Open a game folder…" (the runner's "menu open"): asked through a file chooser portal of the test's own on a
# private session bus, then with no portal through a fake zenity, then with no chooser at all. A folder with a
# game is remembered as the settings' game (the file's other lines kept), this game's flags are saved and the
# program starts again on it; a folder without one is refused with --game's message, and the game goes on.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?} here=$(cd "$(dirname "$0")" && pwd)
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
command -v dbus-daemon >/dev/null || { echo "folder_chooser: skipped, dbus-daemon is not installed"; exit 0; }
# The portal is written against Debian's python3-gi: the system's Python, whatever else is first on PATH.
py=/usr/bin/python3
"$py" -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null ||
    { echo "folder_chooser: skipped, python3-gi is not installed"; exit 0; }
work=$(mktemp -d)
bus_pid= portal_pid=
trap '[ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null; [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME/morvane" "$work/empty" "$work/nobin" "$work/zenitybin"
settings=$XDG_CONFIG_HOME/morvane/morvane.conf
fresh() { rm -rf "$work/a" "$work/b"; cp -r "$demo" "$work/a"; cp -r "$demo" "$work/b"; rm -f "$work/a/QUVSAVE0.SAV" "$work/b/QUVSAVE0.SAV"
          printf '# my own settings\nmusic-volume = 40\n' >"$settings"; }
flag200() { od -An -tx1 -j380 -N1 "$1/QUVSAVE0.SAV" 2>/dev/null | tr -d ' '; }
# The script runs again from its top after the switch: there the chooser is answered "cancel", the game goes on.
printf 'flag 200 on\nmenu open\nexpect game %s\n' "$work/b" >"$work/switch.run"
printf 'menu open\nexpect game %s\nexpect note ~holds\n' "$work/a" >"$work/refused.run"
play() { PATH=$1 "$bin" --headless --mute --game "$work/a" --run "$2" >"$work/out.txt" 2>"$work/err.txt"; }

# A private session bus and the portal on it.
cat >"$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:dir=$work</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
exec 3>"$work/address"
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 &
bus_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
[ -s "$work/address" ] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/address")
start_portal() {
    [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null
    printf '%s\n' "$@" >"$work/answers"; rm -f "$work/ready" "$work/portal.log"
    "$py" "$here/fake_portal.py" "$work/answers" "$work/portal.log" "$work/ready" &
    portal_pid=$!
    for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
    [ -s "$work/ready" ] || fail "the fake portal did not start"
}

# 1. The portal gives a game folder: remembered, flags of the game left saved, the program plays it.
fresh
start_portal "ok $work/b"
play "$work/nobin" "$work/switch.run" || fail "the switch through the portal: $(cat "$work/err.txt")"
[ "$(wc -l <"$work/portal.log")" -eq 2 ] || fail "not two questions to the portal: $(cat "$work/portal.log")"
"$py" - "$work/portal.log" <<'PY' || fail "the portal was not asked for a folder: $(cat "$work/portal.log")"
import json, sys
for line in open(sys.argv[1]):
    call = json.loads(line)
    assert call["options"].get("directory") is True, call
    assert call["options"].get("handle_token"), call
    assert call["title"] == "Open a game folder", call
PY
grep -qx "game = $work/b" "$settings" || fail "the folder is not remembered: $(cat "$settings")"
grep -qx '# my own settings' "$settings" && grep -qx 'music-volume = 40' "$settings" ||
    fail "the settings file lost its own lines: $(cat "$settings")"
[ "$(flag200 "$work/a")" = ff ] || fail "the flags of the game left were not saved first"

# 2. A folder that holds no game is refused as --game refuses it; the game goes on and nothing is remembered.
fresh
start_portal "ok $work/empty"
play "$work/nobin" "$work/refused.run" || fail "a folder without a game: $(cat "$work/out.txt" "$work/err.txt")"
grep -q "holds no game" "$work/err.txt" || fail "no message for the folder without a game: $(cat "$work/err.txt")"
grep -q '^game' "$settings" && fail "a folder without a game was remembered"

# 3. The portal cancelled: nothing happens.
fresh
start_portal "cancel"
printf 'menu open\nexpect game %s\nexpect note ""\n' "$work/a" >"$work/cancel.run"
play "$work/nobin" "$work/cancel.run" || fail "a cancelled question: $(cat "$work/out.txt" "$work/err.txt")"
kill "$portal_pid"; wait "$portal_pid" 2>/dev/null; portal_pid=

# 4. No portal on the bus, zenity present: it is asked for a folder.
fresh
cat >"$work/zenitybin/zenity" <<ZEN
#!/bin/bash
echo "\$*" >>"$work/zenity.log"
[ -s "$work/zenity.log.done" ] && exit 1
echo done >"$work/zenity.log.done"
echo "$work/b"
ZEN
chmod +x "$work/zenitybin/zenity"
play "$work/zenitybin" "$work/switch.run" || fail "the switch through zenity: $(cat "$work/err.txt")"
grep -q -- '--file-selection --directory' "$work/zenity.log" || fail "zenity not asked for a folder: $(cat "$work/zenity.log")"
grep -qx "game = $work/b" "$settings" || fail "the folder from zenity is not remembered: $(cat "$settings")"

# 5. No bus at all, no zenity, no kdialog: a clear message, and the game goes on.
fresh
printf 'menu open\nexpect game %s\nexpect note ~zenity\n' "$work/a" >"$work/none.run"
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus play "$work/nobin" "$work/none.run" ||
    fail "no chooser: $(cat "$work/out.txt" "$work/err.txt")"
grep -q "no folder chooser" "$work/err.txt" && grep -q "zenity" "$work/err.txt" ||
    fail "no message that names what is missing: $(cat "$work/err.txt")"
echo "folder_chooser: passed"
