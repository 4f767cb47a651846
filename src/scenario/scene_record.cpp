/*
 * Supplies the ordered member list through which the codec and the script parser reach the fields
 * of a record, and the label search that jumps use. Each list entry carries two member pointers of
 * which one is null, so the type must be checked, or known, before either is used.
 */
#include "scenario/scene_record.h"

namespace morvane {

namespace {
constexpr MemberInfo str(const char* name, std::u16string SceneRecord::*m) {
    return MemberInfo{name, MemberType::String, m, nullptr};
}
constexpr MemberInfo num(const char* name, int16_t SceneRecord::*m) {
    return MemberInfo{name, MemberType::Integer, nullptr, m};
}
}  // namespace

// The order is the file format itself, and the script parser indexes this list by position; moving
// an entry breaks both.
const std::array<MemberInfo, 26>& sceneRecordMembers() {
    static const std::array<MemberInfo, 26> members{{
        str("Label", &SceneRecord::Label),
        num("TextOn", &SceneRecord::TextOn),
        str("Text", &SceneRecord::Text),
        str("Grp", &SceneRecord::Grp),
        str("GotoLabel", &SceneRecord::GotoLabel),
        num("GotoOn", &SceneRecord::GotoOn),
        str("Gcls", &SceneRecord::Gcls),
        num("ChrGclsOn", &SceneRecord::ChrGclsOn),
        str("Cg", &SceneRecord::Cg),
        str("Select1", &SceneRecord::Select1),
        str("Select2", &SceneRecord::Select2),
        str("Select3", &SceneRecord::Select3),
        num("SelectOn", &SceneRecord::SelectOn),
        str("Select1Label", &SceneRecord::Select1Label),
        str("Select2Label", &SceneRecord::Select2Label),
        str("Select3Label", &SceneRecord::Select3Label),
        str("Chr", &SceneRecord::Chr),
        str("Reserved", &SceneRecord::Reserved),
        num("ChrOn", &SceneRecord::ChrOn),
        str("Midi", &SceneRecord::Midi),
        num("MidiOn", &SceneRecord::MidiOn),
        str("Wave", &SceneRecord::Wave),
        num("WaveOn", &SceneRecord::WaveOn),
        str("Flag", &SceneRecord::Flag),
        num("FlagOn", &SceneRecord::FlagOn),
        num("EndOn", &SceneRecord::EndOn),
    }};
    return members;
}

}  // namespace morvane

namespace morvane {

// A label line closes its record in a script, so the labelled block begins one record later: a
// label in record 7 gives 8. The first of duplicate labels wins. A match in record 1000 gives
// 1001, which lies outside the table.
int labelTarget(const SceneTableArray& table, std::u16string_view label) {
    for (int i = 1; i <= SceneTableArray::kLast; ++i)
        if (table(i).Label == label) return i + 1;
    return -1;
}

}  // namespace morvane
