// The media command parser, the MIDI unwrapping and the alias table with its failure rules.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_adapters.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/media_command.h"
#include "platform/audio/media_control.h"
#include "platform/audio/midi_data.h"
#include "platform/audio/wave_data.h"
#include "sound_test_files.h"

using platform::MediaCommand;
using platform::MediaControl;
using platform::parseMediaCommand;
using namespace soundtest;

namespace {

using Verb = MediaCommand::Verb;
using Type = MediaCommand::DeviceType;

// One row of the parser table. A refused row gives just its text and false, since the defaults
// after them are never compared. Path and type count for Open rows alone, while alias, from and to
// are compared in each accepted row, so their defaults claim "empty" there.
struct ParseCase {
    const char* text;
    bool valid;
    Verb verb = Verb::Play;
    const char* path = "";
    Type type = Type::Sequencer;
    const char* alias = "";
    std::optional<uint32_t> from = std::nullopt;
    std::optional<uint32_t> to = std::nullopt;
};

// Accepted rows come first, refused ones after them. A refused number may be well formed and still
// too large: 99999999999 exceeds the 4294967295 that a uint32_t holds. The alias "all" is refused
// on open because "close all" already parses as CloseAll, so such an alias could not be closed by
// name.
TEST(MediaCommandParser, RecognisesTheSixFormsAndNothingElse) {
    const ParseCase cases[] = {
        {"open C:\\G\\bgm09.hmx type sequencer alias LOGO", true, Verb::Open, "C:\\G\\bgm09.hmx", Type::Sequencer,
         "LOGO"},
        {"open /g\\spon.wav type WAVEAUDIO alias SPON", true, Verb::Open, "/g\\spon.wav", Type::WaveAudio, "SPON"},
        {"OPEN /g\\x.wav TYPE waveaudio ALIAS ga-n", true, Verb::Open, "/g\\x.wav", Type::WaveAudio, "ga-n"},
        // The path runs to the last " type ": blanks, even the word type, may be in folder names.
        {"open /my games/a type b\\bgm02.hmx type sequencer alias 2", true, Verb::Open,
         "/my games/a type b\\bgm02.hmx", Type::Sequencer, "2"},
        {"play LOGO", true, Verb::Play, "", Type::Sequencer, "LOGO"},
        {"play SPON from 1 to 500", true, Verb::Play, "", Type::Sequencer, "SPON", 1u, 500u},
        {"play ga-n from 1 to 5000", true, Verb::Play, "", Type::Sequencer, "ga-n", 1u, 5000u},
        {"close END", true, Verb::Close, "", Type::Sequencer, "END"},
        {"close 1", true, Verb::Close, "", Type::Sequencer, "1"},
        {"close all", true, Verb::CloseAll},
        {"CLOSE ALL", true, Verb::CloseAll},
        {"", false},
        {"play", false},
        {"play SPON from 1", false},
        {"play SPON from 1 to", false},
        {"play SPON from -1 to 500", false},
        {"play SPON from 1 to 99999999999", false},
        {"play SPON to 500 from 1", false},
        {"play A B", false},
        {"close", false},
        {"close A B", false},
        {"stop LOGO", false},
        {"open x.mid type cdaudio alias A", false},
        {"open x.mid type sequencer", false},
        {"open x.mid type sequencer alias", false},
        {"open x.mid type sequencer alias A extra", false},
        {"open  type sequencer alias A", false},  // no path
        {"open type sequencer alias A", false},
        {"open x.mid type sequencer alias all", false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto cmd = parseMediaCommand(c.text);
        // Fatal on purpose: with c.valid true, the lines below dereference cmd, which must hold a
        // value by then. The trace above names the command that stopped the loop.
        ASSERT_EQ(cmd.has_value(), c.valid);
        if (!cmd) continue;
        EXPECT_EQ(cmd->verb, c.verb);
        EXPECT_EQ(cmd->alias, c.alias);
        // Play and close rows carry the default Sequencer type as filler, so comparing it for them
        // would test nothing the command says.
        if (c.verb == Verb::Open) {
            EXPECT_EQ(cmd->path, c.path);
            EXPECT_EQ(cmd->type, c.type);
        }
        // Compared for each accepted verb: "play LOGO", the opens and the closes must leave both
        // ends empty rather than 0, which would be a position.
        EXPECT_EQ(cmd->fromMs, c.from);
        EXPECT_EQ(cmd->toMs, c.to);
    }
}

// A bare file must come back byte for byte, and an RMID wrapper must yield exactly the file inside
// it.
TEST(MidiData, AcceptsSmfOfFormatZeroAndOneAndUnwrapsRmid) {
    Track t;
    t.end(0);
    const Bytes format0 = smf(0, {t});
    const Bytes format1 = smf(1, {t, t, t});
    EXPECT_EQ(platform::unwrapMidi(format0.data(), format0.size()), format0);
    EXPECT_EQ(platform::unwrapMidi(format1.data(), format1.size()), format1);
    const Bytes wrapped = rmid(format1);
    EXPECT_EQ(platform::unwrapMidi(wrapped.data(), wrapped.size()), format1);

    // Bytes after the last track (some writers pad files) are cut off.
    Bytes padded = format0;
    // Seven zero bytes follow the track, yet the result must equal format0, so the end has to come
    // from the chunk lengths and not from the size passed in.
    padded.insert(padded.end(), 7, 0);
    EXPECT_EQ(platform::unwrapMidi(padded.data(), padded.size()), format0);
}

// Each case damages one thing in a file that is otherwise accepted, so a refusal points to that
// one check.
TEST(MidiData, RefusesWhatIsNoPlayableMidiFile) {
    Track t;
    t.end(0);
    const Bytes good = smf(1, {t, t});
    // Works on a fresh copy, so patches do not add up. Offsets are those of the 14-byte big-endian
    // header: 9 is the low byte of the format, 11 that of the track count, 12 and 13 the division.
    // Byte 4 is the top byte of the header length, so 0x7F there claims about two gigabytes.
    auto patched = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes rmidBadSize = rmid(good);
    // The lowest byte of the little-endian chunk size, so the claim becomes at least 255 bytes.
    rmidBadSize[16] = 0xFF;  // the data chunk claims more than the file holds
    Bytes rmidNoData = rmid(good);
    // Turns the chunk name "data" into "Lata", leaving the wrapper intact but without the chunk to
    // unwrap.
    rmidNoData[12] = 'L';
    Bytes notRmid = rmid(good);
    // Turns the form type "RMID" into "WMID" while the outer RIFF stays valid.
    notRmid[8] = 'W';
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 12)},
        {"cut in a track", Bytes(good.begin(), good.end() - 1)},
        {"format 2", patched(9, 2)},
        {"format 0 with two tracks", patched(9, 0)},
        {"no tracks", patched(11, 0)},
        {"more tracks than chunks", patched(11, 3)},
        {"division 0", [&] { Bytes b = patched(12, 0); b[13] = 0; return b; }()},
        {"header length past the end", patched(4, 0x7F)},
        {"rmid chunk past the end", rmidBadSize},
        {"rmid without data chunk", rmidNoData},
        {"riff but not rmid", notRmid},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The "empty" case passes size 0 with a pointer that may be null, so the size has to be
        // checked before a byte is read.
        EXPECT_FALSE(platform::unwrapMidi(bytes.data(), bytes.size()).has_value());
    }
}

