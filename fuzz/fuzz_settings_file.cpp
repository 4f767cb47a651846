// Arbitrary bytes as the settings file: every line is taken, or said to be skipped, and the options that
// come out are within their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_file.h"

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemoryFile file(data, size);
    morvane::Options options;
    morvane::applySettingsFile(file.path(), options);
    for (const auto& volume : {options.musicVolume, options.soundVolume})
        if (volume && (*volume < 0 || *volume > 100)) std::abort();
    if (options.scale && *options.scale != morvane::kScaleFit && (*options.scale < 0 || *options.scale > 16)) std::abort();
    return 0;
}
