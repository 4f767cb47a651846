// The ending: the reset, the ten staff-roll pages on their 7000 ms timer with the shadowed print rule,
// and the wait for the click.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "scenario/scenario_codec.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;
using platform::Pixel;
using platform::rgb;
using platform::Surface;

namespace {

struct Page {
    std::u16string caption, firstName, secondName;
    std::string picture;
};

// Role captions with their alignment blanks (U+3000 and U+0020), and our name lines.
const std::array<Page, 10> kPages{{
    {u"\u3000\u3000\u3000\u3000企\u3000画", u"　　Morvane Linux player", u"", "docter"},
    {u"\u3000\u3000\u3000\u3000脚\u3000本", u"　　Morvane デモ制作班", u"", "docter"},
    {u"\u3000 メインプログラム", u"　　Morvane Linux player", u"", "docter"},
    {u" ビジュアルグラフィック", u"　　SDL2 ・ FreeType", u"　　IPAフォント", "mori"},
    {u"\u3000\u3000\u3000\u3000背\u3000景", u"　　Morvane デモ制作班", u"", "mori"},
    {u"\u3000\u3000\u3000\u3000音\u3000楽", u"　　FluidSynth ・ TimGM6mb", u"", "mori"},
    {u"\u3000\u3000\u3000\u3000主題歌", u"　「夜明けのモルヴァーヌ」", u"", "school"},
    {u"\u3000\u3000おまけシナリオ", u"　　Morvane デモ制作班", u"　　テストプレイの皆さん", "school"},
    {u"\u3000その他雑用みたいな", u"　　Morvane 開発班", u"", "movie"},
    {u"       開\u3000発", u"　　Morvane Linux player", u"　　Morvane 製作委員会", "movie"},
}};

struct Ending : testing_support::StartedGame {
    Ending() : StartedGame(testing_support::GameOptions().openingOver().later()) {
        const std::pair<const char*, Pixel> pictures[] = {{"docter.quv", rgb(20, 40, 60)},
                                                           {"mori.quv", rgb(10, 80, 20)},
                                                           {"school.quv", rgb(90, 60, 30)},
                                                           {"movie.quv", rgb(60, 20, 80)}};
        for (auto [name, colour] : pictures) write(name, Surface(630, 432, colour));
        start();
        form->CentreSceneView();  // in the game
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) { dir.write(name, bytes); }
};

// Page k as it should look: its picture, then each text twice by the print rule, computed on a box of
// the scene view's size and font.
Surface expectedPage(frmTextLoad& f, int k) {
    testing_support::AsideWindow aside(f.host());
    platform::PictureBox box("expected");
    aside.form.addChild(box);
    box.setBounds(0, 0, f.MainPicture.width(), f.MainPicture.height());
    box.setBackColor(f.MainPicture.backColor());
    box.setFont(f.MainPicture.font());
    box.LoadPicture(platform::fromUtf8(kPages[size_t(k)].picture + ".quv"));
    auto print = [&](const std::u16string& text, int y1, int y2) {
        if (text.empty()) return;  // an empty line leaves no mark
        box.setForeColor(platform::SystemColor::AppWorkspace);
        box.CurrentX = 275;
        box.CurrentY = y1;
        box.Print(text);
        box.setForeColor(rgb(255, 255, 255));
        box.CurrentX = 273;
        box.CurrentY = y2;
        box.Print(text);
    };
    const Page& page = kPages[size_t(k)];
    print(page.caption, 321, 320);
    if (k == 0) {
        print(page.firstName, 348, 347);
    } else {
        print(page.firstName, 358, 357);
        print(page.secondName, 385, 384);
    }
    return box.backBuffer();
}

// Plays the end fade on the virtual clock until page 0 is up; returns the time it came.
uint64_t runEndFade(Ending& e) {
    e.f().Picture1.setVisible(false);  // as the end marker does
    e.f().FadeMode = 5;
    for (int guard = 0; guard < 100 && e.f().EndingPhase != 1; ++guard) e.host.advance(80);
    return e.host.nowMs();
}

}  // namespace

TEST(Ending, StaffRollShowsTenPagesAndWaits) {
    Ending e;
    frmTextLoad& f = e.f();
    const uint64_t start = runEndFade(e);
    ASSERT_EQ(f.EndingPhase, 1);
    EXPECT_EQ(f.MainPicture.left(), 0);
    EXPECT_EQ(f.MainPicture.width(), f.Form.clientWidth());
    EXPECT_EQ(f.MainPicture.height(), f.Form.clientHeight());
    EXPECT_TRUE(f.Picture1.visible());
    EXPECT_TRUE(f.Label5.visible());
    EXPECT_EQ(f.CreditNo, 1);
    const Surface page0 = expectedPage(f, 0);
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), page0.pixels());
    // The shadow really is there, in the workspace colour, under the white text.
    EXPECT_NE(page0.pixels(), Surface(page0.width(), page0.height(), rgb(20, 40, 60)).pixels());

    for (int k = 1; k <= 9; ++k) {
        e.host.advance(start + 7000 * uint64_t(k) - 1 - e.host.nowMs());
        EXPECT_EQ(f.CreditNo, k) << "page " << k << " came early";
        // Clicks while the staff roll runs change nothing.
        e.host.click(300, 200);
        EXPECT_EQ(f.FadeMode, 0);
        e.host.advance(1);
        EXPECT_EQ(f.CreditNo, k + 1);
        EXPECT_EQ(f.MainPicture.backBuffer().pixels(), expectedPage(f, k).pixels()) << "page " << k;
        EXPECT_EQ(f.EndingPhase, k == 9 ? 2 : 1);
    }
    EXPECT_EQ(f.CreditNo, 10);
    EXPECT_FALSE(f.Timer5.enabled());
    e.host.advance(20000);
    EXPECT_EQ(f.CreditNo, 10);
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), expectedPage(f, 9).pixels());
    // The first click after the last page fades out.
    e.host.click(300, 200);
    EXPECT_EQ(f.FadeMode, 2);
}

