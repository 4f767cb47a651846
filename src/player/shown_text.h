#pragma once
// The shown text through the translation: the context each text is looked up under, shared by the player
// and `morvane-scn po-extract`, so that the template and the lookup always agree.
//
// Contexts (msgctxt) of the scenario's texts: none for a text (or choice caption) at its first place in the
// table, so that a catalogue keeps fitting when records are inserted or removed elsewhere; a later place of the
// same text has the label of its passage ("beginning" before the first label), and "LABEL · N" when it is the
// Nth place of that text in its passage. Catalogues made before named each text by its record, "record N ·
// LABEL" ("· choice K" for a choice); they are read as they were written. The fixed texts have "window title",
// "menu", "notice", "notice title", "message box" (the notice's buttons), "about box" and "staff roll".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scene_record.h"

namespace extras {
class Translation;
}

namespace morvane {

class frmTextLoad;
class frmVersion;

inline constexpr std::string_view kWindowTitleContext = "window title";
inline constexpr std::string_view kMenuContext = "menu";
inline constexpr std::string_view kNoticeContext = "notice";
inline constexpr std::string_view kNoticeTitleContext = "notice title";
inline constexpr std::string_view kAboutContext = "about box";
inline constexpr std::string_view kStaffRollContext = "staff roll";
// The buttons of the window's message box (the notice's), which the host looks up itself.
inline constexpr std::string_view kMessageBoxContext = "message box";

// The label of the passage that holds record n: a jump to a label lands one past the record that carries
// it, so the passage is named by the nearest labelled record before n ("" before the first label).
std::u16string passageLabel(const SceneTableArray& table, int16_t n);

// A text of the scenario the game shows: a record's text (choice 0) or the caption of its choice 1 ... 3.
struct ScenarioText {
    int16_t record = 0;
    int choice = 0;
    std::u16string text;
    std::string context;
};
// Every text of the table the game can show, in the table's order, with its context. A record that jumps
// shows its target's text and choices, never its own; a record with choices shows them instead of its text.
std::vector<ScenarioText> scenarioTexts(const SceneTableArray& table);

// The contexts a record's text (choice 0) or choice 1 ... 3 is looked up under: today's, then the one
// catalogues made before carried.
struct TextContexts {
    std::string context;
    std::string former;
};
TextContexts textContexts(const SceneTableArray& table, int16_t n, int choice);
// The context catalogues made before gave a record's text (choice 0) or choice.
std::string formerContext(const SceneTableArray& table, int16_t n, int choice);

// original as shown: its translation under context when there is a translation that holds one.
std::u16string translated(const extras::Translation* translation, std::string_view context,
                          std::u16string_view original);
std::u16string translated(const extras::Translation* translation, const TextContexts& contexts,
                          std::u16string_view original);

// A text the game shows that is not in the scenario: the window's title and menus, the notice, the about
// box, the staff roll.
struct FixedText {
    std::string context;
    std::u16string text;
};
// Every fixed text, once each, in the order the game first shows them.
std::vector<FixedText> fixedTexts();

// The window title and the menus, translated in place (Form_Load calls it); the about box's captions (its
// constructor does).
void translateWindowTexts(frmTextLoad& form);
void translateAboutTexts(frmVersion& about, const extras::Translation* translation);

// Defined with the texts themselves: the notice and its title (shell/menus.cpp), the staff roll's lines
// without their alignment blanks, in order (shell/ending.cpp).
const std::u16string& noticeText();
const std::u16string& noticeTitle();
std::vector<std::u16string> staffRollLines();
// A staff-roll line as shown: its alignment blanks kept in front of its translation.
std::u16string translatedStaffLine(const extras::Translation* translation, std::string_view language,
                                   std::u16string_view line);

}  // namespace morvane