TEST(WaveData, ConvertsAnyLayoutToStereoAtTheMixerRate) {
    struct Case { uint32_t rate; uint16_t channels, bits; };
    for (Case c : {Case{44100, 2, 16}, Case{22050, 1, 16}, Case{11025, 2, 8}, Case{8000, 1, 8}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                     std::to_string(c.bits) + " bit");
        // One second of sound in each layout, hence about 44100 frames whatever the source rate.
        Bytes file = wave(c.rate, c.channels, c.bits, 1000);
        auto clip = platform::decodeWave(file.data(), file.size());
        ASSERT_TRUE(clip.has_value());
        EXPECT_NEAR(static_cast<double>(clip->frames()), 44100.0, 44.0);  // within a millisecond
        // A sample from the middle, away from the edges of the resampling. The tolerance of 0.02
        // leaves room for 8-bit steps of 1/128, about 0.008.
        EXPECT_NEAR(clip->samples[clip->samples.size() / 2], 0.5, 0.02);
    }
    Bytes truncated = wave(22050, 1, 16, 100);
    // 30 bytes is less than the 44 that a plain PCM file needs before its first sample.
    truncated.resize(30);
    EXPECT_FALSE(platform::decodeWave(truncated.data(), truncated.size()).has_value());
    Bytes midi = shortTune();
    EXPECT_FALSE(platform::decodeWave(midi.data(), midi.size()).has_value());
}

