// Paths as the game's text: any bytes come back as they were; valid UTF-8 reads as the text it is.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_codec.h"

using namespace platform;

TEST(PathBytes, AnyPathComesBackAsItsBytes) {
    const std::string paths[] = {
        "/games/plain",
        "/games/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88",  // テスト in UTF-8
        "/games/\x83\x65\x83\x58\x83\x67",               // テスト in CP932, as unzip leaves it
        "/games/caf\xe9",                                // Latin-1
        "/games/\xed\xb2\x80",                           // an encoded surrogate is no UTF-8
        "/games/\xf0\x9f\x8e\xae/\xff\x80",              // a character past U+FFFF, then stray bytes
    };
    for (const std::string& path : paths) {
        const std::u16string text = fromPathBytes(path);
        EXPECT_EQ(toPathBytes(text), path) << path;
        // A path made of the game's text and its own names keeps its bytes too.
        EXPECT_EQ(toPathBytes(text + u"\\3RD.SCN"), path + "\\3RD.SCN") << path;
    }
    EXPECT_EQ(fromPathBytes("/games/\xe3\x83\x86"), u"/games/テ");
    // The game's own text never turns into bytes that are not UTF-8.
    EXPECT_EQ(toUtf8(fromPathBytes("\x83")), "\xef\xbf\xbd");
}
