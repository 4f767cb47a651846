#!/usr/bin/env bash
# Endings that come from outside the game: SIGHUP (the terminal closed) saves the flags as SIGTERM does; a
# lost X server still saves them and says so with status 1; a flag file that cannot be written makes the
# status 1, in the window and in the headless runner.
# Needs MORVANE_BIN; starts its own Xvfb servers for the window cases (skipped without Xvfb and xdotool).
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
start_window_test /tmp/morvane-endings.XXXXXX

# A game folder holding only a flag file from an earlier play: flag 20 set, and bytes after the flags that
# every save keeps. A save replaces the file, so a new inode tells that it was written.
# No data folder to fall back on (its parent is a file), so a flag file that cannot be written stays unsaved.
: >"$work/not-a-folder"
export XDG_DATA_HOME=$work/not-a-folder/data
new_folder() {  # new_folder NAME
    local dir="$work/$1"
    mkdir -p "$dir"
    : >"$dir/3RD.SCN"
    python3 -c 'import sys; b = bytearray(492); b[20:22] = b"\xff\xff"; sys.stdout.buffer.write(bytes(b) + b"tail")' \
        >"$dir/QUVSAVE0.SAV"
    echo "$dir"
}
inode() { stat -c %i "$1/QUVSAVE0.SAV"; }
# Whether the folder's flag file was written again and still holds what it held.
check_saved() {  # check_saved CASE FOLDER OLD_INODE
    [ "$(inode "$2")" != "$3" ] || fail "$1: the flag file was not written"
    [ "$(stat -c %s "$2/QUVSAVE0.SAV")" = 496 ] || fail "$1: the flag file is not 492 bytes and the tail"
    [ "$(od -An -tx1 -j20 -N2 "$2/QUVSAVE0.SAV" | tr -d ' ')" = ffff ] || fail "$1: flag 20 was lost"
    [ "$(tail -c 4 "$2/QUVSAVE0.SAV")" = tail ] || fail "$1: the bytes after the flags were lost"
}

# ---- The headless runner: a flag file that cannot be written gives status 1 ----
for writable in yes no; do
    dir=$(new_folder "headless-$writable")
    [ "$writable" = yes ] || { rm "$dir/QUVSAVE0.SAV"; mkdir "$dir/QUVSAVE0.SAV"; }
    set +e
    printf 'menu exit\n' | "$BIN" --headless --game "$dir" --run - >"$work/headless.out" 2>"$work/headless.err"
    code=$?
    set -e
    expect=$([ "$writable" = yes ] && echo 0 || echo 1)
    [ "$code" = "$expect" ] || fail "headless menu exit (flag file writable: $writable): status $code, not $expect"
    if [ "$writable" = no ]; then
        grep -q "morvane: the flags were not saved" "$work/headless.err" ||
            fail "headless: no message about the flags: $(cat "$work/headless.err")"
    fi
done

# ---- The real window ----
for tool in Xvfb xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "window cases skipped: $tool is not installed (scripts/setup installs it)"
        [ "$failures" -eq 0 ] && { echo "endings: headless checks passed"; exit 0; }
        exit 1
    fi
done
unset DISPLAY WAYLAND_DISPLAY

have_window() { [ -n "$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)" ]; }
gone() { ! kill -0 "$game_pid" 2>/dev/null; }
start_game() {  # start_game FOLDER: in the background, until its window is up
    (cd "$1" && exec "$BIN" --game "$1" --mute) >"$work/game.log" 2>&1 &
    game_pid=$!
    wait_for 10 have_window || { fail "no window appeared"; cat "$work/game.log"; return 1; }
}
# Waits for the game to end (killing it after 10 s); sets code to its exit status.
wait_game() {
    code=0
    wait_for 10 gone || { kill -KILL "$game_pid" 2>/dev/null || true; }
    wait "$game_pid" 2>/dev/null || code=$?
    game_pid=
}
log() { tail -3 "$work/game.log"; }

private_display "$work"

# A signal from the system: the flags saved without the notice, status 0 (1 when they cannot be written).
for case in "HUP yes" "TERM yes" "HUP no" "TERM no"; do
    read -r signal writable <<<"$case"
    dir=$(new_folder "signal-$signal-$writable")
    [ "$writable" = yes ] || { rm "$dir/QUVSAVE0.SAV"; mkdir "$dir/QUVSAVE0.SAV"; }
    before=$(inode "$dir")
    start_game "$dir" || continue
    sleep 0.5
    kill -"$signal" "$game_pid"
    # A notice would wait for an answer: the program would not end by itself.
    wait_game
    if [ "$writable" = yes ]; then
        [ "$code" = 0 ] || fail "SIG$signal: status $code, not 0: $(log)"
        check_saved "SIG$signal" "$dir" "$before"
    else
        [ "$code" = 1 ] || fail "SIG$signal with an unwritable flag file: status $code, not 1: $(log)"
        grep -q "morvane: the flags were not saved" "$work/game.log" ||
            fail "SIG$signal with an unwritable flag file: no message: $(log)"
    fi
done

# The X server goes away under the window: the flags saved, a message, status 1.
dir=$(new_folder "display-lost")
before=$(inode "$dir")
if start_game "$dir"; then
    sleep 0.5
    stop_private_display
    wait_game
    [ "$code" = 1 ] || fail "lost display: status $code, not 1: $(log)"
    grep -q "morvane: the connection to the display was lost; the flags were saved" "$work/game.log" ||
        fail "lost display: message: $(log)"
    check_saved "lost display" "$dir" "$before"
fi

all_passed "endings"
