# Sourced by the window tests, with lib/checks.sh before it.
#
# start_private_xvfb DIR [WxHxD] starts an Xvfb of its own, sets xvfb_pid and exports DISPLAY; it returns 1
# (with the server's log on standard output) when none starts. Xvfb picks a free display itself and writes its
# number once it accepts clients, so tests starting servers at the same time never share one, and none
# connects to a server still starting. -noreset: by default the server resets when its last client leaves, and
# a program started in those moments cannot open the display.
start_private_xvfb() {
    local dir=$1 screen=${2:-1024x768x24}
    exec 3>"$dir/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$dir/display" ] || { cat "$dir/xvfb.log"; return 1; }
    DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
    export DISPLAY
    # No session bus here: libdbus would start one through the display (dbus-launch), and SDL's start
    # waited on it, under load for longer than the tests wait for a window. A bus that is not there
    # fails at once.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
}

# game_window PID: the id of the visible window of process PID once it shows (within ten seconds), on
# standard output; returns 1 when none shows.
game_window() {
    local found
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# start_openbox DIR: openbox as installed (not as the user running the tests set it up) on $DISPLAY; sets
# wm_pid; returns 1 (with its log on standard output) when it does not take the screen within 20 seconds.
start_openbox() {
    XDG_CONFIG_HOME="$1/wm-config" HOME="$1" openbox >"$1/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    cat "$1/openbox.log"
    return 1
}

# private_display DIR [openbox] [WxHxD]: the test's own Xvfb in DIR, and openbox on it when asked; when either
# does not start, the test fails there and stops, after that program's log.
private_display() {
    local dir=$1 wm='' screen=1024x768x24 word
    shift
    for word in "$@"; do
        if [ "$word" = openbox ]; then wm=openbox; else screen=$word; fi
    done
    start_private_xvfb "$dir" "$screen" || { fail "Xvfb did not start"; exit 1; }
    if [ -n "$wm" ]; then
        start_openbox "$dir" || { fail "openbox did not start"; exit 1; }
    fi
}

# stop_private_display: the window manager and the server end (wm_pid, xvfb_pid), the window manager first.
stop_private_display() {
    stop_processes "${wm_pid:-}" "${xvfb_pid:-}"
    wm_pid='' xvfb_pid=''
}

# start_window_test [TEMPLATE]: a work folder of the test's own in $work (from mktemp's TEMPLATE), no game,
# window manager or server yet (game_pid, wm_pid, xvfb_pid), and window_test_cleanup as the EXIT trap.
start_window_test() {
    work=$(mktemp -d ${1:+"$1"})
    game_pid='' wm_pid='' xvfb_pid=''
    trap window_test_cleanup EXIT
}

# window_test_cleanup: the EXIT trap of a window test: the game (game_pid) ends, then its display; the work
# folder $work goes unless a check failed or KEEP is set.
window_test_cleanup() {
    stop_processes "${game_pid:-}"
    game_pid=
    stop_private_display
    keep_or_remove "$work"
}
