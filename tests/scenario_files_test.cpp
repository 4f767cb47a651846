// The file and text services the scenario data stands on: CP932, case-insensitive names, byte access,
// atomic replacement, line splitting.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/files/files.h"
#include "platform/text/text_codec.h"

using namespace platform;

namespace {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/morvane-files-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("chmod -R u+w '" + path_ + "' && rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const std::string& path) {
    auto bytes = readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

}  // namespace

TEST(TextCodec, Cp932BothWays) {
    // 0x5C and 0x7E stay ASCII in CP932; the NEC row (0x8740 = ①) and half-width kana are there.
    EXPECT_EQ(fromCp932("\\~\x87\x40\xB1"), u"\\~①ｱ");
    EXPECT_EQ(toCp932(u"\\~①ｱ"), std::optional<std::string>("\\~\x87\x40\xB1"));
    EXPECT_EQ(fromCp932("\x93\xFA\x96\x7B"), u"日本");
    // Bad bytes: one U+FFFD each, never a failure; a lead byte cut at the end too.
    EXPECT_EQ(fromCp932("a\xFF" "b\x82"), u"a\uFFFDb\uFFFD");
    EXPECT_TRUE(hasInvalidCp932("\xFF"));
    EXPECT_FALSE(hasInvalidCp932("\x82\xA0"));
    size_t bad = 99;
    EXPECT_EQ(toCp932(u"ab\u00E9c", &bad), std::nullopt);  // é has no CP932 form
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(toCp932(u"x\U0001F600", &bad), std::nullopt);
    EXPECT_EQ(bad, 1u);
    // A long text crosses the converter's buffer.
    std::u16string longText(3000, u'あ');
    EXPECT_EQ(fromCp932(*toCp932(longText)), longText);
}

TEST(TextCodec, Utf8BothWays) {
    EXPECT_EQ(toUtf8(u"aé日\U0001F600"), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"), u"aé日\U0001F600");
    EXPECT_EQ(fromUtf8("\xC3"), u"\uFFFD");
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Files, NativePathFindsNamesWithoutRegardToCase) {
    TempDir dir;
    mkdir((dir / "Game Data").c_str(), 0755);
    writeBytes(dir / "Game Data/3RD.SCN", "x");
    writeBytes(dir / "Game Data/exact.txt", "e");
    writeBytes(dir / "Game Data/EXACT.TXT", "E");

    EXPECT_EQ(nativePath(dir.path() + "\\game data\\3rd.scn"), dir / "Game Data/3RD.SCN");
    EXPECT_EQ(nativePath(dir / "GAME DATA/exact.txt"), dir / "Game Data/exact.txt");  // exact first
    EXPECT_EQ(nativePath(dir / "game data/EXACT.TXT"), dir / "Game Data/EXACT.TXT");
    // A file that does not exist: the folder is found, the name kept as written.
    EXPECT_EQ(nativePath(dir / "GAME DATA/QUVSAVE0.SAV"), dir / "Game Data/QUVSAVE0.SAV");
    EXPECT_EQ(nativePath(dir / "none/a\\B"), dir / "none/a/B");
}

// A Japanese archive unzipped on Linux keeps the CP932 bytes of its names; the scenario names them in Japanese.
TEST(Files, NativePathFindsNamesKeptInCp932) {
    TempDir dir;
    const std::string folder = *toCp932(u"背景");
    const std::string file = *toCp932(u"ソラ.BMP");  // ソ's second byte is a backslash
    mkdir((dir / folder).c_str(), 0755);
    writeBytes(dir / (folder + "/" + file), "x");
    writeBytes(dir / "\x83.txt", "x");  // a lead byte with nothing after it: neither UTF-8 nor CP932

    EXPECT_EQ(nativePath(dir / toUtf8(u"背景/ソラ.bmp")), dir / (folder + "/" + file));
    EXPECT_EQ(nativePath(dir / (folder + "/" + toUtf8(u"ソラ.BMP"))), dir / (folder + "/" + file));
    EXPECT_EQ(nativePath(dir / "\x83.TXT"), dir / "\x83.txt");  // by its bytes, without regard to case
    // A name that is valid UTF-8 is never read as CP932.
    writeBytes(dir / "\xe3\x82\xbd.txt", "u");  // ソ in UTF-8
    EXPECT_EQ(nativePath(dir / toUtf8(u"繧ｽ.txt")), dir / toUtf8(u"繧ｽ.txt"));
}

TEST(Files, ExecutableFolder) {
    std::string exe = executableFolder();
    EXPECT_FALSE(exe.empty());
    EXPECT_NE(exe.back(), '/');
}

TEST(Files, ByteFileCreatesReadsZerosAndNeverTruncates) {
    TempDir dir;
    {
        ByteFile f(dir / "new.sav");
        EXPECT_TRUE(f.ok());
        EXPECT_TRUE(f.writable());
        EXPECT_EQ(f.read(3), (std::vector<uint8_t>{0, 0, 0}));
    }
    EXPECT_EQ(contents(dir / "new.sav"), "");  // created, empty
    writeBytes(dir / "old.sav", "abcdef");
    {
        ByteFile f(dir / "OLD.SAV");
        EXPECT_EQ(f.read(2), (std::vector<uint8_t>{'a', 'b'}));
        f.seek(0);
        const uint8_t xy[] = {'X', 'Y'};
        EXPECT_TRUE(f.write(xy, 2));
        EXPECT_EQ(f.read(6), (std::vector<uint8_t>{'c', 'd', 'e', 'f', 0, 0}));
    }
    EXPECT_EQ(contents(dir / "old.sav"), "XYcdef");

    // Read-only: still read; no folder at all: empty.
    chmod((dir / "old.sav").c_str(), 0444);
    if (geteuid() != 0) {
        ByteFile f(dir / "old.sav");
        EXPECT_TRUE(f.ok());
        EXPECT_FALSE(f.writable());
        EXPECT_FALSE(f.error().empty());
        EXPECT_EQ(f.read(2), (std::vector<uint8_t>{'X', 'Y'}));
    }
    ByteFile none(dir / "missing/x.sav");
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.read(2), (std::vector<uint8_t>{0, 0}));
    ByteFile folder(dir.path());
    EXPECT_FALSE(folder.ok());
}

TEST(Files, ReplaceFileAtomically) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(replaceFileAtomically(dir / "f.sav", {'1', '2'}, &error)) << error;
    EXPECT_EQ(contents(dir / "f.sav"), "12");
    EXPECT_TRUE(replaceFileAtomically(nativePath(dir / "F.SAV"), {'3'}, &error)) << error;
    EXPECT_EQ(contents(dir / "f.sav"), "3");

