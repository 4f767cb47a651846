#!/usr/bin/env bash
# --timer-clock through the headless runner: exact intervals by default, else the title pictures change on
# the ticks of the clock (the game's 5 ms timer raised to 10 ms, so on every 15.625 ms tick); the setting
# of the same name, with the command line winning.
set -uo pipefail
bin=${MORVANE_BIN:?} demo=${MORVANE_GAME_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/game"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME=$work/config
conf=$work/config/morvane/morvane.conf
mkdir -p "$(dirname "$conf")"
for _ in $(seq 1 100); do printf 'wait 1\nstate\n'; done >"$work/watch.run"
# frames [OPTIONS...]: each title picture number with the millisecond it came at, over the first 100 ms.
frames() {
    "$bin" --headless --mute --game "$work/game" --run "$work/watch.run" "$@" 2>&1 |
        sed -E 's/.*"OpeningFrame":([0-9]+).*"time":([0-9]+).*/\1@\2/' | awk -F@ '$1 != p { printf "%s ", $0; p = $1 }'
}
exact="1@5 2@10 3@15 4@20 5@25 6@30 7@35 8@40 9@45 10@50 11@55 12@60 13@65 14@70 15@75 16@80 17@85 "
ticks="1@16 2@32 3@47 4@63 5@79 6@94 "  # 15.625, 31.25, 46.875, 62.5, 78.125, 93.75
check() {  # check CASE WANT OPTIONS...
    local case=$1 want=$2; shift 2
    got=$(frames "$@")
    [ "$got" = "$want" ] || fail "$case: the frames came at \"$got\", not \"$want\""
}
check "the default" "$exact"
check "exact" "$exact" --timer-clock exact
check "15.625" "$ticks" --timer-clock 15.625
check "a 10 ms clock" "1@10 2@20 3@30 4@40 5@50 6@60 7@70 8@80 9@90 10@100 " --timer-clock 10
printf 'timer-clock = 15.625\n' >"$conf"
check "the setting" "$ticks"
check "the command line over the setting" "$exact" --timer-clock exact
rm -f "$conf"

for bad in 0 0.5 1001 15.6251 abc 15. .5 -3 ""; do
    out=$("$bin" --headless --mute --game "$work/game" --run "$work/watch.run" --timer-clock "$bad" 2>&1); code=$?
    [ "$code" -eq 2 ] && grep -q "^morvane: --timer-clock is exact or a tick in milliseconds" <<<"$out" ||
        fail "--timer-clock \"$bad\" was not refused ($code): $(head -2 <<<"$out")"
done
printf 'timer-clock = fast\n' >"$conf"
out=$("$bin" --headless --mute --game "$work/game" --run "$work/watch.run" 2>&1)
grep -q "$conf:1: timer-clock is exact or a tick in milliseconds from 1 to 1000, not \"fast\"; skipped" <<<"$out" ||
    fail "a bad setting was not named: $(head -3 <<<"$out")"
grep -q -- "--timer-clock MS|exact" <<<"$("$bin" --help)" || fail "--help does not name --timer-clock"
[ "$failures" -eq 0 ] || exit 1
echo "timer clock: passed"