// The arguments are the clip's length in frames, the current position in frames, then from and to
// in milliseconds; the result is in frames.
TEST(WavePlayRange, PositionsInMillisecondsCutAtTheEnd) {
    using platform::wavePlayRange;
    const size_t oneSecond = 44100;
    auto r = wavePlayRange(oneSecond, 0, 1u, 500u);
    ASSERT_TRUE(r);
    // 1 ms is 44.1 frames, rounded down to 44; 500 ms is exactly 22050.
    EXPECT_EQ(r->begin, 44u);
    EXPECT_EQ(r->end, 22050u);
    r = wavePlayRange(oneSecond, 22050, std::nullopt, std::nullopt);  // "play A": on from where it stopped
    ASSERT_TRUE(r);
    EXPECT_EQ(r->begin, 22050u);
    EXPECT_EQ(r->end, oneSecond);
    r = wavePlayRange(oneSecond, 0, 1u, 5000u);  // a longer request plays what the file holds
    ASSERT_TRUE(r);
    EXPECT_EQ(r->end, oneSecond);
    // 2000 ms is frame 88200, past the 44100 the clip has. An end past the clip is cut, but a
    // start past it gives no range, and neither does an end before the start.
    EXPECT_FALSE(wavePlayRange(oneSecond, 0, 2000u, 3000u));
    EXPECT_FALSE(wavePlayRange(oneSecond, 0, 500u, 100u));
}

// The alias table, with a game folder of real files but no sound output.
class AliasTable : public testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ScratchFolder>("alias");
        root = folder->path() + "/My Game";  // a folder name with a blank
        folder->write("My Game/BGM02.HMX", shortTune());  // names differ in case from the commands
        folder->write("My Game/bgm05.hmx", rmid(shortTune()));
        folder->write("My Game/Spon.wav", wave(22050, 1, 16, 600));
        // This file and notwave.wav hold valid data of the other kind, so an open has to judge the
        // content against the requested type; the extension proves nothing.
        folder->write("My Game/notmidi.hmx", wave(22050, 1, 16, 100));
        folder->write("My Game/notwave.wav", shortTune());
        Bytes cut = shortTune();
        // Two bytes short, so the last track claims more than the file holds.
        cut.resize(cut.size() - 2);
        folder->write("My Game/cut.hmx", cut);
        Bytes cutWave = wave(22050, 1, 16, 100);
        cutWave.resize(40);
        folder->write("My Game/cut.wav", cutWave);
        folder->write("My Game/empty.wav", {});
    }
    // Joins with a backslash although root uses forward slashes, so each open also exercises path
    // conversion. With an empty file name the path ends at the folder itself.
    std::string open(const std::string& file, const char* type, const std::string& alias) {
        return "open " + root + "\\" + file + " type " + type + " alias " + alias;
    }

    // Declared before media, so media is destroyed first, while the folder object still exists.
    std::unique_ptr<ScratchFolder> folder;
    std::string root;
    MediaControl media{nullptr, platform::decodeWave};
};

TEST_F(AliasTable, OpenPlayCloseWithBackslashesAndAnyCase) {
    EXPECT_EQ(media.SendString(open("bgm02.hmx", "sequencer", "2")), 0);
    EXPECT_EQ(media.SendString(open("BGM05.hmx", "sequencer", "5")), 0);  // RIFF RMID
    EXPECT_EQ(media.SendString(open("spon.wav", "WAVEAUDIO", "SPON")), 0);
    EXPECT_EQ(media.openCount(), 3u);
    EXPECT_EQ(media.SendString("play 2"), 0);
    EXPECT_EQ(media.SendString("play SPON from 1 to 500"), 0);
    EXPECT_EQ(media.SendString("play spon from 1 to 500"), 0);  // aliases are compared without regard to case
    EXPECT_EQ(media.SendString("close 2"), 0);
    EXPECT_FALSE(media.isOpen("2"));
    // Closing forgets the alias altogether, so a later play gets the same answer as for a name
    // never opened.
    EXPECT_EQ(media.SendString("play 2"), platform::kMediaUnknownAlias);
}

