#!/usr/bin/env bash
# The window tests run from a desktop terminal: with DISPLAY naming a display with a window manager (here a
# second private Xvfb with openbox, standing for the user's desktop), they still pass, each on a display of
# its own, and not one window appears on the foreign display.
# Needs MORVANE_BUILD_DIR.
set -uo pipefail
build=${MORVANE_BUILD_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/scratch_build.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb openbox xev xprop
work=$(mktemp -d /tmp/morvane-foreign.XXXXXX)
xvfb_pid= wm_pid= xev_pid=
trap 'stop_processes "$xev_pid"; stop_private_display; rm -rf "$work"' EXIT

private_display "$work" openbox
# Every window made on the foreign display from now on shows as a CreateNotify of its root.
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!
sleep 0.5

make_scratch_build "$build" "$work/build"
tests='^shell\.(real_window|window_manager|e2e_window|screenshot_window|text_hook_clipboard|endings|xwayland|fullscreen_setting|window_notes|window_state)$'
# As a desktop terminal has them: DISPLAY, a Wayland socket name and a session bus (neither of which exists).
if ! WAYLAND_DISPLAY=wayland-foreign DBUS_SESSION_BUS_ADDRESS="unix:path=$work/foreign-bus" \
    ctest --test-dir "$work/build" -R "$tests" -j4 --output-on-failure --timeout 600 >"$work/ctest.log" 2>&1; then
    cat "$work/ctest.log"
    fail "a window test failed with a foreign DISPLAY set"
fi
grep -q '100% tests passed, 0 tests failed out of 10' "$work/ctest.log" || { cat "$work/ctest.log"; fail "not all window tests ran"; }
kill -0 "$xev_pid" 2>/dev/null || fail "the watch of the foreign display ended: $(cat "$work/xev.log")"
if grep -q 'CreateNotify\|MapNotify' "$work/xev.log"; then
    fail "windows appeared on the foreign display: $(grep -A3 'CreateNotify' "$work/xev.log" | head -20)"
fi
echo "foreign display: the window tests ran on displays of their own"
