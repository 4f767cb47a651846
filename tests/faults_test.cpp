// Faults a player's machine can throw at the game: a read-only game folder, a flag file that is a folder,
// a full disk while saving, a picture cut off halfway, no soundfont, no audio device. In each the game
// runs on, the message says what happened, and the old flag file is never damaged. At the end: a flag file
// that cannot be written makes the exit status say so; a lost display still saves the flags.
//
// Some cases need a process of their own: a lower file-size limit or another user applies to the whole
// process, so they run in a forked child whose standard error comes back through a pipe.

#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "scenario/flag_codec.h"
#include "shell/frmTextLoad.h"
#include "sound/cue_table.h"
#include "child_process.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using morvane::frmTextLoad;

// ---- A game in a temporary folder, past its opening ----

// Copies files of the bundled demo into the game folder.
void copyDemo(const testing_support::TempGameDir& dir, std::initializer_list<const char*> names) {
    for (const char* name : names)
        fs::copy_file(fs::path(MORVANE_GAME_DIR) / name, dir.file(name), fs::copy_options::overwrite_existing);
}

// A flag file with flags 20 (seen to the end) and 100 set: what an earlier play left.
std::vector<uint8_t> earlierFlags() {
    morvane::FlagArray flags{};
    flags[20] = -1;
    flags[100] = 7;
    return morvane::encodeFlags(flags);
}

struct Play {
    platform::HeadlessHost host;
    frmTextLoad form;
    explicit Play(const testing_support::TempGameDir& dir, bool recordAudio = false, const std::string& soundfont = {})
        : host(recordAudio, soundfont, testing_support::adapters()), form(host, morvane::GamePaths{dir.folder()}) {
        form.Form_Load();
    }
    void skipOpening() {
        form.Timer3.setEnabled(false);
        form.CentreSceneView();
    }
    // One click on the scene view, then long enough for any transition and the typing.
    void step() {
        host.click(300, 100);
        host.advance(3000);
    }
};

// Lines of the text that contain every one of the words.
int linesWith(const std::string& text, std::initializer_list<const char*> words) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        bool all = true;
        for (const char* w : words) all = all && line.find(w) != std::string::npos;
        n += all ? 1 : 0;
        start = end + 1;
    }
    return n;
}

// Files a failed save could leave behind (the temporary file beside the flag file).
std::vector<std::string> strayFiles(const testing_support::TempGameDir& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind(".QUVSAVE0", 0) == 0) found.push_back(e.path().filename());
    return found;
}

// ---- A forked child for faults that change the whole process ----

// Exit codes of a child that could not set up its fault.
constexpr int kCannotDropPrivileges = 77;
constexpr int kWritesNotStopped = 78;
constexpr int kCannotHideSoundfonts = 79;

using testing_support::ChildResult;
using testing_support::inChild;

// The story of the demo plays from a folder: the scenario read, the school wiped in, the first line typed.
int playsTheDemo(Play& play) {
    CHILD_CHECK(play.form.SceneMax > 0);
    play.skipOpening();
    play.step();
    play.step();
    CHILD_CHECK(play.form.Snum == 3);
    CHILD_CHECK(play.form.CharPos == -1);
    return 0;
}

}  // namespace

// The folder cannot be written: the game reads everything it needs, plays, and at exit says that the flags
// were not saved, leaving the old file as it was.
TEST(Fault, ReadOnlyGameFolder) {
    testing_support::TempGameDir dir;
    copyDemo(dir, {"3RD.SCN", "GAKKO.quv"});
    dir.write("QUVSAVE0.SAV", earlierFlags());
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);

    ChildResult child = inChild([&] {
        // Root writes through any mode bits; as another user the folder is read-only for real.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return kCannotDropPrivileges;
        {
            std::FILE* probe = std::fopen(dir.file("probe").c_str(), "w");
            if (probe) {
                std::fclose(probe);
                return kWritesNotStopped;
            }
        }
        Play play(dir);
        CHILD_CHECK(play.form.Flags[20] == -1);
        CHILD_CHECK(play.form.Flags[100] == 7);
        if (int failed = playsTheDemo(play)) return failed;
        play.form.Flags[30] = -1;
        play.form.SaveFlags();
        play.step();  // and on it goes
        CHILD_CHECK(play.form.Snum == 4);
        return 0;
    });
    chmod(dir.path().c_str(), 0755);

    if (child.code == kCannotDropPrivileges) GTEST_SKIP() << "running as root and cannot change to another user";
    if (child.code == kWritesNotStopped) GTEST_SKIP() << "the folder's mode bits do not stop writes here";
    EXPECT_EQ(child.code, 0) << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"morvane: the flags were not saved", dir.path().c_str()}), 1)
        << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"Permission denied"}), 1) << child.stderrText;
    EXPECT_EQ(dir.read("QUVSAVE0.SAV"), earlierFlags());
    EXPECT_TRUE(strayFiles(dir).empty());
}