    // A folder in the way, or a folder we cannot write: refused, the old file untouched, no temp left.
    mkdir((dir / "d.sav").c_str(), 0755);
    EXPECT_FALSE(replaceFileAtomically(dir / "d.sav", {'x'}, &error));
    EXPECT_NE(error.find("d.sav"), std::string::npos);
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(replaceFileAtomically(dir / "f.sav", {'x', 'y'}, &error));
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(contents(dir / "f.sav"), "3");
    }
    EXPECT_EQ(std::system(("test $(ls -A '" + dir.path() + "' | wc -l) -eq 2").c_str()), 0);
}

TEST(Files, LineSourcesSplitAtEveryLineEnd) {
    StringLineSource s("a\r\nb\nc\rd\r\n\r\ne");
    std::vector<std::string> lines;
    while (auto l = s.next()) lines.push_back(*l);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(s.lineNumber(), 6);

    StringLineSource ending("x\r\n");
    EXPECT_EQ(ending.next(), "x");
    EXPECT_EQ(ending.next(), std::nullopt);
    StringLineSource empty("");
    EXPECT_EQ(empty.next(), std::nullopt);

    TempDir dir;
    writeBytes(dir / "3RD.scn", "TEXT: a\r\n*");
    FileLineSource file(dir / "3rd.SCN");
    EXPECT_TRUE(file.opened());
    EXPECT_EQ(file.next(), "TEXT: a");
    EXPECT_EQ(file.next(), "*");
    FileLineSource missing(dir / "nothing");
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(missing.next(), std::nullopt);
}
