#pragma once
// Line breaking, shared by the label wrapping and the message box.

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Wide (CJK and later) characters: a line may break beside any of them, with no blank needed.
constexpr bool isWideChar(char16_t c) { return c >= 0x2E80; }

// Where the two users of the breaker part ways. Both break at blanks, drop the blank a line overflows at,
// and put an overflowing wide character, or a word with no earlier place to break, on the next line.
struct LineBreaking {
    bool besideWide;         // a line may also break before or after any wide character
    bool afterLeadingBlank;  // a blank that starts a line is a place to break too
    bool trimEveryLine;      // a broken line loses its trailing blanks even where the break is at the overflow
    bool skipBlanksAfterBreak = false;  // the blanks after a break are dropped too, not only the one that overflows
};

// A word-wrapping label's caption, as the toolkit drew it.
inline constexpr LineBreaking kCaptionBreaking{true, true, false};
// A message box's text: words break at blanks only.
inline constexpr LineBreaking kMessageBreaking{false, false, true};

// Text of a space-separated script (a translation into English, French, ...): words break at blanks, or
// beside a wide character of an untranslated part, and the blanks at a break vanish, so a line starts with its
// first word and the same lines come out at any width from the widest line up to the width they were made at.
inline constexpr LineBreaking kSpacedBreaking{true, false, true, true};

// A width that is never reached: only explicit line ends break (a label that does not wrap).
inline constexpr int kNoWrap = std::numeric_limits<int>::max();

using MeasureText = std::function<int(std::u16string_view)>;

// Breaks text into lines that measure no more than width, a character at a time, the first character of a
// line always kept; LF ends a line and CR is passed over. Empty text gives one empty line.
std::vector<std::u16string> breakLines(std::u16string_view text, int width, const MeasureText& measure,
                                       const LineBreaking& rules);

// The same lines, with where in text each code unit of a line came from.
struct TracedLine {
    std::u16string text;
    std::vector<size_t> from;  // from[i]: the index in the broken text of text[i]
};
std::vector<TracedLine> breakLinesTraced(std::u16string_view text, int width, const MeasureText& measure,
                                         const LineBreaking& rules);

// Where each code unit of a laid-out text is drawn: on line `line` (counted from 0) at x, measured from the
// line's start. A code unit that is not drawn (a line end, a blank at a break) has line -1.
struct TextPlace {
    int line = -1;
    int x = 0;
};
std::vector<TextPlace> placeText(std::u16string_view text, int width, const MeasureText& measure,
                                 const LineBreaking& rules);

}  // namespace platform
