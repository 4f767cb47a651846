// Arbitrary bytes as a text script: parsing stays inside records 0 ... 1000 and ends with Snum 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files/files.h"
#include "scenario/script_parser.h"

// Feeds the input to the script parser as lines from memory and aborts when its results break
// their bounds; the static table is reused from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto table = std::make_unique<morvane::SceneTableArray>();
    platform::StringLineSource source(std::string(reinterpret_cast<const char*>(data), size));
    int16_t sceneMax = 0, snum = 0;
    morvane::ParseReport report = morvane::parseScript(source, *table, sceneMax, snum, u".quv");
    if (snum != 1 || sceneMax < 0 || sceneMax > 1000) std::abort();
    // Records count from 0, so sceneMax 0 still needs one entry.
    if (report.records.size() != size_t(sceneMax) + 1) std::abort();
    (void)report.describe("fuzz");
    return 0;
}
