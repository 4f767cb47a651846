#!/usr/bin/env bash
# A real client no one here wrote: the texthooker-ui page (../shared/clients/texthooker-ui, MIT) in headless
# Chromium, connected to --text-hook ws at its default ws://localhost:6677, shows the lines of a whole round
# of the demo in order (tests/shell/texthooker_page.py). SHOT_DIR=DIR keeps the page's screenshot there.
# Needs MORVANE_BIN, MORVANE_GAME_DIR and MORVANE_SOURCE_DIR; skipped without chromium or the page.
set -u
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
DEMO=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the built demo game}
SRC=${MORVANE_SOURCE_DIR:?set MORVANE_SOURCE_DIR to the source tree}
page=${TEXTHOOKER_UI:-$SRC/../shared/clients/texthooker-ui}
[ -f "$page/index.html" ] || page=/work/shared/clients/texthooker-ui
if ! command -v chromium > /dev/null || [ ! -f "$page/index.html" ]; then
    echo "texthooker-ui: skipped (chromium or the page is missing)"
    exit 0
fi
work=$(mktemp -d /tmp/morvane-texthooker.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
# The page is read-only where it is kept: a copy, with a start page of the same origin that lets new lines
# in while the page is paused (it starts paused).
cp -r "$page" "$work/page"
cat > "$work/page/start.html" <<'HTML'
<!doctype html><script>
localStorage.setItem('bannou-texthooker-allowNewLineDuringPause', '1');
location.replace('index.html');
</script>
HTML
cp -r "$DEMO" "$work/game"
timeout 600 /usr/bin/python3 "$SRC/tests/shell/texthooker_page.py" "$BIN" "$work/game" "$SRC/tests/scripts/full_round.run" \
    "$work/page" "$work"
code=$?
[ -n "${SHOT_DIR:-}" ] && [ -f "$work/texthooker-ui.png" ] && cp "$work/texthooker-ui.png" "$SHOT_DIR/"
[ "$code" = 0 ] || { echo "FAIL: the page's round; the game said: $(cat "$work/game.err")"; exit 1; }
echo "texthooker-ui: passed"
