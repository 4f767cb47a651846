// The game's shown text through a translation: typed and instant text, choices, the window's own texts, the
// notice and the staff roll, and the text hook's original beside each.

#include <fstream>
#include <memory>
#include <sstream>

#include "extras/text_hook.h"
#include "platform/text/text_language.h"
#include "extras/translation.h"
#include "player/shown_text.h"
#include "player_fixture.h"
#include "shell/frmVersion.h"

namespace {

using namespace player_test;
using extras::TranslationEntry;
using morvane::ScenarioText;
using morvane::SceneRecord;
using morvane::SceneTableArray;
using morvane::scenarioTexts;
using morvane::textContexts;

class PlayerTranslation : public ::testing::Test {
public:
    // Starts a game whose form has the translation (before Form_Load, as the program does) and a text hook
    // into a file.
    void startWith(std::vector<TranslationEntry> entries) {
        game = std::make_unique<testing_support::StartedGame>(testing_support::GameOptions().openingOver().later());
        game->construct();
        f().extras().setTranslation(std::make_shared<const extras::Translation>(std::move(entries), "", "t.po"));
        f().extras().observe(std::make_unique<extras::TextHook>(hookFile(), extras::TextHookFormat::Json));
        game->load();
    }
    frmTextLoad& f() { return game->f(); }
    platform::HeadlessHost& host() { return game->host; }
    SceneRecord& record(int i) { return f().SceneTable(i); }
    void text(int i, std::u16string t) { setText(record(i), std::move(t)); }
    void choices(int i, std::u16string a, std::u16string b, std::u16string c) {
        setChoices(record(i), std::move(a), std::move(b), std::move(c));
    }
    std::string hookFile() { return game->dir.file("hook.jsonl"); }
    std::vector<std::string> hookLines() {
        std::ifstream in(hookFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Timer ticks until the typewriter is done: one a character, and one that ends the line.
    int ticksToType() {
        int ticks = 0;
        for (; f().CharPos >= 1 && ticks < 10000; ++ticks) f().Timer1_Timer();
        return ticks;
    }

    std::unique_ptr<testing_support::StartedGame> game;
};

TEST_F(PlayerTranslation, TextIsTypedAndShownWholeAsTranslatedAndAFuzzyOrMissingEntryShowsTheOriginal) {
    // An entry holds its context, the original, the translation and the fuzzy mark. Record 3 has
    // no entry at all.
    startWith({{"record 1", "一つ目", "First", false}, {"record 2", "二つ目", "Second", true}});
    text(1, u"一つ目");
    text(2, u"二つ目");
    text(3, u"三つ目");
    f().Snum = 1;
    const std::u16string expected[] = {u"First", u"二つ目", u"三つ目"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        f().NextScene();
        // The ticks follow the text shown, not the original: "First" takes 5 + 1 = 6, while the
        // untranslated 二つ目 takes 3 + 1 = 4.
        EXPECT_EQ(ticksToType(), int(expected[n - 1].size()) + 1);
        f().mnuTxtSpeed_Click();  // Esc: the whole text at once
        EXPECT_EQ(f().Label5.caption(), expected[n - 1]);
        // Leaves the instant mode again, so that the next record is typed and its ticks can be
        // counted; ticksToType() then runs out any typing still pending.
        f().mnuTxtSpeed_Click();
        ticksToType();
    }
    const std::vector<std::string> lines = hookLines();
    // One line a record: switching the text speed back and forth must not report a text again.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "{\"kind\": \"text\", \"record\": 1, \"label\": \"\", \"text\": \"First\", \"original\": \"一つ目\"}");
    EXPECT_EQ(lines[1],
              "{\"kind\": \"text\", \"record\": 2, \"label\": \"\", \"text\": \"二つ目\", \"original\": \"二つ目\"}");
}

TEST_F(PlayerTranslation, ChoicesShowTranslatedCaptionsAndStillJumpToTheirLabels) {
    // The context carries the label in force, START, which stands on record 1. Play begins at
    // record 2, so the label has to be found from the table and not from having been played.
    startWith({{"record 2 · START · choice 1", "森へ", "To the woods", false},
               {"record 2 · START · choice 3", "家へ", "Home", false}});
    record(1).Label = u"START";
    // Only the part before the bar is shown and looked up; the part after it is the jump label.
    // The empty second choice does not renumber the third, yet the hook lists just the two that
    // exist.
    choices(2, u"森へ|WOODS", u"", u"家へ|HOME");
    record(5).Label = u"HOME";
    text(6, u"家");
    f().Snum = 2;
    f().NextScene();
    EXPECT_EQ(f().Label2.caption(), u"To the woods");
    EXPECT_EQ(f().Label4.caption(), u"Home");
    EXPECT_EQ(hookLines().back(), "{\"kind\": \"choices\", \"record\": 2, \"label\": \"START\", \"choices\": [\"To the "
                                  "woods\", \"Home\"], \"original\": [\"森へ\", \"家へ\"]}");
    f().Label4_Click();
    EXPECT_EQ(f().Snum, 7);  // record 6, after the label HOME, was played
    EXPECT_EQ(f().recordText(6), u"家");
}

TEST_F(PlayerTranslation, TheWindowsOwnTextsTheNoticeAndTheStaffRollAreTranslated) {
    startWith({{"window title", "Morvane　[体験版]", "Morvane [Trial]", false},
               {"menu", "終了(&X)", "E&xit", false},
               {"about box", "体験版", "Trial", false},
               {"notice", "本ソフトはフィクションであり、登場する人物、団体名等は実在のものとは一切関係ありません。",
                "A work of fiction.", false},
               {"notice title", "おことわり、みたいな～", "A Disclaimer", false},
               {"staff roll", "企　画", "Planning", false}});
    EXPECT_EQ(f().Form.caption, u"Morvane [Trial]");
    EXPECT_EQ(f().mnuExit.caption, u"E&xit");
    EXPECT_EQ(f().mnuTxtSpeed.caption, u"一文字表示");  // not in the catalogue
    morvane::frmVersion about(host(), f().extras().translation());
    EXPECT_EQ(about.Label3.caption(), u"Trial");

    f().StartEnding();
    EXPECT_EQ(hookLines().back(), "{\"kind\": \"credits\", \"record\": null, \"label\": null, \"text\": "
                                  "\"Planning\\nMorvane Linux player\", \"original\": \"企　画\\nMorvane Linux player\"}");
    host().answers.push_back("cancel");
    try {
        f().mnuExit_Click();
    } catch (const platform::ProgramEnd&) {
    }
    ASSERT_EQ(host().shownBoxes.size(), 1u);
    EXPECT_EQ(host().shownBoxes[0].text, u"A work of fiction.");
    EXPECT_EQ(host().shownBoxes[0].title, u"A Disclaimer");
}

TEST(StaffRollLine, ATranslationKeepsTheIndentInSpacesItsFaceHasAndJapaneseKeepsItsOwn) {
    const extras::Translation translation(
        std::vector<TranslationEntry>{{"staff roll", "企　画", "Planning", false}, {"staff roll", "脚　本", "脚本", false}},
        "", "t.po");
    struct Case {
        const char* language;
        std::u16string line, shown;
    };
    const Case cases[] = {
        {"en", u"\u3000\u3000\u3000\u3000企　画", u"    Planning"},
        {"en", u"       開　発", u"       開　発"},  // not translated: as it is
        {"ja", u"\u3000\u3000脚　本", u"\u3000\u3000脚本"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(morvane::translatedStaffLine(&translation, c.language, c.line), c.shown) << c.language;
    }
}

// The contexts the template and the lookup share: none at a text's first place, its passage at a later one,
// with the count of its places in that passage from the second on; never a record number.
TEST(ScenarioTextContexts, NoneAtAFirstPlaceThePassageAtALaterOneAndNoRecordNumbers) {
    auto table = std::make_unique<SceneTableArray>();
    SceneTableArray& t = *table;
    setText(t(1), u"はい");           // before the first label
    setText(t(2), u"はい");           // the same passage again
    t(2).Label = u"WOODS";
    setText(t(3), u"はい");           // in WOODS
    setChoices(t(4), u"はい|X", u"いいえ|Y", u"");
    setText(t(5), u"一度だけ");
    t(6).GotoOn = -1;                 // a record that jumps shows nothing of its own
    setText(t(6), u"一度だけ");
    setText(t(7), u"はい");
    struct Case {
        int record, choice;
        const char* context;
    } cases[] = {{1, 0, ""}, {2, 0, "beginning · 2"}, {3, 0, "WOODS"}, {4, 1, "WOODS · 2"},
                 {4, 2, ""}, {5, 0, ""}, {7, 0, "WOODS · 3"}};
    const std::vector<ScenarioText> texts = scenarioTexts(t);
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(texts[k].record, cases[k].record);
        EXPECT_EQ(texts[k].choice, cases[k].choice);
        EXPECT_EQ(texts[k].context, cases[k].context);
        EXPECT_EQ(textContexts(t, int16_t(cases[k].record), cases[k].choice).context, cases[k].context);
    }
    EXPECT_EQ(textContexts(t, 4, 1).former, "record 4 · WOODS · choice 1");
    // A record inserted before them changes none of them.
    for (int i = 8; i > 1; --i) t(i) = t(i - 1);
    t(1) = SceneRecord{};
    setText(t(1), u"新しい");
    const std::vector<ScenarioText> moved = scenarioTexts(t);
    ASSERT_EQ(moved.size(), texts.size() + 1);
    for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(moved[k + 1].context, texts[k].context) << k;
}

TEST_F(PlayerTranslation, EqualTextsInTwoPlacesAreTranslatedApartAndACatalogueOfRecordNumbersStillServes) {
    startWith({{"", "はい", "Yes", false}, {"WOODS", "はい", "Yes, in the woods", false},
               {"record 4 · WOODS", "森", "Forest", false}});
    text(1, u"はい");
    record(2).Label = u"WOODS";
    text(3, u"はい");
    text(4, u"森");
    EXPECT_EQ(f().recordText(1), u"Yes");
    EXPECT_EQ(f().recordText(3), u"Yes, in the woods");
    EXPECT_EQ(f().recordText(4), u"Forest");
}

}  // namespace
