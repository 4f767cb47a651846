#pragma once
// The story as the player walks it: one scene step at a time, with the flags as its state. endings explores
// every path from the first record; graph draws the records as the author wrote them.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scenario/flag_command.h"
#include "scenario/scene_record.h"

namespace scn {

// The 256 flags as far as a FLAG command can tell them apart: on (-1), or neither on nor off (a value that
// only a flag file written by something else holds; it passes no test). The rest are off.
struct FlagBits {
    std::array<uint64_t, 4> on{}, odd{};
    bool isOn(int n) const { return on[size_t(n) >> 6] >> (n & 63) & 1; }
    bool isOff(int n) const { return !isOn(n) && !(odd[size_t(n) >> 6] >> (n & 63) & 1); }
    void set(int n, bool value);
    // The value a FLAG command reads: -1 on, 0 off, 1 for neither.
    int16_t value(int n) const { return isOn(n) ? -1 : isOff(n) ? 0 : 1; }
    bool operator==(const FlagBits&) const = default;
};

// One scene step from the record at Snum = start, from the plan the player's NextScene carries out.
struct Step {
    bool ended = false;    // the end fade starts: the staff roll follows and the next round begins at record 0
    int acted = -1;        // the record whose choices, pictures and text the step shows (after the jumps)
    bool choices = false;  // the step put choices up at acted and waits for one
    int next = -1;         // Snum after the step (when no choice waits)
    bool pastEnd = false;  // the step ran past the last record (or a jump target after it)
    std::vector<int> through;  // every record the step read, in order
};

class Story {
public:
    Story(const morvane::SceneTableArray& table, int sceneMax);

    int last() const { return last_; }
    const morvane::SceneRecord& record(int i) const { return table_(i); }
    // The record's FLAG command, read once; nullptr when it has none.
    const morvane::FlagCommand* flagCommand(int i) const { return flags_[size_t(i)] ? &*flags_[size_t(i)] : nullptr; }
    // SnumChange: one past the first record from 1 that carries the label; -1 when none does.
    int target(const std::u16string& label) const;
    Step step(int start, FlagBits& flags) const;
    // The targets of a choice record's choices 1 ... 3 (-1: not offered or its label is carried by no record).
    std::array<int, 3> choiceTargets(int record) const;
    // A caption of choice n (0 ... 2) of the record.
    std::u16string caption(int record, int n) const;

private:
    const morvane::SceneTableArray& table_;
    int last_;
    std::vector<std::optional<morvane::FlagCommand>> flags_;
};

struct EndingsOptions {
    bool fresh = false;  // flags 10 ... 255 all off instead of the flag file's
    bool json = false;
};

int endingsCommand(const std::string& gameDir, const EndingsOptions& options);
// The story's graph in Graphviz's DOT language; reached names the records some path reads (others are grey).
std::string storyDot(const Story& story, const std::set<int>& reached);
int graphCommand(const std::string& gameDir, const std::string& output);

}  // namespace scn
