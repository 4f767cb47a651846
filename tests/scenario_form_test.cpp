// The scenario methods of the main window on real files: the label lookup, the compiled scenario, the flag
// file, the text script and the FLAG command.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/window/headless_host.h"
#include "scenario/flag_codec.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;

namespace {

// Constructed only, not loaded.
struct Form : testing_support::StartedGame {
    Form() : StartedGame(testing_support::GameOptions().constructedOnly()) { form->PicExt = u".quv"; }
};

}  // namespace

TEST(SnumChange, LabelLookup) {
    Form f;
    auto& t = f.form->SceneTable;
    t(0).Label = u"ZERO";
    t(4).Label = u"A";
    t(9).Label = u"A";
    t(6).Label = u"lower";
    for (int i = 1; i <= 1000; ++i)
        if (i != 4 && i != 9 && i != 6) t(i).Label = u"X" + std::u16string(1, char16_t(u'0' + i % 10)) + u"-" + std::u16string(1, char16_t(i));
    t(3).Label = u"";
    t(1000).Label = u"LAST";

    struct Case {
        std::u16string label;
        int16_t result;  // 77: not found, the jump is not made and Snum stays
    } cases[] = {
        {u"A", 5},        // the first of two, one past it
        {u"", 4},         // the empty text matches the first empty label from 1 on
        {u"ZERO", 77},    // record 0 is never searched
        {u"LOWER", 77},   // no folding of case
        {u"lower", 7},
        {u"NONE", 77},    // nothing from 1 to 1000
        {u"LAST", 1001},  // found on the last record: one past the table
    };
    for (const Case& c : cases) {
        f.form->Snum = 77;
        f.form->LabelMissing = c.result != 77;
        EXPECT_EQ(f.form->SnumChange(c.label), c.result) << platform::toUtf8(c.label);
        EXPECT_EQ(f.form->Snum, c.result);
        EXPECT_EQ(f.form->LabelMissing, c.result == 77) << platform::toUtf8(c.label);
    }
    // Passing a member of the table works on a copy.
    EXPECT_EQ(f.form->SnumChange(t(4).Label), 5);
}

TEST(LoadScenario, ReadsTheCompiledFileAndCreatesAMissingOne) {
    Form f;
    std::vector<uint8_t> bytes = {0x00, 0x00};
    bytes.insert(bytes.end(), 52, 0);
    bytes.insert(bytes.end(), {0x02, 0x00, 'H', 'I'});
    bytes.insert(bytes.end(), 50, 0);
    f.dir.write("3rd.Scn", bytes);  // any case
    f.form->LoadScenario();
    EXPECT_EQ(f.form->SceneMax, 0);
    EXPECT_EQ(f.form->SceneTable(0).Label, u"HI");
    EXPECT_EQ(f.form->FilePath, f.dir.folder() + u"\\3RD.SCN");

    Form empty;
    empty.form->SceneMax = 5;
    empty.form->LoadScenario();
    EXPECT_EQ(empty.form->SceneMax, 0);
    struct stat st;
    EXPECT_EQ(stat(empty.dir.file("3RD.SCN").c_str(), &st), 0);  // created, as the original did
    EXPECT_EQ(st.st_size, 0);
}

