#!/usr/bin/env bash
# Runs one test with a game folder, a home and XDG folders of its own, and no display: whatever a player
# left in build/game or in their home, and whichever desktop the suite is run from, the test sees none of it.
# A window test starts a display of its own (tests/shell/lib/private_xvfb.sh).
#   own_folders.sh STAGED_GAME COMMAND...    MORVANE_GAME_DIR then names the test's copy of STAGED_GAME
set -euo pipefail
staged=$1
shift
own=$(mktemp -d "${TMPDIR:-/tmp}/morvane-test.XXXXXX")
trap 'rm -rf "$own"' EXIT
cp -r "$staged" "$own/game"
mkdir -p "$own/home" "$own/config" "$own/data" "$own/state" "$own/cache" "$own/runtime"
chmod 700 "$own/runtime"
export MORVANE_GAME_DIR=$own/game HOME=$own/home XDG_CONFIG_HOME=$own/config XDG_DATA_HOME=$own/data
export XDG_STATE_HOME=$own/state XDG_CACHE_HOME=$own/cache XDG_RUNTIME_DIR=$own/runtime
# No session bus either: one that is not there fails at once, and nothing reaches the user's.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$own/no-session-bus"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
