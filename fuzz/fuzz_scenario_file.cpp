// Arbitrary bytes as a compiled scenario file: decoding never reads or writes outside the table, and what
// decodes cleanly encodes back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "scenario/scenario_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto table = std::make_unique<morvane::SceneTableArray>();
    static auto again = std::make_unique<morvane::SceneTableArray>();
    table->clear();
    int16_t sceneMax = 0;
    morvane::ScenarioDecodeReport report = morvane::decodeScenario(data, size, *table, sceneMax);
    (void)report.describe();
    if (sceneMax < -1 || report.invalidText) return 0;
    auto bytes = morvane::encodeScenario(*table, sceneMax);
    if (!bytes) return 0;  // e.g. text that decoded to characters outside CP932's round trip
    again->clear();
    int16_t sceneMax2 = 0;
    morvane::decodeScenario(*bytes, *again, sceneMax2);
    if (sceneMax2 != sceneMax || !(*again == *table)) std::abort();
    return 0;
}
