# Sourced by the window tests: start_private_xvfb DIR [WxHxD] starts an Xvfb of its own, sets xvfb_pid and exports
# DISPLAY; it returns 1 (with the server's log on standard output) when none starts. Xvfb picks a free
# display itself and writes its number once it accepts clients, so tests starting servers at the same
# time never share one, and none connects to a server still starting. -noreset: by default the server
# resets when its last client leaves, and a program started in those moments cannot open the display.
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
