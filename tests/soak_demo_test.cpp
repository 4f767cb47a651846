// Soak: the bundled demo played by 10 000 random gestures over several rounds, on the headless host.
// After every gesture the state must be one the game can reach, and memory must not grow from round to
// round once the first round has warmed the caches.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/window/event_loop.h"
#include "platform/window/headless_host.h"
#include "shell/frmTextLoad.h"
#include "soak_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kAddressSanitizer;
using testing_support::residentKiB;

// Why the state cannot be reached by the game, or empty when it can.
std::string unreachable(const morvane::frmTextLoad& f) {
    if (f.Snum < -1 || f.Snum > 1001) return "Snum " + std::to_string(f.Snum);
    if (f.CharPos < -1) return "CharPos " + std::to_string(f.CharPos);
    static const int kModes[] = {0, 2, 4, 5, 12, 14, 15};
    if (std::find(std::begin(kModes), std::end(kModes), f.FadeMode) == std::end(kModes))
        return "FadeMode " + std::to_string(f.FadeMode);
    if (f.FadeStep < 0 || f.FadeStep > 16) return "FadeStep " + std::to_string(f.FadeStep);
    if (f.TitlePhase > 3) return "TitlePhase " + std::to_string(f.TitlePhase);
    if (f.EndingPhase > 2) return "EndingPhase " + std::to_string(f.EndingPhase);
    if (f.CreditNo < 0 || f.CreditNo > 10) return "CreditNo " + std::to_string(f.CreditNo);
    if (f.ChoiceWait != 0 && f.ChoiceWait != -1) return "ChoiceWait " + std::to_string(f.ChoiceWait);
    if (f.Timer5.enabled() != (f.EndingPhase == 1)) return "Timer5 runs outside the staff roll";
    if (f.TitlePhase != 0 && f.EndingPhase != 0) return "title and staff roll at once";
    return {};
}

struct Point {
    int x, y;
};

// The middle of choice line n (0 ... 2) in client pixels.
Point choicePoint(const morvane::frmTextLoad& form, int n) {
    const platform::Label* labels[] = {&form.Label2, &form.Label3, &form.Label4};
    const platform::Label& l = *labels[n];
    const platform::PictureBox& window = form.Picture1;
    return {window.left() + window.clientOffset() + l.left() + l.width() / 2,
            window.top() + window.clientOffset() + l.top() + l.height() / 2};
}

// Clicks through the story, taking the first offered choice, until the title waits for its click.
void playToTheTitle(platform::HeadlessHost& host, morvane::frmTextLoad& form) {
    for (int guard = 0; guard < 5000; ++guard) {
        if (form.TitlePhase == 3 && form.FadeMode == 0 && !form.Timer3.enabled()) return;
        const Point p = form.ChoiceWait == -1 ? choicePoint(form, 0) : Point{1, 1};
        host.click(p.x, p.y);
        host.advance(200);
    }
}

class Soak : public testing_support::DemoGameSoak {};

TEST_F(Soak, RandomGesturesKeepTheStateReachableAndMemoryFlat) {
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    morvane::frmTextLoad form(host, morvane::GamePaths{dir.folder()});
    form.Form_Load();

    std::mt19937 random(20240611);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    static const char* const kAnswers[] = {"cancel", "retry", "continue", "ok"};
    constexpr int kRounds = 10, kPerRound = 1000;

    std::vector<long> rss;
    int titles = 0, staffRolls = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int g = 0; g < kPerRound; ++g) {
            const uint8_t titleBefore = form.TitlePhase, endingBefore = form.EndingPhase;
            std::string gesture;
            try {
                switch (below(16)) {
                case 0: case 1: case 2: case 3: case 4: {
                    const int x = below(form.Form.clientWidth()), y = below(form.Form.clientHeight());
                    gesture = "click " + std::to_string(x) + " " + std::to_string(y);
                    host.click(x, y);
                    break;
                }
                case 5: case 6: {
                    // In the middle of a choice line, so that the branches get taken.
                    const Point p = choicePoint(form, below(3));
                    gesture = "choose at " + std::to_string(p.x) + " " + std::to_string(p.y);
                    host.click(p.x, p.y);
                    break;
                }
                case 7: case 8: gesture = "key enter"; host.key(platform::KeyReturn); break;
                case 9: case 10: gesture = "key space"; host.key(platform::KeySpace); break;
                case 11: gesture = "key esc"; host.key(platform::KeyEscape); break;
                case 12: gesture = "key a"; host.key(65); break;
                case 13: {
                    const int x = below(form.Form.clientWidth()), y = below(form.Form.clientHeight());
                    gesture = "move";
                    host.move(x, y);
                    break;
                }
                case 14:
                    gesture = "menu about";
                    host.answers.push_back(kAnswers[below(4)]);
                    host.chooseMenu(form.mnuVer);
                    break;
                default:
                    gesture = "menu web";
                    host.chooseMenu(form.html);
                    break;
                }
                // Time between gestures: mostly a moment, now and then long enough for a staff-roll page.
                host.advance(below(20) == 0 ? uint64_t(2000 + below(6000)) : uint64_t(below(400)));
            } catch (const platform::ProgramEnd&) {
                FAIL() << "the program ended on gesture " << gesture << " (round " << round << ", " << g << ")";
            }
            host.answers.clear();
            const std::string why = unreachable(form);
            ASSERT_TRUE(why.empty()) << why << " after " << gesture << " (round " << round << ", gesture " << g
                                     << ")";
            if (titleBefore == 3 && form.TitlePhase == 0) ++titles;
            if (endingBefore != 2 && form.EndingPhase == 2) ++staffRolls;
        }
        // Memory is compared at the same place each round, the waiting title, with the logs the host keeps
        // for tests let go and the allocator's free pages returned: what remains is the game's own.
        try {
            playToTheTitle(host, form);
        } catch (const platform::ProgramEnd&) {
            FAIL() << "the program ended on its way to the title (round " << round << ")";
        }
        ASSERT_EQ(form.TitlePhase, 3) << "round " << round << " did not get back to the title";
        host.media().takeCommandLog();
        host.shownBoxes.clear();
        host.openedAddresses.clear();
        malloc_trim(0);
        rss.push_back(residentKiB());
    }

    std::string figures;
    for (long r : rss) figures += std::to_string(r) + " ";
    RecordProperty("rss_kib", figures);
    RecordProperty("titles", titles);
    RecordProperty("staff_rolls", staffRolls);
    std::printf("soak: %d title clicks, %d staff rolls, VmRSS per round (KiB): %s\n", titles, staffRolls,
                figures.c_str());

    EXPECT_GT(titles, 0) << "the gestures never got past the title";
    testing_support::expectFlatMemory(rss);
}

}  // namespace
