// Which file 3rd.scn is, and how a script's bytes are read: the rule the player and the tools share.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/text/text_codec.h"
#include "scenario/script_text.h"

namespace {

using namespace std::string_literals;
using morvane::ScriptCharset;

// The first two bytes count as a little-endian number: E8 03 is 1000, which passes with nothing
// after it, while E9 03 is 1001 and passes here with NUL bytes behind it. A script's opening "*\r"
// gives 0x0D2A, 3370, with no NUL following, so it stays a text.
TEST(ScriptText, TellsTheCompiledScenarioFromAText) {
    const struct {
        const char* what;
        // Filled from literals with the s suffix, which keeps their length; a plain "\x00\x00"
        // would end at its first NUL and become the empty case.
        std::string bytes;
        bool compiled;
    } cases[] = {
        {"FF FF, SceneMax -1", "\xFF\xFF"s, true},
        {"00 00, SceneMax 0", "\x00\x00"s, true},
        {"a count of 1000 and nothing more", "\xE8\x03"s, true},
        {"a count above 1000 with NUL bytes after it", "\xE9\x03\x00\x00"s, true},
        {"a script", "*\r\nTEXT: hi\r\n"s, false},
        {"a CP932 script", "TEXT: \x94\x4C\r\n"s, false},
        {"a UTF-8 script with its byte-order mark", "\xEF\xBB\xBF*\n"s, false},
        {"one byte", "*"s, false},
        {"nothing", ""s, false},
    };
    for (const auto& c : cases) EXPECT_EQ(morvane::isCompiledScenario(c.bytes), c.compiled) << c.what;
}

TEST(ScriptText, ReadsCp932UnlessTheTextIsUtf8AndNoPlausibleCp932) {
    // Dereferenced unchecked, so every character of this literal must exist in CP932.
    const std::string cp932 = *platform::toCp932(u"TEXT: 猫をなでる。朝になった。");
    const struct {
        const char* what;
        std::string bytes;
        ScriptCharset charset;
        // Bytes to pass over before the text starts: 3 for the mark EF BB BF, otherwise 0.
        size_t skip;
    } cases[] = {
        {"ASCII", "TEXT: hello\r\n", ScriptCharset::Cp932, 0},
        {"CP932 Japanese", cp932, ScriptCharset::Cp932, 0},
        {"UTF-8 Japanese", "TEXT: 猫をなでる\n", ScriptCharset::Utf8, 0},
        {"UTF-8 that reads as CP932 with half-width katakana", "TEXT: 日本\n", ScriptCharset::Utf8, 0},
        {"UTF-8 accents", "TEXT: café\n", ScriptCharset::Utf8, 0},
        {"the UTF-8 byte-order mark before ASCII", "\xEF\xBB\xBF*\n", ScriptCharset::Utf8, 3},
        {"bytes that are neither", "TEXT: \xFE\xFE\n", ScriptCharset::Cp932, 0},
    };
    for (const auto& c : cases) {
        const morvane::ScriptReading r = morvane::scriptReadingOf(c.bytes);
        EXPECT_EQ(r.charset, c.charset) << c.what;
        EXPECT_EQ(r.skip, c.skip) << c.what;
    }
}

// The bundled demo's script is CP932, as an original's is, and reads as it always did.
TEST(ScriptText, TheDemoScriptReadsAsCp932) {
    std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/demo/3rd.scn", std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that fails to open leaves no bytes, and nothing counts as not compiled, so the last
    // check would pass without it.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(morvane::scriptReadingOf(bytes).charset, ScriptCharset::Cp932);
    EXPECT_FALSE(morvane::isCompiledScenario(bytes));
}

}  // namespace
