// The INI reader: entries with their lines, and every line that is no entry, section, comment or blank.

#include <gtest/gtest.h>

#include "backends/adapters.h"

namespace {

TEST(Ini, EntriesKeepTheirSectionsAndLines) {
    const auto ini = platform::parseIni("; a comment\n# another\n\nscale = 2\nmute=true  \n[extra]\nkey = a b ; note\n");
    ASSERT_EQ(ini.entries.size(), 3u);
    EXPECT_TRUE(ini.badLines.empty());
    EXPECT_EQ(ini.entries[0].key, "scale");
    EXPECT_EQ(ini.entries[0].value, "2");
    EXPECT_EQ(ini.entries[0].line, 4);
    EXPECT_EQ(ini.entries[1].key, "mute");
    EXPECT_EQ(ini.entries[1].value, "true");
    EXPECT_EQ(ini.entries[1].line, 5);
    EXPECT_EQ(ini.entries[2].section, "extra");
    EXPECT_EQ(ini.entries[2].value, "a b");
    EXPECT_EQ(ini.entries[2].line, 7);
}

TEST(Ini, EveryBadLineIsNamedAndTheRestIsRead) {
    // inih itself names only the first bad line; each one is wanted, and the good lines after them.
    const std::string longLine = "soundfont = /" + std::string(400, 'x');
    const auto ini = platform::parseIni("no equals sign\nscale = 3\n[unclosed\nmute = on\r\n" + longLine +
                                        "\nfullscreen = no");
    EXPECT_EQ(ini.badLines, (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(ini.entries.size(), 3u);
    EXPECT_EQ(ini.entries[0].line, 2);
    EXPECT_EQ(ini.entries[1].value, "on");
    EXPECT_EQ(ini.entries[1].line, 4);
    EXPECT_EQ(ini.entries[2].key, "fullscreen");
    EXPECT_EQ(ini.entries[2].line, 6);
}

}  // namespace
