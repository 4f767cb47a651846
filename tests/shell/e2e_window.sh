#!/usr/bin/env bash
# The demo played through in the real window as a player plays it: the opening to its title, the title
# click, the story with Enter and clicks on the first choice of each set, the ending fade, the whole staff
# roll, the click after its last page, the opening again, and the close box with its notice.
# Screenshots are checked at the title, a scene with a sprite, a choice and the staff-roll pages.
# Needs MORVANE_BIN and MORVANE_GAME_DIR; starts its own Xvfb. MORVANE_E2E_SHOTS=DIR keeps the screenshots
# there; otherwise they are kept only when a check fails.
set -euo pipefail
BIN=${MORVANE_BIN:?set MORVANE_BIN to the morvane executable}
GAME=${MORVANE_GAME_DIR:?set MORVANE_GAME_DIR to the demo game folder}

. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/private_xvfb.sh"
need_tools Xvfb xdotool import convert python3
if ! convert -version 2>/dev/null | grep -q ImageMagick; then
    echo "skipped: convert is not ImageMagick's"
    exit 0
fi
[ -f "$GAME/3RD.SCN" ] || { echo "FAIL: no demo game in $GAME"; exit 1; }

start_window_test /tmp/morvane-e2e.XXXXXX
shots=${MORVANE_E2E_SHOTS:-$work/shots}
mkdir -p "$shots"
started=$SECONDS

log() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

# ---- A private X server ----
unset DISPLAY
private_display "$work"


# ---- Screenshots and measures. Every position below is in client pixels (634 x 436 under the menu bar) ----
MENU=19
snap() {  # snap FILE: the client area as the screen shows it
    import -window root -crop "634x436+$cx+$((cy + MENU))" +repage "$1"
}
# Fraction of pixels that are not pure white in the region.
ink() { convert "$1" -crop "$2" +repage -fill black +opaque white -colorspace gray -format '%[fx:1-mean]' info:; }
# Fraction of pixels that are pure white in the region.
white() { convert "$1" -crop "$2" +repage -fill black +opaque white -colorspace gray -format '%[fx:mean]' info:; }
# Fraction of pixels that are pure red (a choice under the mouse) in the region.
red() {
    convert "$1" -crop "$2" +repage -fill black -opaque white -fill white -opaque 'rgb(255,0,0)' -fill black +opaque white \
        -colorspace gray -format '%[fx:mean]' info:
}
# Mean brightness of the region, 0 ... 1.
brightness() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
# Pixels that differ between two client shots, leaving out the blinking "▼" marker.
changed_pixels() {
    convert "$1" "$2" -compose difference -composite -fill black -draw 'rectangle 585,396 626,432' \
        -colorspace gray -threshold 3% -format '%[fx:round(mean*w*h)]' info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# settle FILE [SECONDS]: waits until the client has stopped changing (no typing, no transition running)
# for three shots in a row, and leaves the last one in FILE.
settle() {
    local out=$1 limit=$((SECONDS + ${2:-30})) same=0
    snap "$work/settle_prev.png"
    while [ "$SECONDS" -lt "$limit" ]; do
        sleep 0.15
        snap "$work/settle_cur.png"
        if [ "$(changed_pixels "$work/settle_prev.png" "$work/settle_cur.png")" -lt 20 ]; then
            same=$((same + 1))
        else
            same=0
        fi
        mv "$work/settle_cur.png" "$work/settle_prev.png"
        if [ "$same" -ge 2 ]; then
            mv "$work/settle_prev.png" "$out"
            return 0
        fi
    done
    mv "$work/settle_prev.png" "$out"
    return 1
}

gone() { ! kill -0 "$game_pid" 2>/dev/null; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds, or the time is up
    local limit=$((SECONDS + $1)); shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$limit" ] || return 1
        sleep 0.1
    done
}
main_window() { xdotool search --all --onlyvisible --pid "$game_pid" --name Morvane 2>/dev/null | head -1; }
have_main() { [ -n "$(main_window)" ]; }
other_window() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
        [ "$w" != "$W" ] && { echo "$w"; return 0; }
    done
    return 1
}
have_other() { other_window >/dev/null; }

click_at() { xdotool mousemove --window "$W" "$1" $(($2 + MENU)) click 1; }
press() { xdotool key "$1"; }

# Layout of the client: the text window at 13,312 with its choice rows, the in-game scene view.
TEXT_X=13 TEXT_Y=312
band() { echo "560x$2+$((TEXT_X + 2))+$((TEXT_Y + $1))"; }  # band TOP HEIGHT: a strip of the text window
SCENE_INNER="396x276+119+20"   # the in-game scene view (117,18, 400 x 280) inside its border
FRAME_STRIP="100x290+4+4"      # the window background left of the in-game scene view
CAPTION="328x82+273+318"       # where the staff roll prints its white lines

