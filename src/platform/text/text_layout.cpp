/*
 * Text goes through one pass that adds characters to the current line until its measured width
 * would exceed the limit, then starts the next line at the remembered break or at the overflow.
 * breakLinesTraced keeps, beside each line's text, the source index of each code unit, and every
 * cut or trim must shorten both alike. breakLines drops these indices, while placeText inverts
 * them into a line and an x for each source unit.
 */
#include "platform/text/text_layout.h"

#include <cstddef>

namespace platform {

std::vector<TracedLine> breakLinesTraced(std::u16string_view text, int width, const MeasureText& measure,
                                         const LineBreaking& rules) {
    constexpr size_t kNone = std::u16string::npos;
    std::vector<TracedLine> lines;
    TracedLine line;
    size_t breakAt = kNone;  // where in line the next line may start, if a narrow character overflows it
    bool afterBreak = false;  // line was started by a wrap and holds nothing yet
    const auto popBack = [&line] {
        line.text.pop_back();
        line.from.pop_back();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(std::move(line));
            line = {};
            breakAt = kNone;
            afterBreak = false;
            continue;
        }
        if (c == u' ' && afterBreak && rules.skipBlanksAfterBreak) continue;
        if (width != kNoWrap && !line.text.empty() && measure(line.text + c) > width) {
            // A narrow character takes the start of its word along to the next line; a blank is dropped.
            const bool backToBreak = c != u' ' && !isWideChar(c) && breakAt != kNone && breakAt < line.text.size();
            TracedLine next;
            if (backToBreak) {
                // With one unit per character and width 4, "ab cd" overflows at d with breakAt 3:
                // "c" moves here with index 3, d joins it, and "ab " is trimmed to "ab".
                next.text = line.text.substr(breakAt);
                next.from.assign(line.from.begin() + std::ptrdiff_t(breakAt), line.from.end());
                line.text.resize(breakAt);
                line.from.resize(breakAt);
            }
            if (c != u' ') {
                next.text += c;
                next.from.push_back(i);
            }
            if (backToBreak || rules.trimEveryLine)
                while (!line.text.empty() && line.text.back() == u' ') popBack();
            lines.push_back(std::move(line));
            line = std::move(next);
            // The old index pointed into the line just pushed and means nothing in the new one.
            breakAt = kNone;
            afterBreak = line.text.empty();
            continue;
        }
        line.text += c;
        line.from.push_back(i);
        afterBreak = false;
        // The size already counts the blank just added, so more than 1 means something stands
        // before it.
        const bool blankBreak = c == u' ' && (rules.afterLeadingBlank || line.text.size() > 1);
        const bool wideBreak = rules.besideWide && (isWideChar(c) || (i + 1 < text.size() && isWideChar(text[i + 1])));
        if (blankBreak || wideBreak) breakAt = line.text.size();
    }
    // A final LF adds no empty line after it: "a" and LF give one line.
    if (!line.text.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::u16string> breakLines(std::u16string_view text, int width, const MeasureText& measure,
                                       const LineBreaking& rules) {
    std::vector<std::u16string> lines;
    for (TracedLine& line : breakLinesTraced(text, width, measure, rules)) lines.push_back(std::move(line.text));
    return lines;
}

std::vector<TextPlace> placeText(std::u16string_view text, int width, const MeasureText& measure,
                                 const LineBreaking& rules) {
    // Units that breakLinesTraced dropped are not written below and so keep line -1.
    std::vector<TextPlace> places(text.size());
    const std::vector<TracedLine> lines = breakLinesTraced(text, width, measure, rules);
    for (size_t n = 0; n < lines.size(); ++n) {
        const TracedLine& line = lines[n];
        // x is the measured width of everything before the unit, so the first one is at the width
        // of an empty text.
        for (size_t k = 0; k < line.from.size(); ++k)
            places[line.from[k]] = TextPlace{int(n), measure(std::u16string_view(line.text).substr(0, k))};
    }
    return places;
}

}  // namespace platform