TEST(Ending, ResetClearsTheWindowAndStartsAtRecordZero) {
    Ending e;
    frmTextLoad& f = e.f();
    f.MainPicture.setBounds(0, 0, 634, 436);
    e.write("pic.quv", Surface(10, 10, rgb(1, 2, 3)));
    f.MainPicture.LoadPicture(u"pic.quv");
    f.Label5.setCaption(u"text");
    for (platform::Label* l : {&f.Label2, &f.Label3, &f.Label4}) {
        l->setVisible(false);
        l->setEnabled(true);
        l->setCaption(u"choice");
    }
    f.CharPos = -1;
    f.Snum = 12;
    f.ResetGame();
    EXPECT_FALSE(f.MainPicture.picture());
    EXPECT_EQ(f.MainPicture.left(), 117);
    EXPECT_EQ(f.MainPicture.width(), 400);
    EXPECT_EQ(f.Label5.caption(), u"");
    for (platform::Label* l : {&f.Label2, &f.Label3, &f.Label4}) {
        EXPECT_TRUE(l->visible());
        EXPECT_FALSE(l->enabled());
        EXPECT_EQ(l->caption(), u"");
    }
    EXPECT_EQ(f.CharPos, 0);
    EXPECT_EQ(f.Snum, 0);
}

TEST(Ending, ResetReadsTheTextScriptElseTheCompiledScenario) {
    const std::string script = "TEXT: from the script\r\n*\r\n";
    auto compiled = [](const std::u16string& text) {
        auto table = std::make_unique<morvane::SceneTableArray>();
        (*table)(0).TextOn = -1;
        (*table)(0).Text = text;
        return morvane::encodeScenario(*table, 1).value();
    };
    struct Case {
        const char* what;
        bool textScript;           // a text script "3rd.scn" beside 3RD.SCN
        bool compiledUnderScript;  // "3rd.scn" holds compiled bytes
        std::u16string expected;
    };
    const Case cases[] = {
        {"text script", true, false, u"from the script"},
        {"only the compiled file, reached by the name", false, false, u"compiled"},
        {"compiled bytes under the script's name", false, true, u"compiled"},
        // The smallest compiled scenario, SceneMax -1: no NUL byte, and still no text.
        {"FF FF under the script's name", false, true, u"compiled"},
    };
    for (const Case& c : cases) {
        Ending e;
        frmTextLoad& f = e.f();
        e.writeBytes("3RD.SCN", compiled(u"compiled"));
        if (c.textScript) e.writeBytes("3rd.scn", std::vector<uint8_t>(script.begin(), script.end()));
        if (c.compiledUnderScript)
            e.writeBytes("3rd.scn", c.what[0] == 'F' ? std::vector<uint8_t>{0xFF, 0xFF} : compiled(u"other"));
        f.SceneTable(0).Text = u"played";
        f.ResetGame();
        EXPECT_EQ(f.SceneTable(0).Text, c.expected) << c.what;
        EXPECT_EQ(f.Snum, 0) << c.what;
    }
}

// The reset reads a script as every tool does: CP932 as the original's, UTF-8 where the text is UTF-8 and no
// plausible CP932, or begins with the byte-order mark; that it was read as UTF-8 is said once a run.
TEST(Ending, ResetReadsAUtf8ScriptAsUtf8AndSaysSoOnce) {
    const std::string text = "TEXT: 猫をなでる\r\n*\r\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* shows;
        bool saysUtf8;
    } cases[] = {
        {"UTF-8", text, "猫をなでる", true},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + text, "猫をなでる", true},
        // CP932 of the same text, as the original's scripts are.
        {"CP932", *platform::toCp932(platform::fromUtf8(text)), "猫をなでる", false},
        // "日本" in UTF-8 is valid CP932 too, read as 譌･譛ｬ: half-width katakana mark it as no CP932 text.
        {"UTF-8 that is valid CP932", "TEXT: 日本\r\n*\r\n", "日本", true},
    };
    for (const auto& c : cases) {
        Ending e;
        frmTextLoad& f = e.f();
        e.writeBytes("3rd.scn", std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        testing::internal::CaptureStderr();
        f.ResetGame();
        f.ResetGame();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(platform::toUtf8(f.SceneTable(0).Text), c.shows) << c.what;
        const size_t said = err.find("read as UTF-8");
        EXPECT_EQ(said != std::string::npos, c.saysUtf8) << c.what << ": " << err;
        if (said != std::string::npos) {
            EXPECT_EQ(err.find("read as UTF-8", said + 1), std::string::npos) << err;
        }
    }
}