# The three choice lines are on screen: ink in each choice row, none in the gaps between them.
choices_shown() {
    local f=$1
    above "$(ink "$f" "$(band 18 22)")" 0.01 && above "$(ink "$f" "$(band 50 22)")" 0.01 &&
        above "$(ink "$f" "$(band 82 22)")" 0.01 && below "$(ink "$f" "$(band 43 4)")" 0.002 &&
        below "$(ink "$f" "$(band 75 4)")" 0.002 && below "$(ink "$f" "$(band 3 12)")" 0.002
}
# A staff-roll page: the picture over the whole client (no text window, no window background around a
# scene view) with white lines in the caption area.
staff_page() {
    local f=$1 w
    w=$(white "$f" "$CAPTION")
    above "$w" 0.003 && below "$w" 0.4 && below "$(white "$f" 240x100+20+320)" 0.05 &&
        above "$(difference "$f" "$shots/background.png" "$FRAME_STRIP")" 0.05
}

# ---- The demo in a copy of its folder, a first play ----
demo="$work/demo"
cp -r "$GAME" "$demo"
rm -f "$demo/QUVSAVE0.SAV"
for name in hoge GAKKO; do
    file=$(find "$demo" -maxdepth 1 -iname "$name.quv" | head -1)
    convert "BMP:$file" "$work/$name.png"
done

