#pragma once
// The language the story's text is shown in, which decides how it is laid out and which face draws it.

#include <string>
#include <string_view>

namespace platform {

// A text language is a language tag such as "en", "fr" or "ja" (a region or encoding after it, "en_GB.UTF-8",
// is kept as given), or empty for the original text. The host holds the one of a run (Host::textLanguage).

// True when the text of that language is laid out as the original lays out Japanese: empty (the original
// text), Japanese, Chinese or Korean. Otherwise lines break at spaces and a proportional face draws it.
bool laidOutAsOriginal(std::string_view tag);

}  // namespace platform
