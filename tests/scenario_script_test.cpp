// The text script parser, CutToken and the picture-name rule.

#include <gtest/gtest.h>

#include <memory>

#include "platform/text/text_codec.h"
#include "scenario/script_parser.h"

using namespace morvane;

namespace {

struct Parsed {
    std::unique_ptr<SceneTableArray> table = std::make_unique<SceneTableArray>();
    int16_t SceneMax = -7;
    int16_t Snum = -7;
    ParseReport report;
};

// Scripts are written here in UTF-8 and handed to the parser in CP932, as a file would be.
std::string cp932(const std::string& utf8) { return *platform::toCp932(platform::fromUtf8(utf8)); }

void parseInto(Parsed& p, const std::string& utf8Script) {
    platform::StringLineSource source(cp932(utf8Script));
    p.report = parseScript(source, *p.table, p.SceneMax, p.Snum, u".quv");
}

Parsed parse(const std::string& utf8Script) {
    Parsed p;
    parseInto(p, utf8Script);
    return p;
}

// The label lookup as the game does it: one past the first record from 1 whose label matches.
int target(const SceneTableArray& t, const std::u16string& label) {
    for (int i = 1; i <= 1000; ++i)
        if (t(i).Label == label) return i + 1;
    return -1;
}

const char* kExample =
    "*: start\r\n"
    "GRP: room01\r\n"
    "MIDI: 2\r\n"
    "TEXT:   朝になった。時計は7:30を指している。\r\n"
    "*\r\n"
    "CHR: girl01|40\r\n"
    "WAVE: 1\r\n"
    "Text: 「どこへ行こうか？」\r\n"
    "*\r\n"
    "SELECT1: 公園へ行く|park\r\n"
    "SELECT2: 海へ行く|Sea\r\n"
    "SELECT3: 家にいる|home\r\n"
    "*: park\r\n"
    "GCLS: 2\r\n"
    "GRP: Park.quv\r\n"
    "*\r\n"
    "; not a keyword\r\n"
    "\r\n"
    "TEXT: 公園に着いた。\r\n"
    "FLAG: 12|on\r\n"
    "*\r\n"
    "GOTO: home\r\n"
    "*: sea\r\n"
    "TEXT: 海に着いた。\r\n"
    "*: home\r\n"
    "TEXT: 家に帰った。\r\n"
    "*\r\n"
    "END";

}  // namespace

TEST(ScriptParser, TheExampleFillsRecords0To9) {
    Parsed p = parse(kExample);
    const SceneTableArray& t = *p.table;
    EXPECT_EQ(p.SceneMax, 9);
    EXPECT_EQ(p.Snum, 1);

    SceneRecord r[10];
    r[0].Label = u"START";
    r[1].Grp = u"ROOM01.quv";
    r[1].MidiOn = -1;
    r[1].Midi = u"2";
    r[1].TextOn = -1;
    r[1].Text = u"朝になった。時計は7:30を指している。";
    r[2].ChrOn = -1;
    r[2].Chr = u"GIRL01|40";
    r[2].WaveOn = -1;
    r[2].Wave = u"1";
    r[2].TextOn = -1;
    r[2].Text = u"「どこへ行こうか？」";
    r[3].Select1 = u"公園へ行く|PARK";
    r[3].Select2 = u"海へ行く|SEA";
    r[3].Select3 = u"家にいる|HOME";
    r[3].SelectOn = -1;
    r[3].Label = u"PARK";
    r[4].Gcls = u"2";
    r[4].Grp = u"Park.quv";
    r[5].TextOn = -1;
    r[5].Text = u"公園に着いた。";
    r[5].FlagOn = -1;
    r[5].Flag = u"12|ON";
    r[6].GotoOn = -1;
    r[6].GotoLabel = u"HOME";
    r[6].Label = u"SEA";
    r[7].TextOn = -1;
    r[7].Text = u"海に着いた。";
    r[7].Label = u"HOME";
    r[8].TextOn = -1;
    r[8].Text = u"家に帰った。";
    r[9].EndOn = -1;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t(i), r[i]) << "record " << i;
    EXPECT_TRUE(t(-1).isEmpty());
    EXPECT_TRUE(t(10).isEmpty());

    EXPECT_EQ(target(t, u"PARK"), 4);
    EXPECT_EQ(target(t, u"SEA"), 7);
    EXPECT_EQ(target(t, u"HOME"), 8);
    EXPECT_EQ(target(t, u"START"), -1);  // record 0 is never searched

    // Source lines for the tools.
    ASSERT_EQ(p.report.records.size(), 10u);
    EXPECT_EQ(p.report.records[3].firstLine, 10);
    EXPECT_EQ(p.report.records[3].memberLines[0], 13);   // Label: its "*" line
    EXPECT_EQ(p.report.records[5].memberLines[23], 20);  // Flag
    EXPECT_EQ(p.report.overflow, false);

    // Parsing twice gives the same table.
    Parsed again;
    *again.table = t;
    parseInto(again, kExample);
    EXPECT_EQ(*again.table, t);
}