// QUVSAVE0.SAV is a folder: start-up reads zeros, the game runs, and saving says why it cannot.
TEST(Fault, FlagFileIsAFolder) {
    testing_support::TempGameDir dir;
    copyDemo(dir, {"3RD.SCN", "GAKKO.quv"});
    fs::create_directory(dir.file("QUVSAVE0.SAV"));
    dir.write("QUVSAVE0.SAV/inside", {1, 2, 3});

    testing::internal::CaptureStderr();
    Play play(dir);
    for (int k = 0; k <= 255; ++k) EXPECT_EQ(play.form.Flags[size_t(k)], 0) << k;
    EXPECT_EQ(playsTheDemo(play), 0);
    play.form.Flags[20] = -1;
    play.form.SaveFlags();
    play.step();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(play.form.Snum, 4);
    EXPECT_EQ(linesWith(err, {"morvane: the flags were not saved", "QUVSAVE0.SAV", "Is a directory"}), 1) << err;
    EXPECT_TRUE(fs::is_directory(dir.file("QUVSAVE0.SAV")));
    EXPECT_EQ(dir.read("QUVSAVE0.SAV/inside"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(strayFiles(dir).empty());
}

// The disk fills while the flags are written (a file-size limit of 100 bytes stands in for it): the old file
// stays byte for byte, the message names the cause, and once there is room again the next save succeeds.
TEST(Fault, DiskFullWhileSaving) {
    testing_support::TempGameDir dir;
    copyDemo(dir, {"3RD.SCN", "GAKKO.quv"});
    std::vector<uint8_t> old = earlierFlags();
    old.insert(old.end(), {'t', 'a', 'i', 'l'});  // bytes after the flags, kept by every save
    dir.write("QUVSAVE0.SAV", old);

    ChildResult child = inChild([&] {
        Play play(dir);
        if (int failed = playsTheDemo(play)) return failed;
        play.form.Flags[50] = -1;

        rlimit before{};
        CHILD_CHECK(getrlimit(RLIMIT_FSIZE, &before) == 0);
        rlimit small = before;
        small.rlim_cur = 100;
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of ending the process
        CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &small) == 0);
        play.form.SaveFlags();
        CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &before) == 0);
        CHILD_CHECK(dir.read("QUVSAVE0.SAV") == old);

        play.step();
        CHILD_CHECK(play.form.Snum == 4);
        play.form.SaveFlags();
        std::vector<uint8_t> saved = dir.read("QUVSAVE0.SAV");
        CHILD_CHECK(saved.size() == old.size());
        CHILD_CHECK(saved[2 * (50 - 10)] == 0xFF && saved[2 * (20 - 10)] == 0xFF);
        CHILD_CHECK(std::equal(old.end() - 4, old.end(), saved.end() - 4));
        return 0;
    });

    EXPECT_EQ(child.code, 0) << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"morvane: the flags were not saved", "File too large"}), 1)
        << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"not saved"}), 1) << child.stderrText;
    EXPECT_TRUE(strayFiles(dir).empty());
}

// A picture file cut off halfway: no picture, one line naming it (however often it is asked for), and the
// story goes on.
TEST(Fault, PictureTruncatedHalfway) {
    testing_support::TempGameDir dir;
    const std::string path = dir.file("halfpic.quv");
    ASSERT_TRUE(platform::writeBmp24(platform::Surface(400, 280, platform::rgb(255, 0, 0)), path));
    fs::resize_file(path, fs::file_size(path) / 2);
    dir.write("QUVSAVE0.SAV", earlierFlags());

    testing::internal::CaptureStderr();
    Play play(dir);
    play.skipOpening();
    for (int i : {1, 3}) {
        morvane::SceneRecord& r = play.form.SceneTable(i);
        r.Grp = u"halfpic.quv";
        r.TextOn = -1;
        r.Text = u"一";
    }
    play.form.SceneTable(2).TextOn = -1;
    play.form.SceneTable(2).Text = u"二";
    play.step();
    const platform::Pixel shown = play.host.screenshot().at(317, 158);
    play.step();
    play.step();
    play.form.SaveFlags();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(shown, platform::rgb(0, 0, 0));  // the scene view keeps its black
    EXPECT_EQ(play.form.Snum, 4);
    EXPECT_EQ(play.form.CharPos, -1);
    EXPECT_EQ(linesWith(err, {"morvane: picture", "halfpic"}), 1) << err;
    std::vector<uint8_t> saved = dir.read("QUVSAVE0.SAV");
    EXPECT_EQ(saved, earlierFlags());
}