TEST(FlagFile, LoadAndSave) {
    Form f;
    f.dir.write("quvsave0.sav", {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    f.form->Flags[3] = -1;
    f.form->LoadFlags();
    EXPECT_EQ(f.form->Flags[3], 0);  // flags 0 ... 9 start at 0
    EXPECT_EQ(f.form->Flags[10], -1);
    EXPECT_EQ(f.form->Flags[12], 7);
    EXPECT_EQ(f.form->Flags[14], 1);
    EXPECT_EQ(f.form->Flags[15], 0);
    f.form->Flags[255] = -1;
    f.form->Flags[5] = -1;
    f.form->SaveFlags();
    auto saved = f.dir.read("quvsave0.sav");
    ASSERT_EQ(saved.size(), 492u);
    EXPECT_EQ(saved[4], 7);
    EXPECT_EQ(saved[490], 0xFF);

    // Bytes past 492 stay as they were.
    std::vector<uint8_t> longer(500, 0);
    for (size_t i = 492; i < 500; ++i) longer[i] = uint8_t(i);
    f.dir.write("quvsave0.sav", longer);
    f.form->LoadFlags();
    f.form->Flags[10] = -1;
    f.form->SaveFlags();
    saved = f.dir.read("quvsave0.sav");
    ASSERT_EQ(saved.size(), 500u);
    EXPECT_EQ(saved[0], 0xFF);
    for (size_t i = 492; i < 500; ++i) EXPECT_EQ(saved[i], uint8_t(i));

    // No file: all 0, and the first exit writes 492 bytes.
    Form none;
    none.form->LoadFlags();
    none.form->SaveFlags();
    EXPECT_EQ(none.dir.read("QUVSAVE0.SAV"), std::vector<uint8_t>(492, 0));

    // A folder in the flag file's place: nothing is written, nothing breaks.
    Form blocked;
    mkdir(blocked.dir.file("QUVSAVE0.SAV").c_str(), 0755);
    blocked.form->LoadFlags();
    blocked.form->Flags[20] = -1;
    testing::internal::CaptureStderr();
    blocked.form->SaveFlags();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("morvane: the flags were not saved"), std::string::npos) << err;
}

TEST(ParseScriptMethod, ReadsTheScriptAndLeavesTheTableWhenThereIsNone) {
    Form f;
    f.dir.write("3RD.SCN", {0xFF, 0xFF});
    f.form->SceneTable(1).Text = u"from the compiled file";
    f.form->SceneMax = 42;
    testing::internal::CaptureStderr();
    f.form->ParseScript(u"3rd.scn.missing");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the script"), std::string::npos);
    EXPECT_EQ(f.form->SceneMax, 42);

    const std::string script = "GRP: a\r\n*: x\r\nTEXT: b\r\n";
    f.dir.write("story.txt", std::vector<uint8_t>(script.begin(), script.end()));
    f.form->ParseScript(u"STORY.TXT");
    EXPECT_EQ(f.form->SceneMax, 1);
    EXPECT_EQ(f.form->Snum, 1);
    EXPECT_EQ(f.form->SceneTable(0).Grp, u"A.quv");
    EXPECT_EQ(f.form->SceneTable(1).Text, u"b");
}

TEST(DoFlag, ChangesFlagsAndSnum) {
    struct Case {
        std::u16string command;
        int16_t flag12;
        int16_t snumAfter;  // from Snum 2; record 6 carries the label PARK
        int16_t flag12After;
        int16_t flagNo;     // FlagNo afterwards (starts at 99)
    } cases[] = {
        {u"12|on", 0, 2, -1, 12},
        {u"12|OFF", -1, 2, 0, 12},
        {u"12|on|park", -1, 7, -1, 12},
        {u"12|ON|PARK", 0, 2, 0, 12},
        {u"12|OFF|PARK", 0, 7, 0, 12},
        {u"12|12|PARK", -1, 7, -1, 12},
        {u"12|ON|PARK", 5, 2, 5, 12},
        {u"12|OFF|PARK", 5, 2, 5, 12},
        {u"12", 0, 2, 0, 99},        // ignored
        {u"999|ON", 0, 2, 0, 99},    // ignored, nothing outside the flags touched
        {u"12| ON", 0, 2, 0, 12},    // ignored
    };
    for (const Case& c : cases) {
        Form f;
        f.form->SceneTable(6).Label = u"PARK";
        f.form->SceneTable(2).Flag = c.command;
        f.form->SceneTable(2).FlagOn = -1;
        f.form->Flags[12] = c.flag12;
        f.form->Snum = 2;
        f.form->FlagNo = 99;
        testing::internal::CaptureStderr();
        f.form->DoFlag();
        std::string err = testing::internal::GetCapturedStderr();
        std::string what = platform::toUtf8(c.command);
        EXPECT_EQ(f.form->Snum, c.snumAfter) << what;
        EXPECT_EQ(f.form->Flags[12], c.flag12After) << what;
        EXPECT_EQ(f.form->FlagNo, c.flagNo) << what;
        EXPECT_EQ(err.empty(), c.command != u"12" && c.command != u"999|ON" && c.command != u"12| ON") << what << err;
    }
}
