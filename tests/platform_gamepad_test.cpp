// The game controller's logic without SDL: bindings and their settings text, the stick's dead zone and the
// repeat of a held direction, and the bounds of a gamecontrollerdb.txt.

#include <gtest/gtest.h>

#include <string>

#include "platform/window/gamepad.h"
#include "platform/window/key_codes.h"

using namespace platform;

namespace {

TEST(PadBindings, TheDefaultsAndTheirNames) {
    const PadBindings b;
    EXPECT_EQ(b.action(PadButton::A), PadAction::Go);
    EXPECT_EQ(b.action(PadButton::B), PadAction::TextMode);
    EXPECT_EQ(b.action(PadButton::Start), PadAction::Exit);
    EXPECT_EQ(b.action(PadButton::Back), PadAction::About);
    EXPECT_EQ(b.action(PadButton::X), PadAction::Menu);
    EXPECT_EQ(b.action(PadButton::LeftShoulder), PadAction::Backlog);
    EXPECT_EQ(b.action(PadButton::DpadDown), PadAction::Down);
    EXPECT_EQ(b.action(PadButton::Y), PadAction::None);
    EXPECT_EQ(b.describe(), "");
    for (int i = 0; i < int(PadButton::Count); ++i)
        EXPECT_EQ(padButtonNamed(padButtonName(PadButton(i))), PadButton(i));
    EXPECT_EQ(padKey(PadAction::Go), KeyReturn);
    EXPECT_EQ(padKey(PadAction::TextMode), KeyEscape);
    EXPECT_EQ(padKey(PadAction::Menu), KeyF10);
    EXPECT_EQ(padKey(PadAction::Backlog), KeyPageUp);
    EXPECT_EQ(padKey(PadAction::Exit), 0);
}

TEST(PadBindings, ListsBindAnewOrAreRefusedWhole) {
    struct Case {
        const char* list;
        bool ok;
        const char* described;  // the bindings after it, as describe() lists them
    } cases[] = {
        {"go=b,text-mode=a", true, "go=b,text-mode=a"},
        {" exit = guide ", true, "exit=guide"},
        {"about=none", true, "about=none"},
        {"go=a,go=y", true, "go=a,go=y"},       // two buttons for one action
        {"menu=start", true, "exit=none,menu=start"},  // the button moves; exit is left without one
        {"go=z", false, ""},
        {"jump=a", false, ""},
        {"go", false, ""},
        {"", false, ""},
        {"go=b,jump=a", false, ""},             // nothing changes when one pair is wrong
    };
    for (const Case& c : cases) {
        PadBindings b;
        EXPECT_EQ(b.apply(c.list), c.ok) << c.list;
        EXPECT_EQ(b.describe(), c.described) << c.list;
        PadBindings again;
        if (c.ok) {
            ASSERT_TRUE(b.describe().empty() || again.apply(b.describe())) << c.list;
            EXPECT_EQ(again, b) << c.list;
        }
    }
}

TEST(PadDirections, AHeldDirectionRepeatsAfterADelay) {
    PadDirections d;
    EXPECT_EQ(d.nextDue(), UINT64_MAX);
    EXPECT_EQ(d.press(PadAction::Down, 1000), PadAction::Down);
    EXPECT_EQ(d.press(PadAction::Go, 1000), PadAction::Go);  // no repeat of its own, nor does it end the held one
    EXPECT_EQ(d.repeat(1000 + PadDirections::kRepeatDelayMs - 1), PadAction::None);
    EXPECT_EQ(d.nextDue(), 1000 + PadDirections::kRepeatDelayMs);
    EXPECT_EQ(d.repeat(1000 + PadDirections::kRepeatDelayMs), PadAction::Down);
    // Late: one repeat, then the interval from now.
    EXPECT_EQ(d.repeat(5000), PadAction::Down);
    EXPECT_EQ(d.repeat(5000 + PadDirections::kRepeatIntervalMs - 1), PadAction::None);
    EXPECT_EQ(d.repeat(5000 + PadDirections::kRepeatIntervalMs), PadAction::Down);
    d.release(PadAction::Up);  // another direction let go: Down still held
    EXPECT_NE(d.nextDue(), UINT64_MAX);
    d.release(PadAction::Down);
    EXPECT_EQ(d.repeat(99999), PadAction::None);
    d.press(PadAction::Up, 0);
    d.clear();
    EXPECT_EQ(d.nextDue(), UINT64_MAX);
}

TEST(PadDirections, TheStickLeansPastHalfAndComesBackWithinItsDeadZone) {
    const PadBindings bindings;
    PadDirections d;
    const int lean = PadDirections::kStickLean, dead = PadDirections::kStickDeadZone;
    EXPECT_EQ(d.stick(0, lean, bindings, 0), PadAction::None);        // not past the lean yet
    EXPECT_EQ(d.stick(0, lean + 1, bindings, 0), PadAction::Down);
    EXPECT_EQ(d.stick(0, 32767, bindings, 10), PadAction::None);      // still down: once only
    EXPECT_EQ(d.stick(0, dead + 1, bindings, 20), PadAction::None);   // between the two: still down
    EXPECT_EQ(d.repeat(PadDirections::kRepeatDelayMs), PadAction::Down);
    EXPECT_EQ(d.stick(0, dead, bindings, 30), PadAction::None);       // back within the dead zone
    EXPECT_EQ(d.nextDue(), UINT64_MAX);
    EXPECT_EQ(d.stick(0, -32768, bindings, 40), PadAction::Up);
    EXPECT_EQ(d.stick(-30000, -20000, bindings, 50), PadAction::Left); // the axis leaned to most
    EXPECT_EQ(d.stick(30000, 0, bindings, 60), PadAction::Right);
    // The stick follows the D-pad's bindings.
    PadBindings swapped;
    ASSERT_TRUE(swapped.apply("up=dpdown,down=dpup"));
    PadDirections s;
    EXPECT_EQ(s.stick(0, 32767, swapped, 0), PadAction::Up);
}

TEST(PadMappings, CommentsBlankAndOverlongLinesAreLeftOutAndTheCountIsBounded) {
    const std::string longLine(PadMappingText::kMaxLine + 1, 'x');
    const std::string exact(PadMappingText::kMaxLine, 'y');
    const std::string file = "# comment\n\n  \r\n" + longLine + "\nguid1,Pad,a:b0,\r\n" + exact + "\n" + longLine;
    const PadMappingText kept = boundPadMappings(file, "db.txt");
    EXPECT_EQ(kept.mappings, 2u);
    EXPECT_EQ(kept.text, "guid1,Pad,a:b0,\n" + exact + "\n");
    ASSERT_EQ(kept.notes.size(), 1u);
    EXPECT_EQ(kept.notes[0], "db.txt:4: 2 line(s) longer than 4096 bytes left out");

    std::string many;
    for (size_t i = 0; i < PadMappingText::kMaxMappings + 3; ++i) many += "g,Pad,a:b0,\n";
    const PadMappingText bounded = boundPadMappings(many, "db.txt");
    EXPECT_EQ(bounded.mappings, PadMappingText::kMaxMappings);
    ASSERT_EQ(bounded.notes.size(), 1u);
    EXPECT_EQ(bounded.notes[0], "db.txt: only the first 10000 mappings are read; 3 more left out");

    EXPECT_TRUE(readPadMappings("/nonexistent/gamecontrollerdb.txt").notes.empty());
    const PadMappingText folder = readPadMappings("/");
    EXPECT_EQ(folder.mappings, 0u);
    ASSERT_EQ(folder.notes.size(), 1u);
}

}  // namespace
