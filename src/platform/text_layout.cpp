#include "platform/text_layout.h"

namespace platform {

std::vector<std::u16string> breakLines(std::u16string_view text, int width, const MeasureText& measure,
                                       const LineBreaking& rules) {
    constexpr size_t kNone = std::u16string::npos;
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t breakAt = kNone;  // where in line the next line may start, if a narrow character overflows it
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(std::move(line));
            line.clear();
            breakAt = kNone;
            continue;
        }
        if (width != kNoWrap && !line.empty() && measure(line + c) > width) {
            // A narrow character takes the start of its word along to the next line; a blank is dropped.
            const bool backToBreak = c != u' ' && !isWideChar(c) && breakAt != kNone && breakAt < line.size();
            std::u16string next = backToBreak ? line.substr(breakAt) : std::u16string{};
            if (c != u' ') next += c;
            if (backToBreak) line.resize(breakAt);
            if (backToBreak || rules.trimEveryLine)
                while (!line.empty() && line.back() == u' ') line.pop_back();
            lines.push_back(std::move(line));
            line = std::move(next);
            breakAt = kNone;
            continue;
        }
        line += c;
        const bool blankBreak = c == u' ' && (rules.afterLeadingBlank || line.size() > 1);
        const bool wideBreak = rules.besideWide && (isWideChar(c) || (i + 1 < text.size() && isWideChar(text[i + 1])));
        if (blankBreak || wideBreak) breakAt = line.size();
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace platform
