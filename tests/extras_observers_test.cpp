// The one way the extras see the game: every observer gets what is shown, what is chosen and where the story
// is, in the order it happens; with none, the game plays as it does without extras.

#include <memory>
#include <string>
#include <vector>

#include "extras/extras.h"
#include "player_fixture.h"

namespace {

using namespace player_test;

// Writes each report as one line into a log it shares with other recorders.
class Recorder final : public extras::StoryObserver {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void shown(const extras::ShownText& text) override {
        std::string line = name_ + " shown " + text.kind + " " + std::to_string(text.record.value_or(-1)) + " " +
                           text.label + " " + text.text;
        for (const std::string& choice : text.choices) line += "[" + choice + "]";
        log_.push_back(line);
    }
    void chosen(int record, int n, const std::string& caption) override {
        log_.push_back(name_ + " chosen " + std::to_string(record) + " " + std::to_string(n) + " " + caption);
    }
    void at(int record, const std::string& label) override {
        log_.push_back(name_ + " at " + std::to_string(record) + " " + label);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class Observers : public PlayerTest {};

TEST_F(Observers, EachSeesWhereTheStoryIsWhatIsShownAndWhatIsChosenInOrder) {
    std::vector<std::string> log;
    f().extras().observe(std::make_unique<Recorder>("a", log));
    f().extras().observe(nullptr);  // nothing to add
    f().extras().observe(std::make_unique<Recorder>("b", log));
    record(1).Label = u"START";
    choices(2, u"森へ|WOODS", u"", u"家へ|HOME");
    record(3).Label = u"WOODS";
    text(4, u"森");
    record(5).Label = u"HOME";
    text(6, u"家");
    f().Snum = 2;
    f().NextScene();
    f().Label4_Click();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "a at 2 START",
                       "b at 2 START",
                       "a shown choices 2 START [森へ][家へ]",
                       "b shown choices 2 START [森へ][家へ]",
                       "a chosen 2 3 家へ",
                       "b chosen 2 3 家へ",
                       "a at 6 HOME",
                       "b at 6 HOME",
                       "a shown text 6 HOME 家",
                       "b shown text 6 HOME 家",
                   }));
}

TEST_F(Observers, AJumpIsReportedWhereItLandsAndAChoiceThatCannotBeTakenIsNotReported) {
    std::vector<std::string> log;
    f().extras().observe(std::make_unique<Recorder>("o", log));
    record(1).GotoOn = -1;
    record(1).GotoLabel = u"THERE";
    record(3).Label = u"THERE";
    text(4, u"着いた");
    choices(5, u"どこにもない|NOWHERE", u"", u"");
    f().Snum = 1;
    f().NextScene();
    typeAll();
    f().Snum = 5;
    f().NextScene();
    f().Label2_Click();  // its label is on no record: the choice is withdrawn, not taken
    EXPECT_EQ(log, (std::vector<std::string>{
                       "o at 4 THERE",
                       "o shown text 4 THERE 着いた",
                       "o at 5 THERE",
                       "o shown choices 5 THERE [どこにもない]",
                   }));
}

}  // namespace
