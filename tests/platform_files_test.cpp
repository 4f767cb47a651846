// Files that are not files: FIFOs, devices, folders, links to them and loops of links, made here, given to
// every reader of the game's files; the size caps; the flag file written through a link; the temporaries a
// save leaves when it is killed, and their removal at the next start.
//
// A read that hangs (a FIFO) or never ends (a device) runs in a forked child that an alarm ends, so such a
// fault fails its test instead of stalling the suite.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "backends/fluidsynth/soundfont_loading.h"
#include "platform/files/files.h"
#include "platform/picture/picture.h"
#include "child_process.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testing_support::ChildResult;

// An alarm ends a child that hangs (a FIFO opened the old way blocks for ever).
ChildResult inChild(const std::function<int()>& body) { return testing_support::inChild(body, 30); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void writeText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string contents(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<none>";
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Something that is not a regular file, made at path.
struct NotAFile {
    const char* name;
    std::function<void(const testing_support::TempGameDir&, const std::string& path)> make;
    const char* said;  // what the message says it is
};

const std::vector<NotAFile>& notFiles() {
    static const std::vector<NotAFile> cases = {
        {"a FIFO", [](auto&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "is a FIFO, not a file"},
        {"a link to /dev/zero", [](auto&, const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "is a device, not a file"},
        {"a folder", [](auto&, const std::string& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"a link to a folder", [](auto& dir, const std::string& p) { fs::create_directory_symlink(dir.path(), p); },
         "is a folder, not a file"},
        {"a loop of links",
         [](auto&, const std::string& p) {
             fs::create_symlink(p + ".other", p);
             fs::create_symlink(p, p + ".other");
         },
         "is a loop of symbolic links"},
    };
    return cases;
}

}  // namespace

// Every reader refuses at once, names the file and says what it is; nothing at the path is changed and no
// file is made.
TEST(FilesThatAreNotFiles, EveryReaderRefusesThemAndSaysWhatTheyAre) {
    for (const NotAFile& c : notFiles()) {
        SCOPED_TRACE(c.name);
        testing_support::TempGameDir dir;
        const std::string path = dir.file("thing.quv");
        c.make(dir, path);
        const auto before = fs::symlink_status(path).type();
        ChildResult out = inChild([&] {
            FileError error;
            CHILD_CHECK(!readFile(path, kPictureCap, &error));
            CHILD_CHECK(!error.missing);
            CHILD_CHECK(has(error.text, path + " " + c.said));
            {
                ByteFile file(path);
                CHILD_CHECK(!file.ok());
                CHILD_CHECK(!file.writable());
                CHILD_CHECK(has(file.error(), c.said));
                CHILD_CHECK(file.read(4) == std::vector<uint8_t>(4, 0));
            }
            FileLineSource lines(path);
            CHILD_CHECK(!lines.opened());
            CHILD_CHECK(has(lines.error().text, c.said));
            std::string why;
            CHILD_CHECK(!testing_support::loadPictureFile("thing.quv", &why));
            CHILD_CHECK(has(why, c.said));
            CHILD_CHECK(soundfontOpenProblem(path) == c.said);
            return 0;
        });
        EXPECT_EQ(out.code, 0) << out.stderrText;
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }

    // A dangling link is a missing file: reads say so, and the byte access creates the file it names.
    testing_support::TempGameDir dir;
    const std::string link = dir.file("link.sav");
    fs::create_symlink("named.sav", link);
    FileError error;
    EXPECT_FALSE(readFile(link, kFlagFileCap, &error));
    EXPECT_TRUE(error.missing);
    EXPECT_TRUE(has(error.text, "does not exist")) << error.text;
    EXPECT_EQ(soundfontOpenProblem(link), "not found");
    EXPECT_TRUE(ByteFile(link).writable());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_regular_file(dir.file("named.sav")));
}

// A file over its kind's cap is refused without being read; the message names it, its size and the cap.
TEST(FilesThatAreNotFiles, ACapForEachKindNamedInTheMessage) {
    testing_support::TempGameDir dir;
    const std::string big = dir.file("big.quv");
    writeText(big, "");
    fs::resize_file(big, (17u << 20));  // sparse: no disk is spent
    std::string why;
    EXPECT_FALSE(testing_support::loadPictureFile(big, &why));
    EXPECT_TRUE(has(why, big + " has 17825792 bytes; a picture may have at most 16777216 (16 MiB)")) << why;

    FileError error;
    EXPECT_FALSE(readFile(big, kFlagFileCap, &error));
    EXPECT_TRUE(has(error.text, "a flag file may have at most 1048576")) << error.text;
    EXPECT_TRUE(readFile(big, kScenarioCap));

    // A file that says it is empty but is not (those under /proc) is held to the cap as it is read.
    EXPECT_FALSE(readFile("/proc/self/maps", FileCap{16, "a test file"}, &error));
    EXPECT_TRUE(has(error.text, "a test file may have at most 16")) << error.text;
}

// The game starts and plays on when its scenario, flag file, music and pictures are not files, and says
// what each one is; nothing hangs and nothing is written through to a device.
TEST(FilesThatAreNotFiles, TheGameRunsOnAndSaysWhatEachIs) {
    testing_support::TempGameDir dir;
    ASSERT_EQ(mkfifo(dir.file("3RD.SCN").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("QUVSAVE0.SAV"));
    ASSERT_EQ(mkfifo(dir.file("bgm09.hmx").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("title01.quv"));  // said once per process: not looked for here
    ChildResult out = inChild([&] {
        platform::HeadlessHost host{false, {}, testing_support::adapters()};
        morvane::frmTextLoad form(host, morvane::GamePaths{dir.folder()});
        form.Form_Load();
        host.advance(3000);
        CHILD_CHECK(form.SceneMax == 0);
        for (int k = 0; k <= 255; ++k) CHILD_CHECK(form.Flags[size_t(k)] == 0);
        form.Flags[20] = -1;
        form.SaveFlags();
        return 0;
    });
    EXPECT_EQ(out.code, 0) << out.stderrText;
    const std::vector<std::string> said = {
        dir.file("3RD.SCN") + " is a FIFO, not a file",
        dir.file("QUVSAVE0.SAV") + " is a device, not a file",
        dir.file("bgm09.hmx") + ": is a FIFO, not a file",
        "the flags were not saved: cannot replace /dev/zero: it is a device, not a file",
    };
    for (const std::string& line : said)
        EXPECT_TRUE(has(out.stderrText, line)) << line << "\n" << out.stderrText;
    EXPECT_EQ(fs::read_symlink(dir.file("QUVSAVE0.SAV")), "/dev/zero");
    EXPECT_TRUE(fs::is_fifo(dir.file("3RD.SCN")));
}

// The flag file as a link: the save replaces the file the link names, in that file's folder, and the link
// stays; a dangling link gets the file it names; what is not a regular file at the end is refused as it is.
TEST(FilesThatAreNotFiles, AtomicReplaceWritesThroughLinksAndRefusesWhatIsNotAFile) {
    testing_support::TempGameDir dir;
    fs::create_directories(dir.file("game"));
    fs::create_directories(dir.file("saves"));
    const std::string real = dir.file("saves/real.sav");
    writeText(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const std::string link = dir.file("game/QUVSAVE0.SAV");
    fs::create_symlink("../saves/real.sav", link);
    const std::string chain = dir.file("game/chain.sav");
    fs::create_symlink("QUVSAVE0.SAV", chain);

    std::string error;
    ASSERT_TRUE(replaceFileAtomically(link, {'n', 'e', 'w'}, &error)) << error;
    EXPECT_EQ(fs::read_symlink(link), "../saves/real.sav");
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(replaceFileAtomically(chain, {'2'}, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_EQ(contents(real), "2");

    const std::string dangling = dir.file("game/dangling.sav");
    fs::create_symlink(dir.file("saves/made.sav"), dangling);
    ASSERT_TRUE(replaceFileAtomically(dangling, {'m'}, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(contents(dir.file("saves/made.sav")), "m");

    // Refused, left as they were, with the reason.
    struct Refused {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const std::vector<Refused> refused = {
        {"fifo.sav", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "it is a FIFO, not a file"},
        {"null.sav", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "it is a device, not a file"},
        {"loop.sav",
         [](const std::string& p) {
             fs::create_symlink("loop2.sav", p);
             fs::create_symlink("loop.sav", fs::path(p).parent_path() / "loop2.sav");
         },
         "is a loop of symbolic links"},
        {"folder.sav", [](const std::string& p) { fs::create_directory(p); }, "it is a folder, not a file"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.file(std::string("game/") + r.name);
        r.make(path);
        const auto type = fs::symlink_status(path).type();
        error.clear();
        EXPECT_FALSE(replaceFileAtomically(path, {'x'}, &error));
        EXPECT_TRUE(has(error, r.said)) << error;
        EXPECT_EQ(fs::symlink_status(path).type(), type);
    }
    // A device node itself, where this process may make one.
    const std::string node = dir.file("game/node.sav");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_FALSE(replaceFileAtomically(node, {'x'}, &error));
        EXPECT_TRUE(has(error, "it is a device, not a file")) << error;
        EXPECT_TRUE(fs::is_character_file(node));
    }
    // No temporary left in either folder.
    for (const char* folder : {"game", "saves"})
        for (const auto& e : fs::directory_iterator(dir.file(folder)))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A save killed between making its temporary and renaming it (here by the file-size limit's signal) leaves
// a temporary named as ours; the next start removes it once it is a minute old, not while it is fresh.
TEST(FilesThatAreNotFiles, ATemporaryLeftByAKilledSaveIsOursAndGoesAtTheNextStart) {
    testing_support::TempGameDir dir;
    const std::string path = dir.file("QUVSAVE0.SAV");
    writeText(path, "old flags");
    ChildResult out = inChild([&] {
        rlimit small{100, 100};
        signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &small);
        replaceFileAtomically(path, std::vector<uint8_t>(1000, 'x'), nullptr);
        return 0;
    });
    ASSERT_EQ(out.code, 128 + SIGXFSZ) << out.stderrText;
    EXPECT_EQ(contents(path), "old flags");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename() != "QUVSAVE0.SAV") left.push_back(e.path().filename());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(\.QUVSAVE0\.SAV\.morvane-tmp-[A-Za-z0-9]{6})"))) << left[0];

    EXPECT_EQ(removeStaleTemporaries(path), 0);  // fresh: perhaps another instance saving right now
    EXPECT_TRUE(fs::exists(dir.file(left[0])));
    fs::last_write_time(dir.file(left[0]), fs::file_time_type::clock::now() - std::chrono::minutes(2));
    testing::internal::CaptureStderr();
    {
        platform::HeadlessHost host{false, {}, testing_support::adapters()};
        morvane::frmTextLoad form(host, morvane::GamePaths{dir.folder()});
        form.LoadFlags();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(dir.file(left[0])));
    EXPECT_TRUE(has(err, "removed 1 temporary file(s) left beside " + path)) << err;
}

// Only regular files named exactly as our temporaries are, old or new naming, and at least a minute old.
TEST(FilesThatAreNotFiles, StaleTemporaryRemovalTakesOnlyOurs) {
    testing_support::TempGameDir dir;
    fs::create_directories(dir.file("saves"));
    const std::string path = dir.file("QUVSAVE0.SAV");
    fs::create_symlink("saves/flags.bin", path);  // the link's target folder is swept too
    struct Entry {
        std::string name;
        bool old;
        bool goes;
        char kind = 'f';  // f: regular file, d: folder, l: link
    };
    const std::vector<Entry> entries = {
        {".QUVSAVE0.SAV.morvane-tmp-Ab12Cd", true, true},
        {".QUVSAVE0.SAV.xY9zQ0", true, true},  // the naming of older versions
        {"saves/.flags.bin.morvane-tmp-000000", true, true},
        {".QUVSAVE0.SAV.morvane-tmp-Zz99Zz", false, false},  // being written now
        {".QUVSAVE0.SAV.Ab12C", true, false},
        {".QUVSAVE0.SAV.Ab12Cde", true, false},
        {".QUVSAVE0.SAV.Ab_2Cd", true, false},
        {".QUVSAVE0.SAV.Ab12Cd.bak", true, false},
        {".QUVSAVE0.SAV.morvane-tmp-", true, false},
        {".OTHER.SAV.Ab12Cd", true, false},
        {"QUVSAVE0.SAV.Ab12Cd", true, false},
        {".quvsave0.sav.Ab12Cd", true, false},
        {".QUVSAVE0.SAV.Fo1der", true, false, 'd'},
        {".QUVSAVE0.SAV.L1nk00", true, false, 'l'},
        {"saves/.QUVSAVE0.SAV.Ab12Cd", true, false},  // the link's own name belongs in the link's folder
    };
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const Entry& e : entries) {
        const std::string p = dir.file(e.name);
        if (e.kind == 'd') fs::create_directory(p);
        else if (e.kind == 'l') fs::create_symlink("saves", p);
        else writeText(p, "t");
        if (e.old && e.kind != 'l') fs::last_write_time(p, old);
    }
    EXPECT_EQ(removeStaleTemporaries(path), 3);
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(e.name))), !e.goes) << e.name;
}

// What is wrong with a soundfont named with --soundfont: missing, not a file, or damaged and how.
TEST(FilesThatAreNotFiles, ASoundfontThatCannotBeUsedIsToldApart) {
    testing_support::TempGameDir dir;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"missing.sf2", [](const std::string&) {}, "not found"},
        {"folder.sf2", [](const std::string& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"fifo.sf2", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "is a FIFO, not a file"},
        {"text.sf2", [](const std::string& p) { writeText(p, "these are not the instruments you want"); },
         "is damaged: not a RIFF sfbk file"},
        {"cut.sf2", [](const std::string& p) { writeText(p, std::string("RIFF\xe8\x03\0\0sfbkLIST", 16)); },
         "is cut short or damaged: the RIFF chunk runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.make(path);
        ChildResult out = inChild([&] {
            platform::AudioSystem audio(platform::AudioOptions(platform::AudioOptions::Output::Recording, path),
                                        testing_support::audioAdapters());
            audio.waitUntilReady();
            return 0;
        });
        EXPECT_EQ(out.code, 0) << out.stderrText;
        if (has(out.stderrText, "no MIDI synthesizer")) GTEST_SKIP() << "FluidSynth cannot be loaded here";
        EXPECT_TRUE(has(out.stderrText, path + " " + c.said)) << out.stderrText;
        EXPECT_FALSE(has(out.stderrText, "unreadable")) << out.stderrText;
    }
    if (geteuid() != 0) {
        const std::string locked = dir.file("locked.sf2");
        writeText(locked, "RIFF");
        chmod(locked.c_str(), 0);
        EXPECT_EQ(soundfontOpenProblem(locked), "cannot be read: Permission denied");
    }
}
