// The FLAG command grammar and the number conversions of scenario values.

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"
#include "scenario/flag_command.h"
#include "scenario/number_text.h"

using namespace morvane;

// Two parts set a flag, and a third part turns the command into a test that jumps or does nothing.
// With a flag number in the middle, both flags must be -1: "12|13|X" jumps for -1 and -1, but not
// for -1 and 0.
TEST(FlagCommand, Table) {
    using K = FlagAction::Kind;
    struct Case {
        std::u16string command;
        // -1 is on and 0 is off. A state of 1 fails the ON test and the OFF test alike.
        int16_t flag12, flag13;  // the states of flags 12 and 13
        K kind;
        // -1 when the first part is no whole number from 0 to 255. If only a later part is bad,
        // the flag already read is still reported, as in "12|YES".
        int flag;
        int16_t value;
        // Upper-cased, so "park" is expected as PARK. It is everything after the second bar, so it
        // can hold bars or be empty.
        std::u16string label;
    } cases[] = {
        {u"12|ON", 0, 0, K::Set, 12, -1, u""},
        {u"12|off", -1, 0, K::Set, 12, 0, u""},
        {u"12|on|park", -1, 0, K::Jump, 12, 0, u"PARK"},
        {u"12|ON|PARK", 0, 0, K::None, 12, 0, u"PARK"},
        {u"12|OFF|X", 0, 0, K::Jump, 12, 0, u"X"},
        {u"12|OFF|X", -1, 0, K::None, 12, 0, u"X"},
        {u"12|12|X", -1, 0, K::Jump, 12, 0, u"X"},
        {u"12|12|X", 0, 0, K::None, 12, 0, u"X"},
        {u"12|13|X", -1, -1, K::Jump, 12, 0, u"X"},
        {u"12|13|X", -1, 0, K::None, 12, 0, u"X"},
        {u"12|13|X", 0, -1, K::None, 12, 0, u"X"},
        {u"12|ON|A|B", -1, 0, K::Jump, 12, 0, u"A|B"},  // the rest, bars included
        {u"12|ON|", -1, 0, K::Jump, 12, 0, u""},
        // A value other than -1 and 0 passes no test.
        {u"12|ON|X", 1, 0, K::None, 12, 0, u"X"},
        {u"12|OFF|X", 1, 0, K::None, 12, 0, u"X"},
        {u"12|13|X", 1, -1, K::None, 12, 0, u"X"},
        // Numbers as the game reads them.
        {u"12.0|ON", 0, 0, K::Set, 12, -1, u""},
        {u"0|ON", 0, 0, K::Set, 0, -1, u""},
        {u"255|OFF", 0, 0, K::Set, 255, 0, u""},
        // Outside the grammar.
        {u"12", 0, 0, K::Invalid, -1, 0, u""},
        {u"12| ON", 0, 0, K::Invalid, 12, 0, u""},
        {u"12|ON ", 0, 0, K::Invalid, 12, 0, u""},
        {u"12|", 0, 0, K::Invalid, 12, 0, u""},
        {u"12|YES", 0, 0, K::Invalid, 12, 0, u""},
        {u"x|ON", 0, 0, K::Invalid, -1, 0, u""},
        {u"|ON", 0, 0, K::Invalid, -1, 0, u""},
        {u"1.5|ON", 0, 0, K::Invalid, -1, 0, u""},
        {u"256|ON", 0, 0, K::Invalid, -1, 0, u""},
        {u"-1|ON", 0, 0, K::Invalid, -1, 0, u""},
        {u"12|300|X", -1, 0, K::Invalid, 12, 0, u""},
        {u"12| 13|X", -1, -1, K::Jump, 12, 0, u"X"},  // a number may have blanks around it
        {u"12|on x|X", -1, 0, K::Invalid, 12, 0, u""},
    };
    for (const Case& c : cases) {
        // Fresh zeros for each row, so no state leaks from one command into the next.
        std::array<int16_t, 256> flags{};
        flags[12] = c.flag12;
        flags[13] = c.flag13;
        FlagAction a = evaluateFlagCommand(c.command, flags);
        std::string what = platform::toUtf8(c.command);
        EXPECT_EQ(a.kind, c.kind) << what;
        EXPECT_EQ(a.flag, c.flag) << what;
        // In rows of another kind the 0 in the value column is only a filler.
        if (c.kind == K::Set) {
            EXPECT_EQ(a.value, c.value) << what;
        }
        // A failed test still reports its label, so None is compared as well as Jump.
        if (c.kind == K::Jump || c.kind == K::None) {
            EXPECT_EQ(a.label, c.label) << what;
        }
        EXPECT_EQ(a.reason.empty(), c.kind != K::Invalid) << what;
    }
}

// Halves round to the even neighbour: 2.5 gives 2, but 3.5 gives 4. The range is checked after
// rounding, so 32767.5 becomes 32768 and is refused, while -32768.5 becomes -32768 and fits.
TEST(NumberText, Conversions) {
    struct Case {
        std::u16string text;
        // Empty for text that is no plain decimal number and for results outside 16 bits. 1e400 is
        // refused, yet 1e-400 simply becomes 0.
        std::optional<int16_t> integer;
    } cases[] = {
        {u"2", 2},           {u"2.0", 2},       {u" 2 ", 2},       {u"\t-3", -3},     {u"+4", 4},
        {u"01", 1},          {u"2.5", 2},       {u"3.5", 4},       {u"-2.5", -2},     {u"-0.5", 0},
        {u"0.5", 0},         {u"1.5", 2},       {u".5", 0},        {u"5.", 5},        {u"2e1", 20},
        {u"2E+1", 20},       {u"25e-1", 2},     {u"32767", 32767}, {u"-32768", -32768},
        {u"32767.5", std::nullopt},              {u"32768", std::nullopt},          {u"-32768.5", -32768},
        {u"-32769", std::nullopt},               {u"1e400", std::nullopt},          {u"", std::nullopt},
        {u" ", std::nullopt},                    {u"-", std::nullopt},              {u".", std::nullopt},
        {u"2x", std::nullopt},                   {u"x2", std::nullopt},             {u"2 2", std::nullopt},
        {u"0x10", std::nullopt},                 {u"2e", std::nullopt},             {u"１", std::nullopt},
        {u"1,5", std::nullopt},                  {u"- 2", std::nullopt},            {u"1e-400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(toInteger(c.text), c.integer) << platform::toUtf8(c.text);
    // readDecimal gives the number before any rounding to an integer. These values are exact in
    // binary, so comparing with == is sound.
    EXPECT_EQ(readDecimal(u"2.0"), 2.0);
    EXPECT_EQ(readDecimal(u" -1.25e2 "), -125.0);
    EXPECT_EQ(readDecimal(u"abc"), std::nullopt);
}
