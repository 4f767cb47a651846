#!/usr/bin/env bash
# scripts/check-boundary fails on a call of the C library's file or process functions, or an include of
# inih's header, planted in a copy of the tree in the game's folders, the toolkit or a new room; it lets pass
# what only looks like one (a member, a declaration, a comment, the file services themselves, the programs'
# own rooms). The real tree passes it.
set -uo pipefail
source=${MORVANE_SOURCE_DIR:?}
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
work=$(mktemp -d /tmp/morvane-boundary.XXXXXX)
trap 'rm -rf "$work"' EXIT
check=$source/scripts/check-boundary

out=$(bash "$check" "$source" 2>&1) || fail "the real tree does not pass: $out"

# FILE|LINE OF CODE|expected: fails or passes
cases=(
  'scenario/planted.cpp|void f() { std::FILE* f = fopen("x", "r"); }|fails'
  'player/planted.cpp|bool f() { struct stat st; return ::stat("x", &st) == 0; }|fails'
  'graphics/planted.cpp|int f() { return access("x", 0); }|fails'
  'sound/planted.cpp|void f() { std::system("ls"); }|fails'
  'shell/planted.cpp|void f() { exit(1); }|fails'
  'platform/planted.cpp|void f() { if (fork() == 0) execlp("a", "a", nullptr); }|fails'
  'platform/audio/planted.cpp|int f() { return ::open("x", 0); }|fails'
  'platform/planted.h|inline void f() { std::remove("x"); rename("x", "y"); }|fails'
  'extras/planted.cpp|void f() { unlink("x"); }|fails'
  'comforts/planted.cpp|void f() { auto p = popen("ls", "r"); }|fails'
  'scenario/planted.cpp|#include <ini.h>|fails'
  'scenario/planted.cpp|void f(Media& m) { m.open("x"); p->remove(1); Store::rename(2); }|passes'
  'player/planted.h|struct A { bool open(const char* name); static int exit(int); };|passes'
  'shell/planted.cpp|// fopen("x") is not called here; "system(" neither /* stat(x) */|passes'
  'scenario/planted.cpp|#include "platform/files/ini.h"|passes'
  'platform/files/planted.cpp|int f() { return ::open("x", 0); }|passes'
  'platform/process.cpp|void f() { _exit(1); }|passes'
  'app/planted.cpp|void f() { std::exit(0); }|passes'
  'tools/planted.cpp|void f() { std::system("dot"); }|passes'
)
for c in "${cases[@]}"; do
    IFS='|' read -r file code expected <<<"$c"
    tree=$work/tree
    rm -rf "$tree"
    mkdir -p "$tree"
    cp -r "$source/src" "$tree/src"
    mkdir -p "$(dirname "$tree/src/$file")"
    printf '%s\n' "$code" >>"$tree/src/$file"
    out=$(bash "$check" "$tree" 2>&1); status=$?
    if [ "$expected" = fails ]; then
        [ "$status" -ne 0 ] || fail "check-boundary let pass in src/$file: $code"
        grep -q "^src/$file:" <<<"$out" || fail "check-boundary did not name src/$file: $out"
    else
        [ "$status" -eq 0 ] || fail "check-boundary refused in src/$file: $code: $out"
    fi
done

# The build runs the same check: a planted call fails it.
grep -q 'scripts/check-boundary' "$source/CMakeLists.txt" || fail "the build does not run check-boundary"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "boundary: planted calls and includes fail the check"
