#!/usr/bin/env bash
# Every command that the README's table of runner commands names is one the runner knows: a line of it,
# even with too many words, is never refused as an unknown command.
set -uo pipefail
bin=${MORVANE_BIN:?} game=${MORVANE_GAME_DIR:?} readme=${MORVANE_SOURCE_DIR:?}/README.md
fail_fast=1
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"

# The first column of the table, from "| command | does |" to the blank line after it; its first words.
names=$(awk '/^\| command \| does \|/ { on = 1; next } on && !/^\|/ { exit } on && !/^\|---/' "$readme" |
    cut -d'|' -f2- | sed 's/\\|/\//g' | cut -d'|' -f1 | grep -o '`[^`]*`' | tr -d '`' | cut -d' ' -f1 | sort -u)
[ "$(wc -l <<<"$names")" -ge 10 ] || fail "the README's table of runner commands was not found: $names"
for name in $names; do
    printf '%s w w w w w w w w w\n' "$name" > "$work/line.run"
    out=$("$bin" --headless --mute --game "$work/game" --run "$work/line.run" 2>&1 >/dev/null)
    case $out in *"unknown command"*) fail "the README names \"$name\", which the runner does not know: $out" ;; esac
done
echo "all $(wc -l <<<"$names") commands of the README are known to the runner"
