#include "player/choice_text.h"

#include <algorithm>

#include "platform/text/text_language.h"
#include "platform/window/host.h"
#include "platform/text/text_layout.h"
#include "shell/frmTextLoad.h"

namespace morvane {

ChoiceParts splitAtBar(std::u16string_view choice) {
    const size_t bar = choice.find(u'|');
    // Mended: the original took the first p - 1 characters with p = 0 for a choice without a bar (or a
    // missing one), which is an invalid call and stopped the program. The whole text becomes the caption.
    if (bar == std::u16string_view::npos) return {std::u16string(choice), std::u16string(), false};
    return {std::u16string(choice.substr(0, bar)), std::u16string(choice.substr(bar + 1)), true};
}

bool offersChoices(const SceneRecord& record) {
    return record.SelectOn == -1 && (!record.Select1.empty() || !record.Select2.empty() || !record.Select3.empty());
}

void fitChoicesToText(frmTextLoad& form) {
    if (platform::laidOutAsOriginal(form.host().textLanguage())) return;
    platform::Label* labels[] = {&form.Label2, &form.Label3, &form.Label4};
    auto font = platform::fontFor(form.Label2, form.Label2.font());
    const auto measure = [&font](std::u16string_view text) { return font->textWidth(text); };
    const int lineHeight = std::max(font->lineHeight(), 1);
    int lineCount[3] = {}, widest[3] = {}, lines = 0;
    for (int n = 0; n < 3; ++n) {
        const int area = std::max(form.Picture1.clientWidth() - labels[n]->left(), 1);
        for (const auto& line : platform::breakLines(labels[n]->caption(), area, measure, platform::kSpacedBreaking)) {
            ++lineCount[n];
            widest[n] = std::max(widest[n], font->textWidth(line));
        }
        lines += lineCount[n];
    }
    // One line each: the rows Form_Load puts them at, from 16 down, 32 pixels apart. Longer captions take the
    // room they need; when the window is short of it the gaps narrow and the first choice moves up.
    const int height = form.Picture1.clientHeight();
    int gap = std::max(32 - lineHeight, 0);
    if (lines * lineHeight + 2 * gap > height) gap = std::max((height - lines * lineHeight) / 2, 0);
    int top = std::clamp(height - lines * lineHeight - 2 * gap, 0, 16);
    for (int n = 0; n < 3; ++n) {
        platform::Label& label = *labels[n];
        const int area = std::max(form.Picture1.clientWidth() - label.left(), 1);
        // Two pixels more for a last glyph that reaches past its advance. At any width from its widest line up
        // to the area the caption breaks into the same lines, so it is drawn as laid out here.
        label.wordWrap = true;
        label.setBounds(label.left(), top, std::min(widest[n] + 2, area), lineCount[n] * lineHeight);
        top += lineCount[n] * lineHeight + gap;
    }
}

}  // namespace morvane
