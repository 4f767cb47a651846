#!/usr/bin/env bash
# The Debian package made from the build tree: lintian, desktop-file-validate and appstreamcli find nothing
# to report, and the package, unpacked into a scratch root, plays as installed: the demo from its data
# folder (its flags in the user's data folder), a --game folder, the desktop entry's command line, and
# morvane-scn check on the installed demo. With MORVANE_TEST_DPKG=1 (and root) it is also installed on the
# machine with dpkg -i and removed again.
set -uo pipefail
bin=${MORVANE_BIN:?}
build=$(cd "$(dirname "$bin")" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
if grep -q '^MORVANE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "package: skipped in a sanitized build (the package is made from the plain one)"
    exit 0
fi
for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$work"/out/morvane_*.deb)
control=$(dpkg-deb -f "$deb" Depends Recommends)
# dpkg-shlibdeps sees the linked libraries; those opened at run time and the fonts must be named by hand.
for need in libfluidsynth3 libsdl2-image-2.0-0 libgif7 libgettextpo0 fonts-ipafont-gothic fonts-ipafont-mincho \
    timgm6mb-soundfont; do
    grep -q "$need" <<<"$control" || fail "the package does not depend on $need: $control"
done
# Those are opened on first use, so the loader maps none of them before the first frame.
needed=$(readelf -d "$bin" | awk '/NEEDED/ {print $NF}')
for late in libfluidsynth libSDL2_image libgif libgettextpo; do
    grep -q "$late" <<<"$needed" && fail "the player is linked with $late, which it opens on first use: $needed"
done

if command -v lintian >/dev/null; then
    out=$(lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges'); code=$?
    [ -z "$out" ] || fail "lintian: $out"
else
    fail "lintian is not installed (scripts/setup installs it)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || { fail "the package does not unpack"; exit 1; }
for path in usr/games/morvane usr/games/morvane-scn usr/share/games/morvane/demo/3RD.SCN \
    usr/share/applications/org.morvane.Morvane.desktop usr/share/metainfo/org.morvane.Morvane.metainfo.xml \
    usr/share/man/man6/morvane.6.gz usr/share/man/man1/morvane-scn.1.gz usr/share/doc/morvane/copyright \
    usr/share/doc/morvane/morvane.conf.example usr/share/doc/morvane/authoring.md; do
    [ -e "$root/$path" ] || fail "the package lacks /$path"
done
for size in 32 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/org.morvane.Morvane.png
    [ "$(file -b "$icon" 2>/dev/null | grep -o "$size x $size")" = "$size x $size" ] || fail "no $size px icon: $(file -b "$icon")"
done
[ -z "$(find "$root/usr/share/games/morvane/demo" -iname 'QUVSAVE0.SAV')" ] || fail "the package holds a flag file"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$root/usr/share/applications/org.morvane.Morvane.desktop" 2>&1)
    [ -z "$out" ] || fail "desktop-file-validate: $out"
else
    fail "desktop-file-validate is not installed (scripts/setup installs it)"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/org.morvane.Morvane.metainfo.xml" 2>&1) ||
        fail "appstreamcli: $out"
    grep -qE '^[EWI]:' <<<"$out" && fail "appstreamcli: $out"
else
    fail "appstreamcli is not installed (scripts/setup installs it)"
fi

# plays ROOT [ARGS...]: the installed player, started from an empty folder with a fresh home.
printf 'wait 10\nflag 42 on\nexit\n' >"$work/set.run"
printf 'wait 10\nstate\n' >"$work/state.run"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=
mkdir -p "$work/here"
check_installed() {  # check_installed ROOT
    local r=$1 games=$1/usr/games
    out=$(cd "$work/here" && "$games/morvane" --headless --mute --run "$work/set.run" 2>&1) || fail "the installed demo: $out"
    ls "$HOME"/.local/share/morvane/*/QUVSAVE0.SAV >/dev/null 2>&1 || fail "the installed demo's flags are not in the data folder"
    [ -z "$(ls -A "$work/here")" ] || fail "files were made where the installed player was started"
    [ -z "$(find "$r/usr/share/games/morvane/demo" -iname 'QUVSAVE0.SAV')" ] || fail "the installed demo got a flag file"
    out=$(cd "$work/here" && "$games/morvane" --headless --mute --run "$work/state.run" 2>/dev/null)
    grep -q '"Flags":{"42":-1}' <<<"$out" || fail "the installed demo's flags were not read back: $out"
    # The desktop entry's command line, with the runner's options added.
    local entry=$r/usr/share/applications/org.morvane.Morvane.desktop
    exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/ s/^Exec=//p' "$entry")
    out=$(cd "$work/here" && PATH=$games:$PATH $exec_line --headless --mute --run "$work/state.run" 2>&1)
    grep -q '"SceneMax":[1-9]' <<<"$out" || fail "the desktop entry's command \"$exec_line\" did not play: $out"
    # Its action "Continue" shows the place the last game was left at.
    printf 'step until TitlePhase 3\nclick\nstep until Snum 5\nexit\n' >"$work/leave.run"
    out=$(cd "$work/here" && "$games/morvane" --headless --mute --run "$work/leave.run" 2>&1) || fail "the installed demo: $out"
    continue_line=$(sed -n '/^\[Desktop Action Continue\]/,/^\[/ s/^Exec=//p' "$entry")
    [ "$continue_line" = "morvane --continue" ] || fail "the desktop entry's action Continue runs \"$continue_line\""
    out=$(cd "$work/here" && PATH=$games:$PATH $continue_line --headless --mute --run "$work/state.run" 2>&1)
    grep -q '"Snum":5,.*"TitlePhase":0' <<<"$out" || fail "the action Continue did not continue: $out"
    rm -rf "$work/game"; cp -r "$r/usr/share/games/morvane/demo" "$work/game"
    out=$("$games/morvane" --headless --mute --game "$work/game" --run "$work/set.run" 2>&1) || fail "--game: $out"
    [ "$(stat -c %s "$work/game/QUVSAVE0.SAV" 2>/dev/null)" = 492 ] || fail "--game: the flags are not in the game folder"
    out=$("$games/morvane-scn" check "$r/usr/share/games/morvane/demo" 2>&1) || fail "morvane-scn check on the installed demo: $out"
    rm -rf "$HOME"
}
check_installed "$root"
# Moved elsewhere, the tree still finds its demo.
mv "$root" "$work/moved"
check_installed "$work/moved"

if [ "${MORVANE_TEST_DPKG:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    if dpkg-query -W morvane >/dev/null 2>&1; then
        fail "a morvane package is installed already; not replacing it"
    elif dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { apt-get install -f -y >>"$work/dpkg.log" 2>&1; }; then
        check_installed /
        dpkg -r morvane >>"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
    else
        fail "dpkg -i: $(cat "$work/dpkg.log")"
    fi
fi
[ "$failures" -eq 0 ] || exit 1
echo "package: ok"
