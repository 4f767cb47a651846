#pragma once
// The compiled scenario file (3RD.SCN) as bytes <-> the scene table. Pure functions: no file access.
//
// Layout: SceneMax (int16 LE), then the records -1 ... SceneMax, each the 26 members in order; a String
// is a byte count (16-bit LE, read as unsigned: 0 ... 65535) and that many CP932 bytes, an Integer is
// int16 LE. Bytes missing at the end read as zero; bytes after the last record are ignored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scene_record.h"

namespace morvane {

struct ScenarioDecodeReport {
    int16_t storedSceneMax = 0;  // SceneMax as the file holds it
    int recordsRead = 0;         // records -1 ... that the load filled
    bool clipped = false;        // SceneMax above 1000: records -1 ... 1000 were read, the rest left alone
    bool truncated = false;      // the file ended inside the records: missing bytes read as zero
    bool invalidText = false;    // some text bytes were not valid CP932 (they read as U+FFFD)
    size_t trailingBytes = 0;    // bytes after the last record read (ignored)

    // One line for standard error, or empty when there is nothing worth saying.
    std::string describe() const;
};

// Reads SceneMax and the records -1 ... SceneMax into table. Records after the last one read are not
// touched. A SceneMax above 1000 loads records -1 ... 1000 and leaves SceneMax at 1000; below -1 no
// record is read and SceneMax keeps the stored value.
ScenarioDecodeReport decodeScenario(const uint8_t* data, size_t size, SceneTableArray& table, int16_t& SceneMax);
inline ScenarioDecodeReport decodeScenario(const std::vector<uint8_t>& bytes, SceneTableArray& table,
                                           int16_t& SceneMax) {
    return decodeScenario(bytes.data(), bytes.size(), table, SceneMax);
}

struct ScenarioEncodeError {
    int index = 0;       // record index
    std::string member;  // member name, e.g. "Text"
    size_t position = 0; // code-unit index of the first character CP932 cannot hold
    std::string message; // complete sentence for the tools
};

// Writes SceneMax and records -1 ... SceneMax. Fails (nullopt, *error filled) when a text cannot be
// encoded in CP932, when a text needs more than 65535 bytes, or when SceneMax is above 1000.
std::optional<std::vector<uint8_t>> encodeScenario(const SceneTableArray& table, int16_t SceneMax,
                                                   ScenarioEncodeError* error = nullptr);

}  // namespace morvane