TEST(ScriptParser, EdgeCases) {
    struct Case {
        const char* script;
        int sceneMax;
        int index;  // record to look at
        SceneRecord expected;
    };
    auto rec = [](auto fill) {
        SceneRecord r;
        fill(r);
        return r;
    };
    const Case cases[] = {
        // No "*" line: record 0 only.
        {"TEXT: a\nGRP: b", 0, 0, rec([](SceneRecord& r) { r.TextOn = -1; r.Text = u"a"; r.Grp = u"B.quv"; })},
        // A last line "*" leaves SceneMax at a record no line filled.
        {"TEXT: a\n*", 1, 1, SceneRecord{}},
        // "*" without a value: empty label.
        {"*: x\nTEXT: a\n*", 2, 1, rec([](SceneRecord& r) { r.TextOn = -1; r.Text = u"a"; })},
        // "*start" without a colon is no keyword: the block stays open.
        {"*start\nTEXT: a", 0, 0, rec([](SceneRecord& r) { r.TextOn = -1; r.Text = u"a"; })},
        // A line beginning with a colon has an empty key; END and CHRGCLS without a colon set their switch.
        {":TEXT\nEND\nchrgcls", 0, 0, rec([](SceneRecord& r) { r.EndOn = -1; r.ChrGclsOn = -1; })},
        // TEXT with nothing after the colon; GRP with nothing stores the extension alone.
        {"TEXT:\nGRP:", 0, 0, rec([](SceneRecord& r) { r.TextOn = -1; r.Grp = u".quv"; })},
        // Value keeps its colons and case; blanks around it go, also U+3000 and tabs.
        {"\t TEXT :\u3000 a:B c \u3000", 0, 0, rec([](SceneRecord& r) { r.TextOn = -1; r.Text = u"a:B c"; })},
        // Blanks inside a key: no keyword.
        {"SELECT 1: a|b", 0, 0, SceneRecord{}},
        // Full-width letters are upper-cased in keys and values.
        {"ｔｅｘｔ: x\nGOTO: ｈｏｍｅ", 0, 0,
         rec([](SceneRecord& r) { r.GotoOn = -1; r.GotoLabel = u"ＨＯＭＥ"; })},
        {"GOTO: x\nTEXT: first\ntext: second", 0, 0,  // the later line wins
         rec([](SceneRecord& r) { r.GotoOn = -1; r.GotoLabel = u"X"; r.TextOn = -1; r.Text = u"second"; })},
        // Lone CR and lone LF end lines too.
        {"TEXT: a\rWAVE: 2\nMIDI: 3\r\n", 0, 0,
         rec([](SceneRecord& r) { r.TextOn = -1; r.Text = u"a"; r.WaveOn = -1; r.Wave = u"2"; r.MidiOn = -1; r.Midi = u"3"; })},
        // GCLS and WAVE keep their case; CG follows the picture-name rule.
        {"GCLS: x\nWAVE: a\nCG: face.QUV\nCHR: a|b", 0, 0,
         rec([](SceneRecord& r) { r.Gcls = u"x"; r.WaveOn = -1; r.Wave = u"a"; r.Cg = u"face.QUV"; r.ChrOn = -1; r.Chr = u"A|B"; })},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.script);
        EXPECT_EQ(p.SceneMax, c.sceneMax) << c.script;
        EXPECT_EQ(p.Snum, 1) << c.script;
        EXPECT_EQ((*p.table)(c.index), c.expected) << c.script;
    }
}

TEST(ScriptParser, RecordsAreNeverCleared) {
    Parsed p = parse("*\nTEXT: one\n*\nTEXT: two\n*\nTEXT: three");
    EXPECT_EQ(p.SceneMax, 3);
    (*p.table)(-1).Text = u"minus one";
    parseInto(p, "GRP: g\n*\nWAVE: 1");
    EXPECT_EQ(p.SceneMax, 1);
    const SceneTableArray& t = *p.table;
    EXPECT_EQ(t(-1).Text, u"minus one");
    EXPECT_EQ(t(0).Grp, u"G.quv");
    EXPECT_EQ(t(1).Text, u"one");  // kept from before
    EXPECT_EQ(t(1).Wave, u"1");
    EXPECT_EQ(t(2).Text, u"two");
    EXPECT_EQ(t(3).Text, u"three");
}

TEST(ScriptParser, StopsAtRecord1000) {
    std::string script;
    for (int i = 0; i <= 1000; ++i) script += "TEXT: t" + std::to_string(i) + "\n*\n";
    Parsed p = parse(script);
    EXPECT_EQ(p.SceneMax, 1000);
    EXPECT_FALSE(p.report.overflow);
    EXPECT_EQ((*p.table)(1000).Text, u"t1000");

    p = parse(script + "; comment\nTEXT: lost\n*\n");
    EXPECT_EQ(p.SceneMax, 1000);
    EXPECT_TRUE(p.report.overflow);
    EXPECT_EQ(p.report.overflowLine, 2004);
    EXPECT_EQ((*p.table)(1000).Text, u"t1000");
    EXPECT_NE(p.report.describe("3rd.scn").find("3rd.scn:2004:"), std::string::npos);
}

