#!/usr/bin/env bash
# Plays a runner script on a fresh copy of the demo game, so that no run leaves flags behind for the next
# one (or for make play). Usage: run_script.sh MORVANE GAME_DIR SCRIPT
set -euo pipefail
bin=$1 game=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
"$bin" --headless --mute --game "$work/game" --run "$script"