namespace {

// The opening with the logo music, recorded: whether any sample sounds, and whether the opening reached
// its title all the same.
struct OpeningHeard {
    bool musicAvailable = false;
    bool sounded = false;
    int titlePhase = -1;
};
OpeningHeard hearTheOpening(const testing_support::TempGameDir& dir, const std::string& soundfont) {
    Play play(dir, true, soundfont);
    play.host.advance(4000);
    OpeningHeard heard;
    heard.musicAvailable = play.host.audio().musicAvailable();
    for (int16_t s : play.host.audio().recording()) heard.sounded = heard.sounded || s != 0;
    heard.titlePhase = play.form.TitlePhase;
    return heard;
}

std::vector<std::string> installedSoundfonts() {
    std::vector<std::string> found;
    for (const std::string& p : platform::soundfontSearchPath({}))
        if (fs::is_regular_file(p)) found.push_back(p);
    return found;
}

}  // namespace

// The soundfont named does not exist. With one of the usual ones installed, that one plays and the message
// says so; with none anywhere, the music is silent, the message says how to get one, and the opening runs.
TEST(Fault, MissingSoundfont) {
    testing_support::TempGameDir dir;
    copyDemo(dir, {"bgm09.hmx", "bgm01.hmx"});
    const std::string missing = dir.file("no-such.sf2");
    const std::vector<std::string> installed = installedSoundfonts();

    if (!installed.empty()) {
        testing::internal::CaptureStderr();
        OpeningHeard heard = hearTheOpening(dir, missing);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(heard.musicAvailable);
        EXPECT_TRUE(heard.sounded);
        EXPECT_EQ(heard.titlePhase, 3);
        EXPECT_EQ(linesWith(err, {"morvane: soundfont", missing.c_str(), "not found", installed[0].c_str()}), 1)
            << err;
        EXPECT_EQ(linesWith(err, {"soundfont"}), 1) << err;
    }

    // None anywhere: the usual places are hidden under empty folders in a mount namespace of its own.
    ChildResult child = inChild([&] {
        if (!installed.empty()) {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return kCannotHideSoundfonts;
            std::set<std::string> folders;
            for (const std::string& p : installed) folders.insert(fs::path(p).parent_path());
            for (const std::string& f : folders)
                if (mount("tmpfs", f.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0) return kCannotHideSoundfonts;
            CHILD_CHECK(installedSoundfonts().empty());
        }
        OpeningHeard heard = hearTheOpening(dir, missing);
        CHILD_CHECK(!heard.musicAvailable);
        CHILD_CHECK(!heard.sounded);
        CHILD_CHECK(heard.titlePhase == 3);
        return 0;
    });
    if (child.code == kCannotHideSoundfonts)
        GTEST_SKIP() << "soundfonts are installed and cannot be hidden here (needs a mount namespace)";
    EXPECT_EQ(child.code, 0) << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"morvane: no soundfont found", missing.c_str(), "music is silent",
                                           "--soundfont FILE"}),
              1)
        << child.stderrText;
    EXPECT_EQ(linesWith(child.stderrText, {"soundfont"}), 1) << child.stderrText;
}

