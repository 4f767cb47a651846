#pragma once
// The shown text through the translation: the context each text is looked up under, shared by the player
// and `morvane-scn po-extract`, so that the template and the lookup always agree.
//
// Contexts (msgctxt): a record's text "record N · LABEL", its choices "record N · LABEL · choice K" (LABEL
// is the passage the record is in, as the text hook names it; "record N" and "record N · choice K" before
// the first label); the fixed texts "window title", "menu", "notice", "notice title", "message box" (the
// notice's buttons), "about box" and "staff roll".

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
std::string recordContext(const SceneTableArray& table, int16_t n);
// choice is 1, 2 or 3.
std::string choiceContext(const SceneTableArray& table, int16_t n, int choice);

// original as shown: its translation under context when there is a translation that holds one.
std::u16string translated(const extras::Translation* translation, std::string_view context,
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