TEST_F(AliasTable, FailureRulesChangeNothing) {
    ASSERT_EQ(media.SendString(open("spon.wav", "WAVEAUDIO", "SPON")), 0);
    // Opening an open alias fails, even with another file or device type, and the first stays.
    EXPECT_EQ(media.SendString(open("spon.wav", "WAVEAUDIO", "SPON")), platform::kMediaAliasInUse);
    // Collides although written in lower case, since aliases ignore case; the different file and
    // device type do not help.
    EXPECT_EQ(media.SendString(open("bgm02.hmx", "sequencer", "spon")), platform::kMediaAliasInUse);
    EXPECT_EQ(media.SendString("play SPON from 1 to 500"), 0);
    EXPECT_EQ(media.SendString("close 1"), platform::kMediaUnknownAlias);
    EXPECT_EQ(media.SendString("play 1"), platform::kMediaUnknownAlias);
    // Spon.wav lasts 600 ms, so a start at 2000 lies past its end, whereas 1 to 500 above fits.
    EXPECT_EQ(media.SendString("play SPON from 2000 to 3000"), platform::kMediaOutOfRange);
    EXPECT_EQ(media.SendString("pause SPON"), platform::kMediaUnrecognised);
    EXPECT_EQ(media.openCount(), 1u);

    ASSERT_EQ(media.SendString(open("bgm02.hmx", "sequencer", "2")), 0);
    // A from/to range works for waves; a sequencer alias refuses it even though the alias is open.
    EXPECT_EQ(media.SendString("play 2 from 1 to 500"), platform::kMediaUnsupported);
    EXPECT_EQ(media.SendString("close all"), 0);
    EXPECT_EQ(media.openCount(), 0u);
    EXPECT_EQ(media.SendString("close all"), 0);  // nothing open: still nothing to fail
    EXPECT_EQ(media.SendString("close SPON"), platform::kMediaUnknownAlias);
}

TEST_F(AliasTable, MissingBadAndTruncatedFilesFailTheOpen) {
    const std::vector<std::tuple<std::string, const char*, int32_t>> cases = {
        {"nothere.hmx", "sequencer", platform::kMediaFileNotFound},
        {"nothere.wav", "WAVEAUDIO", platform::kMediaFileNotFound},
        {"notmidi.hmx", "sequencer", platform::kMediaInvalidFile},
        {"notwave.wav", "WAVEAUDIO", platform::kMediaInvalidFile},
        {"cut.hmx", "sequencer", platform::kMediaInvalidFile},
        {"cut.wav", "WAVEAUDIO", platform::kMediaInvalidFile},
        {"empty.wav", "WAVEAUDIO", platform::kMediaInvalidFile},
        {"", "sequencer", platform::kMediaFileNotFound},  // the folder itself
    };
    for (const auto& [file, type, result] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(media.SendString(open(file, type, "X")), result);
        // A failed open must leave no entry behind. The loop relies on it as well: a leftover X
        // would turn the next row's result into kMediaAliasInUse.
        EXPECT_EQ(media.SendString("play X"), platform::kMediaUnknownAlias);
    }
    EXPECT_EQ(media.openCount(), 0u);
}

TEST_F(AliasTable, LogHoldsTheCommandsSinceTheLastLook) {
    media.SendString("close 1");
    media.SendString("close all");
    // Commands are logged whether or not they succeed: "close 1" fails here and is still listed.
    // Taking the log empties it.
    EXPECT_EQ(media.takeCommandLog(), (std::vector<std::string>{"close 1", "close all"}));
    EXPECT_TRUE(media.takeCommandLog().empty());
    // Ten commands more than the limit. The check is an upper bound and does not fix which entries
    // are dropped or how many remain.
    for (size_t i = 0; i < MediaControl::kLogLimit + 10; ++i) media.SendString("close 1");
    EXPECT_LE(media.takeCommandLog().size(), MediaControl::kLogLimit);  // a run that never looks stays bounded
}

// With silent output, commands still get their usual result codes, and advancing the clock leaves
// the recording empty.
TEST(AudioSystemSilent, KeepsTheAliasTableWithoutOutput) {
    platform::AudioSystem audio(platform::AudioOptions{platform::AudioOptions::Output::Silent, {}},
                                testing_support::audioAdapters());
    EXPECT_EQ(audio.output(), platform::AudioOptions::Output::Silent);
    EXPECT_EQ(audio.media().SendString("close 1"), platform::kMediaUnknownAlias);
    audio.advance(1000);
    EXPECT_TRUE(audio.recording().empty());
}

}  // namespace
