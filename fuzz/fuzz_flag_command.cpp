// Arbitrary text as a FLAG command: the result names a flag in 0 ... 255 or is refused with a reason.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenario/flag_command.h"
#include "scenario/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    std::array<int16_t, 256> flags{};
    for (size_t i = 0; i < flags.size() && i < size; ++i) flags[i] = int16_t(int8_t(data[i]) % 2 ? -1 : data[i] % 3);
    morvane::FlagAction a = morvane::evaluateFlagCommand(text, flags);
    if (a.kind == morvane::FlagAction::Invalid) {
        if (a.reason.empty()) std::abort();
    } else if (a.flag < 0 || a.flag > 255) {
        std::abort();
    }
    (void)morvane::toInteger(text);
    return 0;
}
