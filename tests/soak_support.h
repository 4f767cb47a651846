#pragma once
// What the soak tests share: a copy of the demo game to play, the process's resident memory, and whether the
// sanitizer's quarantine makes it meaningless.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

inline long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory stays flat: from the third round on, the resident memory of each round stays within a megabyte of the
// most the first two reached (they fill the glyph cache and load the pictures). Measured in the plain build
// only: the sanitizer's quarantine keeps freed memory on purpose.
inline void expectFlatMemory(const std::vector<long>& rssPerRound) {
    if (kAddressSanitizer || rssPerRound.size() < 3) return;
    constexpr long kToleranceKiB = 1024;
    const long warm = *std::max_element(rssPerRound.begin(), rssPerRound.begin() + 2);
    for (size_t r = 2; r < rssPerRound.size(); ++r)
        EXPECT_LE(rssPerRound[r], warm + kToleranceKiB)
            << "VmRSS grew to " << rssPerRound[r] << " KiB in round " << r << " from " << warm << " KiB";
}

// A copy of the bundled demo in a folder of its own (so that the game folder of the build stays as it was
// staged), both the program folder and the current directory; skipped when no demo is staged.
class DemoGameSoak : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path game = MORVANE_GAME_DIR;
        std::error_code ec;
        if (!fs::exists(game / "3RD.SCN", ec)) GTEST_SKIP() << "no demo game staged in " << game;
        for (const fs::directory_entry& e : fs::directory_iterator(game))
            fs::copy(e.path(), fs::path(dir.path()) / e.path().filename(), fs::copy_options::recursive);
    }

    TempGameDir dir;
};

}  // namespace testing_support
