// The compiled scenario file and the flag file: bytes <-> table and flags.

#include <gtest/gtest.h>

#include <memory>

#include "scenario/flag_codec.h"
#include "scenario/scenario_codec.h"

using namespace morvane;

namespace {

std::vector<uint8_t> workedExample() {
    std::vector<uint8_t> b = {0x01, 0x00};
    b.insert(b.end(), 104, 0x00);  // records -1 and 0, empty
    const std::vector<uint8_t> record1 = {
        0x00, 0x00,                          // Label
        0xFF, 0xFF,                          // TextOn
        0x02, 0x00, 0x48, 0x69,              // Text "Hi"
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Grp, GotoLabel, GotoOn
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Gcls, ChrGclsOn, Cg
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Select1..3
        0x00, 0x00,                          // SelectOn
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Select1Label..3
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Chr, Reserved, ChrOn
        0x00, 0x00, 0x00, 0x00,              // Midi, MidiOn
        0x01, 0x00, 0x31,                    // Wave "1"
        0xFF, 0xFF,                          // WaveOn
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Flag, FlagOn, EndOn
    };
    b.insert(b.end(), record1.begin(), record1.end());
    return b;
}

struct Loaded {
    std::unique_ptr<SceneTableArray> table = std::make_unique<SceneTableArray>();
    int16_t SceneMax = 12345;
    ScenarioDecodeReport report;
};

Loaded load(const std::vector<uint8_t>& bytes) {
    Loaded l;
    l.report = decodeScenario(bytes, *l.table, l.SceneMax);
    return l;
}

}  // namespace

TEST(ScenarioCodec, WorkedExampleDecodesAndEncodesByteForByte) {
    const auto bytes = workedExample();
    ASSERT_EQ(bytes.size(), 161u);
    Loaded l = load(bytes);
    EXPECT_EQ(l.SceneMax, 1);
    EXPECT_FALSE(l.report.truncated);
    EXPECT_EQ(l.report.describe(), "");

    SceneRecord expected;
    expected.TextOn = -1;
    expected.Text = u"Hi";
    expected.Wave = u"1";
    expected.WaveOn = -1;
    EXPECT_TRUE((*l.table)(-1).isEmpty());
    EXPECT_TRUE((*l.table)(0).isEmpty());
    EXPECT_EQ((*l.table)(1), expected);

    auto encoded = encodeScenario(*l.table, l.SceneMax);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, bytes);

    // Extra bytes after the last record change nothing.
    auto longer = bytes;
    longer.insert(longer.end(), {0xFF, 0xFF, 0x01});
    Loaded l2 = load(longer);
    EXPECT_EQ(*l2.table, *l.table);
    EXPECT_EQ(l2.report.trailingBytes, 3u);
}

TEST(ScenarioCodec, FFFFLoadsOnlyRecordMinusOne) {
    Loaded l;
    (*l.table)(0).Text = u"kept";
    l.report = decodeScenario(std::vector<uint8_t>{0xFF, 0xFF}, *l.table, l.SceneMax);
    EXPECT_EQ(l.SceneMax, -1);
    EXPECT_EQ(l.report.recordsRead, 1);
    EXPECT_TRUE((*l.table)(-1).isEmpty());
    EXPECT_EQ((*l.table)(0).Text, u"kept");  // records after the last one read are not touched
    EXPECT_TRUE(l.report.truncated);
}

TEST(ScenarioCodec, EmptyFileReadsAsSceneMaxZero) {
    Loaded l = load({});
    EXPECT_EQ(l.SceneMax, 0);
    EXPECT_EQ(l.report.recordsRead, 2);
}

TEST(ScenarioCodec, CutFileReadsMissingBytesAsZero) {
    auto bytes = workedExample();
    // Cut in the middle of Text's bytes: "H" is there, "i" is missing and reads as a zero byte.
    bytes.resize(113);
    Loaded l = load(bytes);
    EXPECT_EQ(l.SceneMax, 1);
    EXPECT_TRUE(l.report.truncated);
    EXPECT_EQ((*l.table)(1).TextOn, -1);
    EXPECT_EQ((*l.table)(1).Text, std::u16string(u"H\0", 2));
    EXPECT_EQ((*l.table)(1).WaveOn, 0);
    EXPECT_EQ((*l.table)(1).Wave, u"");

    // Cut inside a count: the one byte there is the low byte.
    bytes = workedExample();
    bytes.resize(111);  // Text's count is 02 .. (high byte missing) -> 2, then two zero bytes
    l = load(bytes);
    EXPECT_EQ((*l.table)(1).Text, std::u16string(u"\0\0", 2));
}

TEST(ScenarioCodec, LastFourBytesAreFlagOnAndEndOn) {
    std::vector<uint8_t> bytes = {0x00, 0x00};
    bytes.insert(bytes.end(), 52, 0x00);                // record -1
    bytes.insert(bytes.end(), 48, 0x00);                // record 0 up to FlagOn
    bytes.insert(bytes.end(), {0x00, 0x00, 0xFF, 0xFF});
    Loaded l = load(bytes);
    EXPECT_EQ((*l.table)(0).FlagOn, 0);
    EXPECT_EQ((*l.table)(0).EndOn, -1);
}

