#include "player/choice_text.h"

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

}  // namespace morvane
