// Arbitrary bytes as a translation file, the whole way the player loads one: the MO or PO reader by the
// magic number (PO through gettext's parser), the bounds, the charset conversion, the lookup tables. It
// either refuses with a reason or gives a catalogue every entry of which can be looked up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_file.h"

#include "app/adapter_set.h"
#include "extras/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A PO line past 64 KiB is passed over: gettext's lexer (not instrumented) grows its buffer step by step,
    // and ASan's realloc copies it at every step, so a line of a few megabytes takes minutes here where the
    // player reads it in 50 ms. The whole input still reaches 16 MiB, in lines.
    const bool mo = size >= 4 && (data[0] == 0xde || data[0] == 0x95);
    for (size_t at = 0, line = 0; !mo && at < size; ++at) {
        line = data[at] == '\n' ? 0 : line + 1;
        if (line > (64u << 10)) return -1;
    }
    const MemoryFile file(data, size);
    std::vector<std::string> problems;
    const auto translation = extras::loadTranslation(file.path(), problems, morvane::catalogueReaders());
    if (!translation) {
        if (problems.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (problems.size() > extras::kShownPoProblems + 1) std::abort();  // the rest are counted in one line
    for (const extras::TranslationEntry& e : translation->entries()) {
        const std::string* found = translation->find(e.context, e.msgid);
        if (found && found->empty()) std::abort();
    }
    return 0;
}
