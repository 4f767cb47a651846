#pragma once
// One scene record and the fixed table -1 ... 1000 that holds the whole scenario.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// The members in the order of the compiled file. "On" members are switches: -1 present, 0 absent.
struct SceneRecord {
    std::u16string Label;
    int16_t TextOn = 0;
    std::u16string Text;
    std::u16string Grp;
    std::u16string GotoLabel;
    int16_t GotoOn = 0;
    std::u16string Gcls;
    int16_t ChrGclsOn = 0;
    std::u16string Cg;
    std::u16string Select1;
    std::u16string Select2;
    std::u16string Select3;
    int16_t SelectOn = 0;
    std::u16string Select1Label;
    std::u16string Select2Label;
    std::u16string Select3Label;
    std::u16string Chr;
    std::u16string Reserved;
    int16_t ChrOn = 0;
    std::u16string Midi;
    int16_t MidiOn = 0;
    std::u16string Wave;
    int16_t WaveOn = 0;
    std::u16string Flag;
    int16_t FlagOn = 0;
    int16_t EndOn = 0;

    bool operator==(const SceneRecord&) const = default;
    bool isEmpty() const { return *this == SceneRecord{}; }
};

// Indexed like the original array, SceneTable(i) for i in -1 ... 1000. An index outside that range
// never touches memory outside the table: it reaches a scratch record that is emptied on every such access.
class SceneTableArray {
public:
    static constexpr int kFirst = -1;
    static constexpr int kLast = 1000;
    static constexpr int kSize = kLast - kFirst + 1;

    static constexpr bool inRange(int i) { return i >= kFirst && i <= kLast; }

    SceneRecord& operator()(int i) {
        if (!inRange(i)) {
            outside_ = SceneRecord{};
            return outside_;
        }
        return records_[static_cast<size_t>(i - kFirst)];
    }
    const SceneRecord& operator()(int i) const {
        static const SceneRecord empty{};
        return inRange(i) ? records_[static_cast<size_t>(i - kFirst)] : empty;
    }
    void clear() { records_.fill(SceneRecord{}); }

    bool operator==(const SceneTableArray& other) const { return records_ == other.records_; }

private:
    std::array<SceneRecord, kSize> records_{};
    SceneRecord outside_{};
};

// Field names and accessors of the 26 members, in file order, for the codecs and the tools.
enum class MemberType { String, Integer };
struct MemberInfo {
    const char* name;
    MemberType type;
    std::u16string SceneRecord::*text;
    int16_t SceneRecord::*integer;
};
const std::array<MemberInfo, 26>& sceneRecordMembers();

}  // namespace morvane

namespace morvane {

// Where a jump to the label lands: one past the first record from 1 to 1000 that carries it (SnumChange's
// answer); -1 when no record does.
int labelTarget(const SceneTableArray& table, std::u16string_view label);

}  // namespace morvane
