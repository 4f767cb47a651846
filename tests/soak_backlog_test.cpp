// Soak of the comforts: the bundled demo played by random gestures, most of them the backlog's (the wheel
// either way, Page Up and Page Down, L, Up, Down, Enter, Esc, Ctrl+C) over a backlog already at its bound,
// mixed with skip (Ctrl held and let go, Tab) and auto-forward (A) over a read state. The backlog never holds
// more than its bound, the game's state stays one the game can reach, the timers are held exactly while it is
// open, and memory stays flat from round to round. MORVANE_SOAK_ROUNDS sets the rounds of 2000 gestures (10
// by default; 100 for the 200 000 of bench/README.md).

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "extras/backlog.h"
#include "extras/extras.h"
#include "extras/read_state.h"
#include "platform/audio/media_control.h"
#include "platform/window/headless_host.h"
#include "platform/window/key_codes.h"
#include "shell/frmTextLoad.h"
#include "soak_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kAddressSanitizer;
using testing_support::residentKiB;

class BacklogSoak : public testing_support::DemoGameSoak {};

TEST_F(BacklogSoak, WheelAndKeysOverAFullBacklogKeepItBoundedAndMemoryFlat) {
    platform::HeadlessHost host;
    morvane::frmTextLoad form(host, morvane::GamePaths{dir.folder()});
    form.Form_Load();
    auto owned = std::make_unique<extras::Backlog>(host, extras::BacklogOptions{});
    extras::Backlog& backlog = *owned;
    form.extras().observe(std::move(owned));
    form.extras().useReadState(std::make_unique<extras::ReadState>(dir.file("read.state"), dir.path()));
    // At its bound from the start, with texts of a few lines each, so that every new entry pushes one out.
    for (int n = 0; n < int(extras::BacklogOptions::kDefaultLimit); ++n) {
        extras::ShownText s;
        s.kind = "text";
        s.record = n;
        s.text = "前のテキスト " + std::to_string(n) + std::string(size_t(n % 4) * 30, 'x');
        backlog.shown(s);
    }

    std::mt19937 random(20261231);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    const char* rounds = std::getenv("MORVANE_SOAK_ROUNDS");
    const int kRounds = rounds && std::atoi(rounds) > 2 ? std::atoi(rounds) : 10;
    constexpr int kPerRound = 2000;
    std::vector<long> rss;
    size_t opened = 0, skipping = 0, forwarding = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int g = 0; g < kPerRound; ++g) {
            const bool wasOpen = backlog.isOpen();
            try {
                switch (below(18)) {
                case 0: case 1: host.wheel(1 + below(3)); break;
                case 2: case 3: host.wheel(-1 - below(3)); break;
                case 4: host.key(platform::KeyPageUp); break;
                case 5: host.key(platform::KeyPageDown); break;
                case 6: host.key(platform::KeyL); break;
                case 7: host.key(below(2) ? platform::KeyUp : platform::KeyDown); break;
                case 8: host.key(platform::KeyReturn); break;
                case 9: host.key(platform::KeyEscape); break;
                case 10: host.key(platform::KeyC, platform::ShiftMaskCtrl); break;
                case 11: host.move(below(form.Form.clientWidth()), below(form.Form.clientHeight())); break;
                case 12: host.key(platform::KeyTab); break;
                case 13: host.key(platform::KeyA); break;
                case 14: host.key(platform::KeyControl, platform::ShiftMaskCtrl); break;  // held until case 15
                case 15: host.keyUp(platform::KeyControl); break;
                default: host.click(below(form.Form.clientWidth()), 322 + below(100)); break;
                }
                host.advance(uint64_t(below(300)));
            } catch (const platform::ProgramEnd&) {
                FAIL() << "the program ended (round " << round << ", gesture " << g << ")";
            }
            if (!wasOpen && backlog.isOpen()) ++opened;
            if (form.forwarding.skipping()) ++skipping;
            if (form.forwarding.autoForward()) ++forwarding;
            ASSERT_LE(backlog.entries().size(), extras::BacklogOptions::kDefaultLimit);
            ASSERT_EQ(host.loop().timersHeld(), backlog.isOpen());
            if (backlog.isOpen()) {
                ASSERT_LT(backlog.lit(), backlog.entries().size());
            }
            if (g % 10 == 0) {
                int x = 0, y = 0;
                (void)backlog.overlayPicture(x, y);  // drawn as the window would draw it
            }
        }
        backlog.shut();
        host.clipboard.clear();
        host.media().takeCommandLog();
        host.shownBoxes.clear();
        host.openedAddresses.clear();
        malloc_trim(0);
        rss.push_back(residentKiB());
    }
    std::string figures;
    for (long r : rss) figures += std::to_string(r) + " ";
    std::printf("comforts soak: %d gestures, backlog opened %zu times, skip on after %zu, auto after %zu; "
                "VmRSS per round (KiB): %s\n", kRounds * kPerRound, opened, skipping, forwarding, figures.c_str());
    EXPECT_GT(opened, size_t(kRounds));
    EXPECT_GT(skipping, size_t(0));
    EXPECT_GT(forwarding, size_t(0));
    EXPECT_EQ(backlog.entries().size(), extras::BacklogOptions::kDefaultLimit);
    testing_support::expectFlatMemory(rss);
}

}  // namespace
