#!/usr/bin/env bash
# Plays a runner script headless on the game folder own_folders.sh made for this test, so that no run leaves
# flags behind for the next one. Usage: run_script.sh MORVANE SCRIPT
set -euo pipefail
bin=$1 script=$2
"$bin" --headless --mute --game "${MORVANE_GAME_DIR:?}" --run "$script"