TEST(ScriptParser, BinaryBytesDoNotHarm) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk.push_back(char((i * 37 + 11) & 0xFF));
    junk += "\nTEXT:\x82\xA0\xFF\n";
    Parsed p;
    platform::StringLineSource source(junk);
    p.report = parseScript(source, *p.table, p.SceneMax, p.Snum, u".quv");
    EXPECT_EQ((*p.table)(p.SceneMax).Text, u"あ\uFFFD");
    EXPECT_GT(p.report.invalidTextLine, 0);
}

TEST(CutToken, Cases) {
    struct Case {
        std::u16string text, sep, result, rest;
    } cases[] = {
        {u"KEY: value", u":", u"KEY", u" value"},
        {u"a:b:c", u":", u"a", u"b:c"},
        {u":x", u":", u"", u"x"},
        {u":", u":", u"", u""},
        {u"none", u":", u"none", u""},
        {u"", u":", u"", u""},
        {u"a::b", u"::", u"a", u":b"},  // only one character is dropped
        {u"abc", u"", u"", u"bc"},      // an empty separator is found at position 1
    };
    for (auto& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(TextLoad::CutToken(text, c.sep), c.result) << platform::toUtf8(c.text);
        EXPECT_EQ(text, c.rest) << platform::toUtf8(c.text);
    }
}

TEST(PictureName, Rule) {
    struct Case {
        std::u16string v, stored;
    } cases[] = {
        {u"room01", u"ROOM01.quv"}, {u"Park.quv", u"Park.quv"}, {u"PARK.QUV", u"PARK.QUV"},
        {u"", u".quv"},             {u"quv", u"QUV.quv"},       {u".Quv", u".Quv"},
        {u"a.bmp", u"A.BMP.quv"},   {u"公園", u"公園.quv"},
    };
    for (auto& c : cases) EXPECT_EQ(pictureName(c.v, u".quv"), c.stored) << platform::toUtf8(c.v);
}

// The keyword table that the parser applies and the decompiler writes back from: each key, the members its
// line sets (by name), and how " room Ab " is stored.
TEST(ScriptKeywords, EachLineSetsTheMembersTheTableNames) {
    struct Case {
        std::u16string_view key;
        const char* on;     // the switch set to -1, or ""
        const char* value;  // the member that takes the value, or ""
        std::u16string_view stored;
    };
    const Case cases[] = {
        {u"GRP", "", "Grp", u"ROOM AB.quv"},         {u"CG", "", "Cg", u"ROOM AB.quv"},
        {u"GCLS", "", "Gcls", u"room Ab"},           {u"CHRGCLS", "ChrGclsOn", "", u""},
        {u"CHR", "ChrOn", "Chr", u"ROOM AB"},        {u"MIDI", "MidiOn", "Midi", u"ROOM AB"},
        {u"WAVE", "WaveOn", "Wave", u"room Ab"},     {u"TEXT", "TextOn", "Text", u"room Ab"},
        {u"SELECT1", "SelectOn", "Select1", u"ROOM AB"}, {u"SELECT2", "SelectOn", "Select2", u"ROOM AB"},
        {u"SELECT3", "SelectOn", "Select3", u"ROOM AB"}, {u"FLAG", "FlagOn", "Flag", u"ROOM AB"},
        {u"GOTO", "GotoOn", "GotoLabel", u"ROOM AB"}, {u"END", "EndOn", "", u""},
        {u"*", "", "Label", u"ROOM AB"},
    };
    const auto keywords = scriptKeywords();
    ASSERT_EQ(keywords.size(), std::size(cases));  // in the order the decompiler writes them
    const auto& members = sceneRecordMembers();
    const auto name = [&](int m) { return m < 0 ? std::string() : std::string(members[size_t(m)].name); };
    for (size_t k = 0; k < keywords.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(platform::toUtf8(std::u16string(c.key)));
        EXPECT_EQ(keywords[k].key, c.key);
        EXPECT_EQ(name(keywords[k].on), c.on);
        EXPECT_EQ(name(keywords[k].value), c.value);

        // Parsing the line sets exactly those members, and notes its line for them.
        Parsed p = parse("\r\n" + platform::toUtf8(std::u16string(c.key)) + ": room Ab \r\n");
        SceneRecord expected;
        for (size_t m = 0; m < members.size(); ++m) {
            const std::string member = members[m].name;
            if (member == c.on) expected.*(members[m].integer) = -1;
            if (member == c.value) expected.*(members[m].text) = std::u16string(c.stored);
            const bool set = member == c.on || member == c.value;
            EXPECT_EQ(p.report.records[0].memberLines[m], set ? 2 : 0) << member;
        }
        EXPECT_EQ((*p.table)(0), expected);
        if (keywords[k].value >= 0) {
            EXPECT_EQ(storedValue(keywords[k].stored, u" room Ab ", u".quv"), c.stored);
        }
    }
}
