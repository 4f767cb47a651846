# Sourced by the tests that run other tests: make_scratch_build BUILD DIR lays out DIR as the build tree BUILD
# is laid out for ctest (its shell and runner tests, the programs, the staged demo and a build/game made from
# it as the build makes it), so those tests can be run there with `ctest --test-dir DIR` while the real tree's
# ctest goes on, and whatever is done to DIR/game leaves the real build/game alone.
make_scratch_build() {
    local real=$1 dir=$2 quoted
    mkdir -p "$dir/tests" "$dir/demo"
    ln -s "$real/morvane" "$dir/morvane"
    ln -s "$real/morvane-scn" "$dir/morvane-scn"
    cp "$real/CMakeCache.txt" "$dir/CMakeCache.txt"
    cp -r "$real/demo/game" "$dir/demo/game"
    cp -r "$dir/demo/game" "$dir/game"
    quoted=$(printf '%s' "$real" | sed 's/[][\.*^$#]/\\&/g')
    printf 'subdirs("tests")\n' >"$dir/CTestTestfile.cmake"
    # The unit tests stay out: they read no game folder of the build but the staged one.
    grep -v '^include(' "$real/tests/CTestTestfile.cmake" |
        sed "s#$quoted\\([/\";]\\)#$dir\\1#g" >"$dir/tests/CTestTestfile.cmake"
}
