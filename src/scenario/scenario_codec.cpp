/*
 * Converts a compiled scenario to the scene table and back. Both directions walk
 * sceneRecordMembers() in the same order, which is what keeps written files readable. Decoding
 * does not fail: a reader that supplies zeros past the end lets the record loop run without length
 * checks, and oddities are gathered in a report that describe() turns into one line. Encoding is
 * strict instead: the first count or text that the format cannot hold ends it with no bytes at
 * all.
 */
#include "scenario/scenario_codec.h"

#include <algorithm>
#include <string_view>

#include "platform/files/byte_order.h"
#include "platform/text/text_codec.h"

namespace morvane {

namespace {

// Sequential reader that gives zeros past the end, as the game's file statements did.
class ZeroPaddedReader {
public:
    ZeroPaddedReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The position moves on even when there is no byte to give; pastEnd() depends on that to
    // notice a short file.
    uint8_t byte() {
        uint8_t b = pos_ < size_ ? data_[pos_] : 0;
        ++pos_;
        return b;
    }
    uint16_t u16() {
        const uint8_t b[2] = {byte(), byte()};  // a braced list is read left to right
        return platform::le16At(b);
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    // Copies what is left and keeps the zero fill for the rest: with 3 bytes left, a request for 5
    // gives those 3 and two NULs.
    std::string bytes(size_t n) {
        std::string out(n, '\0');
        if (pos_ < size_) {
            size_t have = std::min(n, size_ - pos_);
            out.replace(0, have, reinterpret_cast<const char*>(data_ + pos_), have);
        }
        pos_ += n;
        return out;
    }
    // Strictly greater, so a file that ends exactly with its last record does not count as cut
    // short.
    bool pastEnd() const { return pos_ > size_; }
    size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;  // may run past size_: the file is read as if it went on with zeros
};

}  // namespace

std::string ScenarioDecodeReport::describe() const {
    std::string out;
    auto add = [&](const std::string& s) {
        if (!out.empty()) out += "; ";
        out += s;
    };
    if (clipped)
        add("SceneMax " + std::to_string(storedSceneMax) + " is above 1000: records -1 ... 1000 loaded, the rest ignored");
    if (storedSceneMax < -1) add("SceneMax " + std::to_string(storedSceneMax) + " is below -1: no records loaded");
    if (truncated) add("the file ends inside its records: the missing bytes read as zero");
    if (invalidText) add("some text is not valid CP932 and shows as U+FFFD");
    return out;
}

ScenarioDecodeReport decodeScenario(const uint8_t* data, size_t size, SceneTableArray& table, int16_t& SceneMax) {
    ScenarioDecodeReport report;
    ZeroPaddedReader in(data, size);
    report.storedSceneMax = in.i16();
    SceneMax = report.storedSceneMax;
    // Empty input reads as SceneMax 0, so records -1 and 0 are filled with zeros and empty texts,
    // while records 1 to 1000 keep what they held.
    int last = SceneMax;
    if (last > SceneTableArray::kLast) {
        // Mended: the table ends at 1000; the original wrote past it.
        last = SceneTableArray::kLast;
        SceneMax = int16_t(last);
        report.clipped = true;
    }
    const auto& members = sceneRecordMembers();
    for (int i = SceneTableArray::kFirst; i <= last; ++i) {
        SceneRecord& record = table(i);
        for (const MemberInfo& m : members) {
            if (m.type == MemberType::Integer) {
                record.*(m.integer) = in.i16();
            } else {
                // The count is read before the text bytes it measures, and being unsigned 16-bit
                // it caps the buffer at 65535 bytes whatever the file holds.
                std::string raw = in.bytes(in.u16());
                if (!report.invalidText && platform::hasInvalidCp932(raw)) report.invalidText = true;
                record.*(m.text) = platform::fromCp932(raw);
            }
        }
        ++report.recordsRead;
    }
    report.truncated = in.pastEnd();
    report.trailingBytes = in.left();
    return report;
}

std::optional<std::vector<uint8_t>> encodeScenario(const SceneTableArray& table, int16_t SceneMax,
                                                   ScenarioEncodeError* error) {
    // Only the upper bound is refused: with SceneMax at -5 the loop below does not run and the
    // result is the two count bytes, which decode to -5 again.
    if (SceneMax > SceneTableArray::kLast) {
        if (error) {
            *error = ScenarioEncodeError{SceneMax, "", 0,
                                         "SceneMax " + std::to_string(SceneMax) + " is above 1000, the last record the table holds"};
        }
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    platform::putLe16(out, uint16_t(SceneMax));
    const auto& members = sceneRecordMembers();
    for (int i = SceneTableArray::kFirst; i <= SceneMax; ++i) {
        const SceneRecord& record = table(i);
        for (const MemberInfo& m : members) {
            if (m.type == MemberType::Integer) {
                platform::putLe16(out, uint16_t(record.*(m.integer)));
                continue;
            }
            const std::u16string& text = record.*(m.text);
            size_t bad = 0;
            std::optional<std::string> bytes = platform::toCp932(text, &bad);
            if (!bytes) {
                if (error) {
                    // bad counts from 0 and the message from 1: index 4 is reported as position 5.
                    std::string ch = platform::toUtf8(std::u16string_view(text).substr(bad, 1));
                    *error = ScenarioEncodeError{i, m.name, bad,
                                                 "record " + std::to_string(i) + ", " + m.name + ": the character \"" +
                                                     ch + "\" at position " + std::to_string(bad + 1) +
                                                     " has no CP932 form; replace it"};
                }
                return std::nullopt;
            }
            // The limit applies to encoded bytes, not characters: 40000 kanji at two bytes each
            // make 80000 and are refused.
            if (bytes->size() > 0xFFFF) {
                if (error) {
                    *error = ScenarioEncodeError{i, m.name, 0,
                                                 "record " + std::to_string(i) + ", " + m.name + ": " +
                                                     std::to_string(bytes->size()) +
                                                     " bytes of text, more than the 65535 a record can hold; shorten it"};
                }
                return std::nullopt;
            }
            platform::putLe16(out, uint16_t(bytes->size()));
            out.insert(out.end(), bytes->begin(), bytes->end());
        }
    }
    return out;
}

}  // namespace morvane