TEST(ScenarioCodec, SceneMaxAboveTableIsClippedAt1000) {
    Loaded l = load({0xE9, 0x03, 0x00});  // 1001
    EXPECT_EQ(l.SceneMax, 1000);
    EXPECT_TRUE(l.report.clipped);
    EXPECT_EQ(l.report.storedSceneMax, 1001);
    EXPECT_EQ(l.report.recordsRead, 1002);
    EXPECT_NE(l.report.describe().find("above 1000"), std::string::npos);

    l = load({0xFF, 0x7F});  // 32767
    EXPECT_EQ(l.SceneMax, 1000);

    l = load({0xFE, 0xFF});  // -2: no record
    EXPECT_EQ(l.SceneMax, -2);
    EXPECT_EQ(l.report.recordsRead, 0);
    EXPECT_FALSE(l.report.truncated);
}

TEST(ScenarioCodec, ByteCountsAreUnsignedAndTextIsCp932) {
    // SceneMax 0; record -1 empty; record 0: Label of 0x8000 bytes 'A'.
    std::vector<uint8_t> bytes = {0x00, 0x00};
    bytes.insert(bytes.end(), 52, 0x00);
    bytes.insert(bytes.end(), {0x00, 0x80});
    bytes.insert(bytes.end(), 0x8000, 'A');
    bytes.insert(bytes.end(), 50, 0x00);
    Loaded l = load(bytes);
    EXPECT_EQ((*l.table)(0).Label.size(), 0x8000u);
    EXPECT_FALSE(l.report.truncated);

    // Ten full-width characters: 20 bytes, 10 characters. Then invalid bytes.
    SceneTableArray table;
    table(0).Text = u"あいうえおかきくけこ";
    auto enc = encodeScenario(table, 0);
    ASSERT_TRUE(enc);
    EXPECT_EQ((*enc)[54 + 4], 20);
    EXPECT_EQ((*enc)[54 + 6], 0x82);
    EXPECT_EQ((*enc)[54 + 7], 0xA0);
    Loaded back = load(*enc);
    EXPECT_EQ((*back.table)(0).Text.size(), 10u);
    EXPECT_EQ(*back.table, table);

    (*enc)[54 + 6] = 0xFF;  // no character starts with FF: one replacement, then the next byte
    (*enc)[54 + 7] = 0x41;
    Loaded bad = load(*enc);
    EXPECT_TRUE(bad.report.invalidText);
    EXPECT_EQ((*bad.table)(0).Text.substr(0, 3), u"\uFFFDA\u3044");
}

TEST(ScenarioCodec, EncodeRefusesWhatTheFileCannotHold) {
    SceneTableArray table;
    table(3).Select2 = u"ok\U0001F600";
    ScenarioEncodeError error;
    EXPECT_FALSE(encodeScenario(table, 5, &error));
    EXPECT_EQ(error.index, 3);
    EXPECT_EQ(error.member, "Select2");
    EXPECT_EQ(error.position, 2u);
    EXPECT_TRUE(encodeScenario(table, 2));  // record 3 is past SceneMax
    EXPECT_FALSE(encodeScenario(table, 1001, &error));
}

TEST(FlagCodec, TenByteFileFillsFlags10To14) {
    FlagArray flags{};
    flags[3] = -1;
    decodeFlags({0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00, 0xFF, 0xFF, 0x34, 0x12}, flags);
    EXPECT_EQ(flags[3], -1);  // 0 ... 9 are not stored
    EXPECT_EQ(flags[10], -1);
    EXPECT_EQ(flags[11], 0);
    EXPECT_EQ(flags[12], 5);
    EXPECT_EQ(flags[13], -1);
    EXPECT_EQ(flags[14], 0x1234);
    for (int k = 15; k <= 255; ++k) EXPECT_EQ(flags[size_t(k)], 0) << k;
    auto out = encodeFlags(flags, {});
    ASSERT_EQ(out.size(), 492u);
    EXPECT_EQ(out[8], 0x34);
    EXPECT_EQ(out[490], 0);
}

TEST(FlagCodec, OddLengthGivesTheLowByte) {
    FlagArray flags{};
    flags[11] = 77;
    decodeFlags({0x00, 0x00, 0xFF}, flags);
    EXPECT_EQ(flags[11], 0x00FF);
}

TEST(FlagCodec, KeepsBytesPast492AndRoundTrips) {
    std::vector<uint8_t> old(500, 0xAB);
    FlagArray flags{};
    decodeFlags(old, flags);
    EXPECT_EQ(flags[255], int16_t(0xABAB));
    flags[10] = -1;
    flags[255] = 0;
    auto out = encodeFlags(flags, old);
    ASSERT_EQ(out.size(), 500u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[490], 0x00);
    EXPECT_EQ(out[491], 0x00);
    for (size_t i = 492; i < 500; ++i) EXPECT_EQ(out[i], 0xAB);
    FlagArray again{};
    decodeFlags(out, again);
    EXPECT_EQ(again, flags);
}
