#!/usr/bin/env bash
# A missing Japanese font: the warning names the Debian package that brings it, whether another font stands
# in for it or none is found at all. Fontconfig is pointed at folders this test makes.
set -uo pipefail
bin=${MORVANE_BIN:?} game=${MORVANE_GAME_DIR:?}
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
printf 'step until TitlePhase 3\nclick\nstep until ChoiceWait -1\n' >"$work/play.run"

# fonts_conf NAME DIR: a fontconfig configuration that knows DIR only.
fonts_conf() {
    printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s/cache-%s</cachedir></fontconfig>\n' \
        "$2" "$work" "$1" >"$work/$1.conf"
}
mkdir "$work/empty"
fonts_conf none "$work/empty"
# One Latin font and nothing else, so that fontconfig stands it in for the IPA fonts.
latin=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null)
mkdir "$work/latin"
[ -f "$latin" ] && cp "$latin" "$work/latin/"
fonts_conf latin "$work/latin"

for setup in none latin; do
    out=$(FONTCONFIG_FILE="$work/$setup.conf" "$bin" --headless --mute --game "$work/game" --run "$work/play.run" \
          2>&1 >/dev/null) || fail "$setup: the play failed: $out"
    grep -q 'IPAGothic.*sudo apt install fonts-ipafont-gothic' <<<"$out" ||
        fail "$setup: the warning does not name fonts-ipafont-gothic: $out"
done
[ -f "$latin" ] && { grep -q 'is not installed (sudo apt install fonts-ipafont-gothic); using' <<<"$out" ||
    fail "latin: the stand-in is not named: $out"; }
echo "font_package: passed"