(cd "$demo" && exec "$BIN" --game "$demo" --mute --scale 1) >"$work/game.log" 2>&1 &
game_pid=$!
wait_for 10 have_main || die "no window appeared"
W=$(main_window)
read -r cx cy < <(xdotool getwindowgeometry "$W" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
xdotool windowfocus "$W" 2>/dev/null || true
log "window $W at $cx,$cy"

# ---- The opening, up to its title: the last title picture fades out, the opening picture is wiped in,
#      then the fairy and the lettering are drawn over it and the title waits ----
lettering="470x90+40+45"
title_ready() {
    settle "$work/title.png" 5 && above "$(difference "$work/title.png" "$work/hoge.png" "$lettering")" 0.05
}
wait_for 30 title_ready || die "the opening did not reach its title"
cp "$work/title.png" "$shots/1_title.png"
b=$(brightness "$shots/1_title.png" 634x436+0+0)
above "$b" 0.1 || fail "the title is black (mean brightness $b)"
d=$(difference "$shots/1_title.png" "$work/hoge.png" "$lettering")
above "$d" 0.05 || fail "the title lettering is missing (difference from the bare picture $d)"
# Where no sprite lies, the opening picture shows as it is (the hill at the lower left).
hill=$(difference "$shots/1_title.png" "$work/hoge.png" 300x60+0+370)
below "$hill" 0.02 || fail "the title's lower left is not the opening picture (difference $hill)"
log "title: brightness $b, lettering differs from the bare picture by $d, the hill by $hill"

# ---- The title click: a fade-out, then the scene view takes its in-game place, still black ----
click_at 300 200
in_game_view() {
    settle "$work/view.png" 5 && below "$(brightness "$work/view.png" "$SCENE_INNER")" 0.02 &&
        above "$(difference "$work/view.png" "$shots/1_title.png" "$FRAME_STRIP")" 0.05
}
wait_for 20 in_game_view || die "the title click did not lead to the in-game scene view"
log "in-game scene view"

# ---- The first steps: the school wiped in (the background alone), then lines until a sprite joins it ----
step() {  # step FILE [KEY]: Enter (or the key), then wait until the game is still again
    press "${2:-Return}"
    settle "$1" 30 || die "the game did not come to rest after a step"
}
step "$work/step.png"
d=$(difference "$work/step.png" "$work/GAKKO.png" "$SCENE_INNER" 396x276+0+0)
below "$d" 0.005 || fail "the first step did not show the school in the scene view at 117,18 (difference $d)"
cp "$work/step.png" "$shots/background.png"
sprite=no
for i in $(seq 8); do
    step "$work/step.png"
    d=$(difference "$work/step.png" "$shots/background.png" 176x250+229+46)
    if above "$d" 0.05; then
        sprite=yes
        cp "$work/step.png" "$shots/2_sprite.png"
        rest=$(difference "$work/step.png" "$shots/background.png" 100x276+119+20)
        below "$rest" 0.01 || fail "the background beside the sprite changed (difference $rest)"
        ink=$(ink "$work/step.png" "$(band 3 40)")
        above "$ink" 0.01 || fail "the sprite's scene shows no text"
        log "sprite after $((i + 1)) steps: differs from the background by $d, beside it by $rest"
        break
    fi
done
[ "$sprite" = yes ] || fail "no sprite appeared over the school in the first steps"

# ---- The story: Enter and Space by turns until a choice set shows, then a click on its first line, to the
#      staff roll. After the first choice Esc turns on instant text ----
choice_sets=0
steps=0
limit=$((SECONDS + 180))
while :; do
    [ "$SECONDS" -lt "$limit" ] || die "the story did not reach the staff roll"
    if [ $((steps % 2)) = 0 ]; then key=Return; else key=space; fi
    step "$work/step.png" "$key"
    steps=$((steps + 1))
    if [ "$choice_sets" = 1 ] && [ -z "${instant:-}" ]; then
        instant=yes
        press Escape
        step "$work/step.png"
        steps=$((steps + 1))
        i=$(ink "$work/step.png" "$(band 3 100)")
        above "$i" 0.01 || fail "in instant text the step shows no text (ink $i)"
        cp "$work/step.png" "$shots/3_instant_text.png"
        log "Esc: instant text, the next step shows its line at once (ink $i)"
    fi
    if staff_page "$work/step.png"; then break; fi
    if choices_shown "$work/step.png"; then
        # The line under the mouse turns red: the choices are live.
        xdotool mousemove --window "$W" 150 $((TEXT_Y + 30 + MENU)) sleep 0.1 mousemove --window "$W" 152 $((TEXT_Y + 30 + MENU))
        sleep 0.3
        snap "$work/hover.png"
        r=$(red "$work/hover.png" "$(band 16 26)")
        above "$r" 0.005 || fail "the first choice does not light up under the mouse (red fraction $r)"
        r3=$(red "$work/hover.png" "$(band 48 58)")
        below "$r3" 0.0001 || fail "the other choices light up too (red fraction $r3)"
        choice_sets=$((choice_sets + 1))
        if [ "$choice_sets" = 1 ]; then
            cp "$work/step.png" "$shots/3_choice.png"
            cp "$work/hover.png" "$shots/3_choice_hover.png"
            log "first choices after $steps steps (first line red under the mouse: $r)"
        fi
        click_at 150 $((TEXT_Y + 30))
        settle "$work/step.png" 30 || die "the game did not come to rest after a choice"
        choices_shown "$work/step.png" && die "the choices stayed on screen after a click on the first one"
    fi
done
[ "$choice_sets" -ge 1 ] || fail "no choice set was shown on the way"
log "staff roll after $steps steps and $choice_sets choice sets"

# ---- The staff roll: ten pages, 7 s apart; clicks and keys do nothing until the last ----
cp "$work/step.png" "$shots/4_staff_page0.png"
w=$(white "$shots/4_staff_page0.png" "$CAPTION")
log "staff page 0: white caption pixels $w"
click_at 300 200
press Return
page=0
last="$shots/4_staff_page0.png"
limit=$((SECONDS + 100))
while [ "$page" -lt 9 ]; do
    [ "$SECONDS" -lt "$limit" ] || die "the staff roll stopped at page $page"
    sleep 0.5
    snap "$work/page.png"
    d=$(difference "$work/page.png" "$last" "$CAPTION")
    above "$d" 0.005 || continue
    # A new page: wait until its drawing is complete, then check it.
    settle "$work/page.png" 5 || true
    page=$((page + 1))
    cp "$work/page.png" "$shots/5_staff_page$page.png"
    last="$shots/5_staff_page$page.png"
    staff_page "$last" || fail "staff page $page is not a full-window page with white lines"
    log "staff page $page"
done
# The last page stays; the click after it fades out and the opening comes back without the title frames.
click_at 300 200
clicked=$SECONDS
clicks=1
back=no
limit=$((SECONDS + 40))
while [ "$SECONDS" -lt "$limit" ]; do
    sleep 0.5
    snap "$work/after.png"
    if [ "$(changed_pixels "$work/after.png" "$last")" -lt 20 ]; then
        # Nothing moved: the click came before the last page was up; a player clicks again.
        if [ $((SECONDS - clicked)) -ge 5 ] && [ "$clicks" -lt 3 ]; then
            click_at 300 200
            clicked=$SECONDS
            clicks=$((clicks + 1))
        fi
        continue
    fi
    if settle "$work/after.png" 5 && below "$(difference "$work/after.png" "$shots/1_title.png" 634x436+0+0)" 0.01; then
        back=yes
        break
    fi
done
[ "$back" = yes ] || die "the opening did not come back after the staff roll"
cp "$work/after.png" "$shots/6_title_again.png"
log "back at the title ($clicks click(s) after the last page)"

# ---- The close box: the notice, answered with Enter; the flags are written ----
python3 "$(dirname "$0")/wm_close.py" "$W"
wait_for 10 have_other || die "closing the window showed no notice"
B=$(other_window)
xdotool mousemove --window "$B" 20 20
xdotool windowfocus "$B" 2>/dev/null || true
press Return
wait_for 15 gone || die "the program did not end after the notice"
wait "$game_pid" 2>/dev/null || true
game_pid=
size=$(stat -c %s "$demo/QUVSAVE0.SAV" 2>/dev/null || echo none)
[ "$size" = 492 ] || fail "QUVSAVE0.SAV has $size bytes, not 492"
# Flag 20 remembers a play seen to the end: -1 at offset 2 * (20 - 10).
seen=$(od -An -tx1 -j20 -N2 "$demo/QUVSAVE0.SAV" 2>/dev/null | tr -d ' \n')
[ "$seen" = ffff ] || fail "flag 20 in QUVSAVE0.SAV is '$seen', not ffff (seen to the end)"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
log "end to end in the real window: all checks passed"
