/*
 * Finds the translation of what the player reads and lists the texts there are to translate.
 * Scenario texts are looked up by text plus a context that scenarioTexts derives from the whole
 * table; textContexts picks out one place's context and recordText keeps the latest result.
 * Captions of the menu, window and about box are replaced in place, so their translation must run
 * while they still hold the originals. fixedTexts collects those originals through the same
 * caption helpers, so that the list and the replacement cover the same items. Without a
 * translation the originals come back unchanged.
 */
#include "player/shown_text.h"

#include <map>
#include <set>

#include "platform/window/headless_host.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_language.h"
#include "extras/translation.h"
#include "player/choice_text.h"
#include "player/step_plan.h"
#include "shell/frmTextLoad.h"
#include "shell/frmVersion.h"

namespace morvane {

namespace {

// The captions of the menu bar, menus before their items, in the bar's order.
std::vector<std::u16string*> menuCaptions(frmTextLoad& form) {
    // Pointers into the form, so that a caller can read or replace a caption; they hold only while
    // the form and its menu items stay in place.
    std::vector<std::u16string*> out;
    for (platform::Menu* menu : {&form.morvane, &form.settei, &form.mnuHelp}) {
        out.push_back(&menu->caption);
        for (platform::MenuItem* item : menu->items)
            if (!item->isSeparator()) out.push_back(&item->caption);
    }
    return out;
}

std::vector<platform::Label*> aboutLabels(frmVersion& about) { return {&about.Label1, &about.Label2, &about.Label3}; }

}  // namespace

// The search starts at n - 1 because a record's own label opens the passage after it: with labels
// on records 4 and 9, record 9 still belongs to 4's passage and record 10 to 9's. Empty for n up
// to 1 or when no label comes before.
std::u16string passageLabel(const SceneTableArray& table, int16_t n) {
    for (int16_t k = int16_t(n - 1); k >= 1; --k)
        if (!table(k).Label.empty()) return table(k).Label;
    return u"";
}

// Holds the record number, so a record inserted earlier in the table changes this context for all
// that follow. Choice 0 stands for the record's text; choice 2 of record 12 under label A gives
// "record 12 · A · choice 2".
std::string formerContext(const SceneTableArray& table, int16_t n, int choice) {
    const std::u16string label = passageLabel(table, n);
    return "record " + std::to_string(n) + (label.empty() ? "" : " · " + platform::toUtf8(label)) +
           (choice == 0 ? "" : " · choice " + std::to_string(choice));
}

std::vector<ScenarioText> scenarioTexts(const SceneTableArray& table) {
    std::vector<ScenarioText> out;
    std::u16string passage;
    std::vector<std::u16string> passages;  // of each entry of out
    for (int i = 0; i <= SceneTableArray::kLast; ++i) {
        const SceneRecord& r = table(i);
        const int16_t n = int16_t(i);
        // A jump to a label lands one past the record that carries it.
        if (i >= 2 && !table(i - 1).Label.empty()) passage = table(i - 1).Label;
        // Left out only after the passage has moved on, so a label just before a jumping record
        // still counts for the records after it.
        if (r.GotoOn == -1) continue;
        const RecordPlay play = playOf(r);
        if (play.choices) {
            const std::u16string* choices[] = {&r.Select1, &r.Select2, &r.Select3};
            for (int k = 0; k < 3; ++k) {
                std::u16string caption = splitAtBar(*choices[k]).caption;
                if (caption.empty()) continue;
                // The number is the choice's place in the record, not among those offered: with an
                // empty first caption the second is still 2, as putUpChoices asks for it.
                out.push_back({n, k + 1, std::move(caption), {}});
                passages.push_back(passage);
            }
        } else if (play.text && !r.Text.empty()) {
            out.push_back({n, 0, r.Text, {}});
            passages.push_back(passage);
        }
    }
    // The first place of a text needs no context; a later place of the same text is told apart by its passage.
    std::set<std::u16string> seen;
    std::map<std::pair<std::u16string, std::u16string>, int> inPassage;
    for (size_t k = 0; k < out.size(); ++k) {
        const std::u16string& label = passages[k];
        // Counted before the first place is passed over, so that place counts too. A text twice in
        // passage A and once in B gets no context, then "A · 2", then "B".
        const int nth = ++inPassage[{label, out[k].text}];
        if (seen.insert(out[k].text).second) continue;
        std::string context = label.empty() ? "beginning" : platform::toUtf8(label);
        if (nth > 1) context += " · " + std::to_string(nth);
        out[k].context = std::move(context);
    }
    return out;
}

// Goes through the whole table at each call. A place that scenarioTexts doesn't list, such as a
// jumping record, keeps an empty context.
TextContexts textContexts(const SceneTableArray& table, int16_t n, int choice) {
    TextContexts contexts{{}, formerContext(table, n, choice)};
    for (ScenarioText& t : scenarioTexts(table))
        if (t.record == n && t.choice == choice) contexts.context = std::move(t.context);
    return contexts;
}

std::u16string translated(const extras::Translation* translation, std::string_view context,
                          std::u16string_view original) {
    if (!translation || original.empty()) return std::u16string(original);
    return translation->shown(context, original);
}

std::u16string translated(const extras::Translation* translation, const TextContexts& contexts,
                          std::u16string_view original) {
    if (!translation || original.empty()) return std::u16string(original);
    return translation->shown(contexts.context, original, contexts.former);
}

// With a translation the reference is to a single kept string, which a call for another record
// overwrites; use or copy it before asking again. The original is compared as well as the number,
// so a table with other text at n is looked up anew.
const std::u16string& frmTextLoad::recordText(int16_t n) {
    const std::u16string& original = SceneTable(n).Text;
    const extras::Translation* translation = extras_.translation();
    if (!translation) return original;
    if (n != shownTextRecord_ || original != shownTextOriginal_) {
        shownTextRecord_ = n;
        shownTextOriginal_ = original;
        shownText_ = translated(translation, textContexts(SceneTable, n, 0), original);
    }
    return shownText_;
}

void translateWindowTexts(frmTextLoad& form) {
    const extras::Translation* translation = form.extras().translation();
    if (!translation) return;
    form.Form.caption = translated(translation, kWindowTitleContext, form.Form.caption);
    for (std::u16string* caption : menuCaptions(form)) *caption = translated(translation, kMenuContext, *caption);
}

void translateAboutTexts(frmVersion& about, const extras::Translation* translation) {
    if (!translation) return;
    about.Form.caption = translated(translation, kAboutContext, about.Form.caption);
    about.Command1.setCaption(translated(translation, kAboutContext, about.Command1.caption()));
    for (platform::Label* label : aboutLabels(about))
        label->setCaption(translated(translation, kAboutContext, label->caption()));
}

// Looks up the line without its outer spaces, then puts the indent back; trailing spaces are
// dropped. Two ideographic spaces, four letters and a space give first 2 and last 5, so four
// characters are looked up. A blank line comes back as it is.
std::u16string translatedStaffLine(const extras::Translation* translation, std::string_view language,
                                   std::u16string_view line) {
    const size_t first = line.find_first_not_of(u" \u3000");
    if (first == std::u16string_view::npos || !translation) return std::u16string(line);
    const size_t last = line.find_last_not_of(u" \u3000");
    // The indent in a face of the translation's script: an ideographic space (which a Latin face may not
    // have at all) is one space there, so that the names keep the room the original's narrow Latin had.
    std::u16string indent(line.substr(0, first));
    if (!platform::laidOutAsOriginal(language)) {
        std::u16string spaces;
        for (size_t n = 0; n < indent.size(); ++n) spaces += u' ';
        indent = std::move(spaces);
    }
    return indent + translated(translation, kStaffRollContext, line.substr(first, last + 1 - first));
}

std::vector<FixedText> fixedTexts() {
    std::vector<FixedText> out;
    auto add = [&](std::string_view context, const std::u16string& text) {
        if (text.empty()) return;
        // The same text under two contexts stays as two entries, since each is translated
        // separately.
        for (const FixedText& have : out)
            if (have.context == context && have.text == text) return;
        out.push_back({std::string(context), text});
    };
    // The window and the about box as the game builds them, on a host that shows nothing.
    platform::HeadlessHost host;
    frmTextLoad form(host, GamePaths{});
    add(kWindowTitleContext, form.Form.caption);
    for (std::u16string* caption : menuCaptions(form)) add(kMenuContext, *caption);
    frmVersion about(host);
    add(kAboutContext, about.Form.caption);
    for (platform::Label* label : aboutLabels(about)) add(kAboutContext, label->caption());
    add(kAboutContext, about.Command1.caption());
    add(kNoticeTitleContext, noticeTitle());
    add(kNoticeContext, noticeText());
    // The notice's buttons (Cancel, Try Again, Continue) as the window's message box labels them.
    for (const char16_t* button : {u"キャンセル", u"再試行(&T)", u"続行(&C)"}) add(kMessageBoxContext, button);
    for (const std::u16string& line : staffRollLines()) add(kStaffRollContext, line);
    return out;
}

}  // namespace morvane
