// The diagnostics helper: one whole line on standard error, the program's name first, and "once per
// key" for the loaders that would otherwise repeat themselves.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/diagnostics.h"

using namespace platform;

// Captures standard error around the calls and compares the whole text, so a missing prefix or
// line end fails; even an empty message gives a full line. The program's name is state shared by
// the whole process, which the tests expect to be "morvane" unless they set it themselves.
TEST(Diagnostics, OneLineWithTheProgramsName) {
    testing::internal::CaptureStderr();
    diagnostic("picture \"x\" not loaded: not found");
    diagnosticf("sound file %s: %s", "a.wav", "not found");
    diagnosticf("first frame at %.3f (%s)", 0.25, "main");
    diagnostic("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "morvane: picture \"x\" not loaded: not found\n"
              "morvane: sound file a.wav: not found\n"
              "morvane: first frame at 0.250 (main)\n"
              "morvane: \n");
}

TEST(Diagnostics, LongFormattedLinesAreWrittenWhole) {
    // Long enough to show a line cut off at a small fixed buffer; the text after the path must
    // survive too.
    const std::string path(5000, 'p');
    testing::internal::CaptureStderr();
    diagnosticf("cannot open %s: %d", path.c_str(), 42);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "morvane: cannot open " + path + ": 42\n");
}

TEST(Diagnostics, TheToolsGiveTheirOwnName) {
    setDiagnosticName("morvane-scn");
    testing::internal::CaptureStderr();
    diagnostic("no command given");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(diagnosticName(), "morvane-scn");
    // Put back before the last check, so later tests see the usual name.
    setDiagnosticName("morvane");
    EXPECT_EQ(err, "morvane-scn: no command given\n");
}

TEST(Diagnostics, OncePerKeyAcrossThreads) {
    OncePerKey once;
    EXPECT_TRUE(once.first("a.wav"));
    EXPECT_FALSE(once.first("a.wav"));
    EXPECT_TRUE(once.first("b.wav"));

    OncePerKey shared;
    std::vector<int> firsts(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread counts in its own element, so only the OncePerKey is contended: 1600
            // calls, of which 200 may return true.
            for (int k = 0; k < 200; ++k) firsts[size_t(t)] += shared.first("key" + std::to_string(k)) ? 1 : 0;
        });
    for (std::thread& t : threads) t.join();
    int total = 0;
    for (int n : firsts) total += n;
    EXPECT_EQ(total, 200);  // each key is first exactly once
}
