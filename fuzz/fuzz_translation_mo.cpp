// Arbitrary bytes as a compiled translation (MO): the reader never reads outside the bytes, and whatever it
// returns can be looked up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "extras/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    const auto file = extras::parseMo(std::string_view(reinterpret_cast<const char*>(data), size), "f.mo", problems);
    if (!file) {
        if (problems.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    (void)extras::headerCharset(file->header);
    const extras::Translation translation(file->entries, extras::headerField(file->header, "Language"), "f.mo");
    for (const extras::TranslationEntry& e : file->entries) {
        const std::string* found = translation.find(e.context, e.msgid);
        if (found && found->empty()) std::abort();  // an empty translation shows the original
    }
    return 0;
}