// No audio device opens: the sound falls back to silent with one message, and the game's sound commands
// still succeed, so nothing else notices; also when the device is only tried once the window is up, with
// the logo music already sent.
TEST(Fault, NoAudioDevice) {
    testing_support::TempGameDir dir;
    copyDemo(dir, {"bgm09.hmx", "spon.wav"});
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = before ? before : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);

    for (bool later : {false, true}) {
        testing::internal::CaptureStderr();
        std::vector<int32_t> results;
        platform::AudioOptions::Output output;
        {
            platform::AudioOptions options;
            options.output = platform::AudioOptions::Output::Device;
            options.loadLater = later;
            platform::AudioSystem audio(options, testing_support::audioAdapters());
            for (morvane::sound::Cue cue : {morvane::sound::Cue::LogoMusic, morvane::sound::Cue::SoundSpon,
                                            morvane::sound::Cue::CloseAllSound}) {
                for (const std::u16string& command : morvane::sound::cueCommands(cue, dir.folder()))
                    results.push_back(audio.media().SendString(platform::toUtf8(command)));
                audio.startLoading();
            }
            output = audio.output();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(output, platform::AudioOptions::Output::Silent) << later;
        EXPECT_EQ(results, (std::vector<int32_t>(5, platform::kMediaOk))) << later;  // open, play, open, play, close
        EXPECT_EQ(linesWith(err, {"morvane: no audio device", "without sound"}), 1) << later << err;
        EXPECT_EQ(linesWith(err, {"morvane: "}), 1) << later << err;
    }
    if (before)
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// A flag file that cannot be written at the end (here a folder in its place): every way of ending still
// goes as it goes (the notice where there is one), and then ends with status 1 instead of reporting success.
TEST(Fault, UnsavedFlagsEndWithStatusOne) {
    struct Ending {
        const char* name;
        std::function<void(Play&)> end;
        size_t notices;
    };
    const std::vector<Ending> endings = {
        {"menu exit", [](Play& p) { p.host.answers = {"continue"}; p.host.chooseMenu(p.form.mnuExit); }, 1},
        {"close box", [](Play& p) { p.host.close(); }, 1},
        {"signal", [](Play& p) { p.host.loop().dispatch(platform::InputEvent{platform::InputEvent::Kind::Terminate}); },
         0},
    };
    for (const Ending& ending : endings) {
        for (bool writable : {true, false}) {
            testing_support::TempGameDir dir;
            copyDemo(dir, {"3RD.SCN", "GAKKO.quv"});
            if (!writable) fs::create_directory(dir.file("QUVSAVE0.SAV"));
            testing::internal::CaptureStderr();
            Play play(dir);
            play.form.Flags[20] = -1;
            int code = -1;
            try {
                ending.end(play);
            } catch (const platform::ProgramEnd& end) {
                code = end.code;
            }
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, writable ? 0 : 1) << ending.name << " writable " << writable;
            EXPECT_EQ(play.host.shownBoxes.size(), ending.notices) << ending.name;
            EXPECT_EQ(linesWith(err, {"morvane: the flags were not saved"}), writable ? 0 : 1) << ending.name << err;
            if (writable) {
                EXPECT_EQ(dir.read("QUVSAVE0.SAV").at(2 * (20 - 10)), 0xFF) << ending.name;
            }
        }
    }
}

// The display is lost: the game's flags are written without the notice, the message says so, and the
// process ends at once with status 1 (the host's emergency end, as the X error handler calls it).
TEST(Fault, DisplayLostSavesTheFlags) {
    for (bool writable : {true, false}) {
        testing_support::TempGameDir dir;
        copyDemo(dir, {"3RD.SCN", "GAKKO.quv"});
        std::vector<uint8_t> old = earlierFlags();
        old.insert(old.end(), {'t', 'a', 'i', 'l'});
        if (writable) dir.write("QUVSAVE0.SAV", old);
        else fs::create_directory(dir.file("QUVSAVE0.SAV"));

        ChildResult child = inChild([&] {
            Play play(dir);
            play.form.Flags[30] = -1;
            play.host.endInEmergency("the connection to the display was lost");
            return 0;  // not reached
        });
        EXPECT_EQ(child.code, 1) << child.stderrText;
        if (writable) {
            EXPECT_EQ(linesWith(child.stderrText, {"morvane: the connection to the display was lost; the flags were saved"}),
                      1)
                << child.stderrText;
            std::vector<uint8_t> saved = dir.read("QUVSAVE0.SAV");
            ASSERT_EQ(saved.size(), old.size());
            EXPECT_EQ(saved[2 * (30 - 10)], 0xFF);
            EXPECT_EQ(saved[2 * (100 - 10)], 7);
            EXPECT_TRUE(std::equal(old.end() - 4, old.end(), saved.end() - 4));
        } else {
            EXPECT_EQ(linesWith(child.stderrText, {"morvane: the flags were not saved"}), 1) << child.stderrText;
            EXPECT_EQ(linesWith(child.stderrText, {"the display was lost; the flags could not be saved"}), 1)
                << child.stderrText;
        }
        EXPECT_TRUE(strayFiles(dir).empty());
    }
}
