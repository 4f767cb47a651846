// morvane-scn endings and graph: the story's paths as the player's scene step takes them.

#include "tools/scn_story.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/files/files.h"
#include "platform/text/json.h"
#include "platform/text/text_codec.h"
#include "player/choice_text.h"
#include "player/shown_text.h"
#include "player/step_plan.h"
#include "scenario/flag_codec.h"
#include "scenario/flag_command.h"
#include "scenario/script_parser.h"
#include "tools/scn_tools.h"

using namespace morvane;

namespace scn {

// A flag is one bit in on and one in odd: flag 70 is bit 6 of word 1 (70 >> 6 is 1, 70 & 63 is 6).
// Setting also clears the odd bit, so afterwards the flag is plainly on or plainly off. There is
// no range check, so n must fit the words the arrays hold.
void FlagBits::set(int n, bool value) {
    const uint64_t bit = uint64_t(1) << (n & 63);
    on[size_t(n) >> 6] = value ? on[size_t(n) >> 6] | bit : on[size_t(n) >> 6] & ~bit;
    odd[size_t(n) >> 6] &= ~bit;
}

// The cap at kLast keeps later loops up to last_ inside the table even when the scenario states a
// larger sceneMax. Flag commands are parsed once here because the search runs step() for a great
// many states.
Story::Story(const SceneTableArray& table, int sceneMax)
    : table_(table), last_(std::min<int>(sceneMax, SceneTableArray::kLast)) {
    flags_.resize(SceneTableArray::kLast + 1);
    for (int i = 0; i <= last_; ++i)
        if (table_(i).FlagOn == -1) flags_[size_t(i)] = parseFlagCommand(table_(i).Flag);
}

int Story::target(const std::u16string& label) const { return labelTarget(table_, label); }

// The result is indexed from 0 and a negative entry means the choice cannot be taken. An empty
// choice keeps its -1 and a choice whose label is not found also comes back negative, so callers
// test for both in one comparison.
std::array<int, 3> Story::choiceTargets(int i) const {
    std::array<int, 3> out{-1, -1, -1};
    const SceneRecord& r = table_(i);
    const std::u16string* s[3] = {&r.Select1, &r.Select2, &r.Select3};
    for (int n = 0; n < 3; ++n)
        if (!s[n]->empty()) out[size_t(n)] = target(splitAtBar(*s[n]).target);
    return out;
}

// n counts from 0, while Move::choice counts from 1; callers holding a Move subtract one first.
std::u16string Story::caption(int i, int n) const {
    const SceneRecord& r = table_(i);
    return splitAtBar(n == 0 ? r.Select1 : n == 1 ? r.Select2 : r.Select3).caption;
}

// The player's plan of the step, and where it leaves the records the tools know (SceneMax): a step that reads
// a record past the last runs off the story.
Step Story::step(int s, FlagBits& flags) const {
    // flags is both input and output: a Set command of this record changes it in place, so a
    // caller that still needs the earlier flags passes a copy. pastEnd has to be tested before the
    // other results, because the early returns leave acted, choices and next at their defaults.
    Step st;
    if (s < 0 || s > last_) {
        st.pastEnd = true;
        return st;
    }
    std::optional<FlagAction> flag;
    if (const FlagCommand* command = flagCommand(s)) {
        // The command reads the flags as they stood before the step, and only afterwards is a Set
        // applied. The value -1 means on; another value turns the flag off.
        flag = command->evaluate([&flags](int k) { return flags.value(k); });
        if (flag->kind == FlagAction::Set) flags.set(flag->flag, flag->value == -1);
    }
    const StepPlan plan = planStep(table_, s, flag);
    st.through.push_back(s);
    st.ended = plan.endFade;
    // With the label of the flag's jump missing, the plan's own acted and next are taken over, and
    // no choices are reported even if the record has some.
    if (plan.missing == StepPlan::FlagLabelMissing) {
        st.acted = plan.acted;
        st.next = plan.next;
        return st;
    }
    if (plan.afterFlag > last_) {
        st.pastEnd = true;
        return st;
    }
    if (plan.afterFlag != s) st.through.push_back(plan.afterFlag);
    // A goto adds a third record to those read, after the starting record and the one the flag
    // jumped to. If its label is missing there is no jump, and the step stays with the record it
    // had.
    if (plan.gotoJumps && plan.missing == StepPlan::NoLabelMissing) {
        if (plan.acted > last_) {
            st.pastEnd = true;
            return st;
        }
        st.through.push_back(plan.acted);
    }
    st.acted = plan.acted;
    st.choices = plan.play.choices;
    // On the last record this gives last_ + 1, which is not an error yet: the next call of step()
    // with that number reports pastEnd.
    st.next = plan.acted + 1;
    return st;
}

namespace {

std::string u8(const std::u16string& s) { return platform::toUtf8(s); }

// The compiled scenario wins over the text script, which then serves only to supply line numbers.
// On success t holds the table and file names where it came from; on failure a message has been
// given on the paths decided here.
bool loadGame(const std::string& dirArg, LoadedTable& t, std::string& file) {
    std::string dir = dirArg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st;
    if (stat(platform::nativePath(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        message(dir, "", true, "no such game folder");
        return false;
    }
    const GameFiles files = findGameFiles(platform::nativePath(dir));
    if (files.haveCompiled) {
        file = files.compiled;
        if (!loadCompiled(file, t)) return false;
        // The script beside it gives the records' lines when it reads as the same table.
        if (files.haveScript) {
            if (auto bytes = platform::readFile(files.script, platform::kScenarioCap)) {
                auto table = std::make_unique<SceneTableArray>();
                int16_t sceneMax = 0, snum = 0;
                ParseReport report = parseScriptBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                                       bytes->size()),
                                                      *table, sceneMax, snum, u".quv");
                // Line numbers are borrowed only if the scene count and every record from kFirst
                // to kLast agree. After a single differing record linesFile stays as it was, since
                // lines of an edited script that was not compiled again would point at the wrong
                // places.
                bool same = sceneMax == t.SceneMax;
                for (int i = SceneTableArray::kFirst; same && i <= SceneTableArray::kLast; ++i)
                    same = (*table)(i) == (*t.table)(i);
                if (same) t.report = std::move(report), t.linesFile = files.script;
            }
        }
        return true;
    }
    if (files.haveScript) {
        file = files.script;
        std::fprintf(stderr, "%s: note: no compiled scenario here; the text script is read\n", file.c_str());
        return loadScript(file, t);
    }
    message(dir, "", true, "neither 3RD.SCN nor 3rd.scn is here");
    return false;
}

// The flags each step start may still read before it sets them, from the steps that can follow it whatever
// the flags are. Two states of a record that differ only in other flags play on alike.
std::vector<FlagBits> liveFlags(const Story& story) {
    const int last = story.last();
    // A backward data flow over the records: uses holds what a step tests, kills what it sets, and
    // live what must still be told apart on entering it. explore() masks its states with the
    // result, which keeps the number of flag combinations down.
    std::vector<FlagBits> uses(size_t(last + 1)), kills(size_t(last + 1)), live(size_t(last + 1));
    std::vector<std::vector<int>> next(size_t(last + 1));
    auto add = [](FlagBits& b, int n) { b.on[size_t(n) >> 6] |= uint64_t(1) << (n & 63); };
    for (int s = 0; s <= last; ++s) {
        const FlagCommand* f = story.flagCommand(s);
        const bool tests = f && f->tests();
        // A Set counts as a kill because it overwrites the flag whatever it held before, so the
        // earlier value cannot matter to anything that follows.
        if (f && f->kind == FlagCommand::Set) add(kills[size_t(s)], f->n);
        if (tests) add(uses[size_t(s)], f->n);
        if (tests && f->kind == FlagCommand::IfBoth) add(uses[size_t(s)], f->m);
        // The step under every outcome of its test.
        for (bool pass : {false, true}) {
            FlagBits flags;
            if (pass && tests) {
                flags.set(f->n, f->kind != FlagCommand::IfOff);
                if (f->m >= 0) flags.set(f->m, true);
            }
            const Step st = story.step(s, flags);
            if (st.pastEnd) continue;
            // After an END the story goes on at record 0 with its flags kept, so a flag tested
            // only in a later round is still alive before the END.
            if (st.ended) next[size_t(s)].push_back(0);
            if (st.choices) {
                bool any = false;
                for (int t : story.choiceTargets(st.acted))
                    if (t >= 0) next[size_t(s)].push_back(t), any = true;
                // With no choice that leads anywhere the story moves on to the next record, the
                // same rule explore() follows for its Withdraw move.
                if (!any) next[size_t(s)].push_back(st.acted + 1);
            } else if (!st.ended) {
                next[size_t(s)].push_back(st.next);
            }
        }
    }
    // Repeats until nothing changes; the sets only grow, so it ends. Going from the last record
    // down lets a flag travel far in one pass, since most steps lead forward. Example: record 5
    // sets flag 3, 6 leaves it alone and 7 tests it, each leading to the next. Flag 3 is then live
    // at 7 and 6 but not at 5, so two states at 5 that differ only in flag 3 become one.
    for (bool changed = true; changed;) {
        changed = false;
        for (int s = last; s >= 0; --s) {
            FlagBits in = uses[size_t(s)];
            for (int t : next[size_t(s)]) {
                // Jumps out of the table contribute nothing: a step from last + 1 reads no record
                // and so no flag.
                if (t < 0 || t > last) continue;
                for (size_t w = 0; w < 4; ++w) in.on[w] |= live[size_t(t)].on[w] & ~kills[size_t(s)].on[w];
            }
            if (!(in == live[size_t(s)])) live[size_t(s)] = in, changed = true;
        }
    }
    return live;
}

// The flags in a key are already masked by liveFlags(), so equality here means the same record
// with the same flags that still matter, not the same complete set of flags.
struct StateKey {
    int record;
    FlagBits flags;
    bool operator==(const StateKey&) const = default;
};
struct StateHash {
    // The shift of odd keeps a flag that is on and the same flag being odd from mixing in as the
    // same bit. Two keys may still share a hash; the equality of StateKey decides, so that costs
    // time but never merges states.
    size_t operator()(const StateKey& k) const {
        uint64_t h = uint64_t(k.record) * 0x9E3779B97F4A7C15ull;
        for (size_t w = 0; w < 4; ++w) h = (h ^ k.flags.on[w] ^ (k.flags.odd[w] << 1)) * 0x100000001B3ull;
        return size_t(h ^ (h >> 29));
    }
};

// What led to a state from the one before it.
struct Move {
    enum Kind { Start, Click, Choose, Ending, Withdraw } kind = Start;
    int record = -1;  // the choice record, or the record whose END ended the round
    int choice = 0;   // 1 ... 3
};

// A state's id is its index, and states, parent, move, choices, clicks and edges are parallel
// under it, so they must grow together. parent is -1 for the first state. clicks includes the
// clicks that make a choice.
struct Explored {
    std::vector<StateKey> states;
    std::vector<int> parent;
    std::vector<Move> move;
    std::vector<int> choices, clicks;
    std::map<int, int> endings;  // END record -> the state with fewest choices whose step ends there
    std::vector<int> ending;     // every state whose step ends a round
    std::set<int> reached;       // every record a step read
    std::set<int> stuckChoices;  // choice records none of whose choices has a label to go to
    std::set<int> runsPast;      // step starts whose step runs past the last record
    std::vector<std::vector<int>> edges;
    double seconds = 0;
    bool cutShort = false;  // more states than kStateLimit: the search stopped
};

// A few hundred megabytes of states. Flags that stay alive across many choices multiply them; past this the answer
// would come too late to help anyone.
constexpr size_t kStateLimit = 2'000'000;

Explored explore(const Story& story, const FlagBits& start) {
    const auto began = std::chrono::steady_clock::now();
    const std::vector<FlagBits> live = liveFlags(story);
    Explored ex;
    std::unordered_map<StateKey, int, StateHash> index;
    std::deque<int> queue;
    // Clears the flags that are not alive at the record, in both words, before the state is looked
    // up. For a record outside the table all flags go, so running off the end is one state however
    // the story got there.
    auto masked = [&](int record, FlagBits f) {
        if (record >= 0 && record <= story.last())
            for (size_t w = 0; w < 4; ++w) f.on[w] &= live[size_t(record)].on[w], f.odd[w] &= live[size_t(record)].on[w];
        else
            f = FlagBits{};
        return StateKey{record, f};
    };
    // 0-1 breadth first: a choice costs one, a click nothing, so each state is first met by fewest choices.
    std::vector<char> done;
    // Records an edge to the state and either adds the state or improves the way to it. From a
    // state with 2 choices and 5 clicks, a choice arrives with 3 and 6, a plain click with 2 and
    // 6, and an ending with 2 and 5.
    auto visit = [&](int from, const StateKey& key, Move m, bool costs) {
        // emplace offers the next free index as id and keeps the old entry if the key is known, so
        // it->second is right in both cases.
        auto [it, inserted] = index.emplace(key, int(ex.states.size()));
        const int id = it->second;
        // The edge is stored before the early returns below, also for a state met earlier.
        // endingsCommand() walks these edges backwards, and without the repeated ones it would
        // take some loops with an exit for loops without one.
        if (from >= 0) ex.edges[size_t(from)].push_back(id);
        const int choices = from < 0 ? 0 : ex.choices[size_t(from)] + (costs ? 1 : 0);
        const int clicks = from < 0 ? 0 : ex.clicks[size_t(from)] + (m.kind == Move::Ending ? 0 : 1);
        if (!inserted) {
            // Met again by fewer choices before its turn came: it takes the shorter way and its turn again.
            const bool better = choices < ex.choices[size_t(id)] ||
                                (choices == ex.choices[size_t(id)] && clicks < ex.clicks[size_t(id)]);
            // A state already taken keeps its way, since no later one can need fewer choices.
            // Clicks only break a tie between ways with equal choices while the state is still
            // waiting.
            if ((size_t(id) < done.size() && done[size_t(id)]) || !better) return id;
            ex.parent[size_t(id)] = from;
            ex.move[size_t(id)] = m;
            ex.choices[size_t(id)] = choices;
            ex.clicks[size_t(id)] = clicks;
            // The front of the queue is for moves that cost nothing and the back for choices, so
            // all states within reach of n choices are taken before those that need n + 1.
            if (costs) queue.push_back(id);
            else queue.push_front(id);
            return id;
        }
        ex.states.push_back(key);
        ex.parent.push_back(from);
        ex.move.push_back(m);
        ex.choices.push_back(choices);
        ex.clicks.push_back(clicks);
        ex.edges.emplace_back();
        if (costs) queue.push_back(id);
        else queue.push_front(id);
        return id;
    };
    // The first round begins at record 1 with the given flags; record 0 is entered only through
    // the Ending move.
    visit(-1, masked(1, start), {}, false);
    while (!queue.empty()) {
        // Tested once per state taken, so the count can pass the limit by the few states one step
        // adds. Everything gathered up to here stays in the result.
        if (ex.states.size() > kStateLimit) {
            ex.cutShort = true;
            break;
        }
        const int id = queue.front();
        queue.pop_front();
        // An improved state is queued a second time without removing its first entry; the later
        // entry is dropped here. done grows only as states are taken, so an id beyond its size is
        // one that has not been taken.
        if (size_t(id) < done.size() && done[size_t(id)]) continue;
        if (done.size() <= size_t(id)) done.resize(size_t(id) + 1, 0);
        done[size_t(id)] = 1;
        // A copy, because visit() may grow states and move its elements. The flags are copied once
        // more since step() changes them, and the changed ones go on to the next states.
        const StateKey key = ex.states[size_t(id)];
        FlagBits flags = key.flags;
        const Step st = story.step(key.record, flags);
        // Done before the test for pastEnd, so records read on the way off the table count as
        // reached.
        ex.reached.insert(st.through.begin(), st.through.end());
        if (st.pastEnd) {
            ex.runsPast.insert(key.record);
            continue;
        }
        if (st.ended) {
            // States are taken in order of rising choices and emplace keeps the first entry, so
            // the ending holds its cheapest state. The key is the record the step started on.
            ex.endings.emplace(key.record, id);
            ex.ending.push_back(id);
            // The next round inherits the flags as this step left them, which is how an ending can
            // open ways that were closed in the first round.
            visit(id, masked(0, flags), {Move::Ending, key.record, 0}, false);
            continue;
        }
        if (st.choices) {
            const std::array<int, 3> targets = story.choiceTargets(st.acted);
            bool any = false;
            for (int n = 0; n < 3; ++n) {
                if (targets[size_t(n)] < 0) continue;
                any = true;
                visit(id, masked(targets[size_t(n)], flags), {Move::Choose, st.acted, n + 1}, true);
            }
            if (!any) {
                // Each choice is withdrawn when clicked; with none left the record is left to the next one.
                ex.stuckChoices.insert(st.acted);
                visit(id, masked(st.acted + 1, flags), {Move::Withdraw, st.acted, 0}, false);
            }
            continue;
        }
        visit(id, masked(st.next, flags), {Move::Click, st.acted, 0}, false);
    }
    ex.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return ex;
}

// Follows parent back to the first state and turns the list round. Plain clicks and withdrawn
// choices are left out, so an ending reached by clicking alone gives an empty path, and an Ending
// entry in the middle marks the change to another round.
std::vector<Move> pathTo(const Explored& ex, int state) {
    std::vector<Move> path;
    for (int s = state; s >= 0 && ex.parent[size_t(s)] >= 0; s = ex.parent[size_t(s)])
        if (ex.move[size_t(s)].kind == Move::Choose || ex.move[size_t(s)].kind == Move::Ending)
            path.push_back(ex.move[size_t(s)]);
    std::reverse(path.begin(), path.end());
    return path;
}

// The label is cleared in a copy first, so a record that only carries a label counts as empty and
// is not reported as unreached.
bool hasContent(const SceneRecord& r) {
    SceneRecord copy = r;
    copy.Label.clear();
    return !copy.isEmpty();
}

// Both bounds are inclusive. A record counts only if its text is switched on (TextOn is -1) and
// not empty; if none does, the result is an empty string, which callers take as nothing to show.
std::string firstText(const Story& story, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (story.record(i).TextOn == -1 && !story.record(i).Text.empty()) return u8(story.record(i).Text);
    return "";
}

}  // namespace

int endingsCommand(const std::string& gameDir, const EndingsOptions& options) {
    LoadedTable t;
    std::string file;
    if (!loadGame(gameDir, t, file)) return 1;
    FlagBits start;
    // Unless a fresh start is asked for, the search begins with the flags saved in the game
    // folder, so the report may differ from one player's folder to another's. A save that is not
    // there or cannot be read leaves every flag off.
    if (!options.fresh) {
        const std::string sav = platform::nativePath(gameDir + "/QUVSAVE0.SAV");
        if (auto bytes = platform::readFile(sav, platform::kFlagFileCap)) {
            FlagArray flags{};
            decodeFlags(*bytes, flags);
            for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k) {
                // A stored -1 is on and 0 is off. Another value is kept as odd, so it stays
                // distinct from both until the story sets the flag.
                if (flags[size_t(k)] == -1) start.set(k, true);
                else if (flags[size_t(k)] != 0) start.odd[size_t(k) >> 6] |= uint64_t(1) << (k & 63);
            }
        }
    }
    const Story story(*t.table, t.SceneMax);
    const Explored ex = explore(story, start);
    if (ex.cutShort)
        message(file, "", true,
                "the search stopped after " + std::to_string(kStateLimit) + " states: too many flags can still "
                "matter at once (a flag is alive from a record on when some path from there tests it before "
                "setting it); what follows is what was found so far");

    // An ending's state is reached when its round's first state is: the move into it names the END.
    std::vector<int> ends;
    // All END records of the table, reached or not; compared with ex.endings they give the total
    // in the summary and the list of unreachable ones.
    for (int i = 0; i <= story.last(); ++i)
        if (story.record(i).EndOn == -1) ends.push_back(i);
    // States from which no ending can be reached, for the loops that hold the story.
    std::vector<std::vector<int>> back(ex.states.size());
    for (size_t s = 0; s < ex.edges.size(); ++s)
        for (int to : ex.edges[s]) back[size_t(to)].push_back(int(s));
    // A state is trapped when its story can neither end nor run off the table: a loop with no way out.
    std::vector<char> leaves(ex.states.size(), 0);
    std::vector<int> work;
    for (int s : ex.ending) leaves[size_t(s)] = 1, work.push_back(s);
    for (size_t s = 0; s < ex.states.size(); ++s)
        if (ex.runsPast.count(ex.states[s].record) && !leaves[s]) leaves[s] = 1, work.push_back(int(s));
    // leaves is set at the moment a state is pushed, so each state enters work once and loops in
    // the story do not keep the walk going.
    while (!work.empty()) {
        int s = work.back();
        work.pop_back();
        for (int p : back[size_t(s)])
            if (!leaves[size_t(p)]) leaves[size_t(p)] = 1, work.push_back(p);
    }
    // Records, not states: a record is listed once if at least one of its states is trapped, even
    // when other flags lead out of it.
    std::set<int> trapped;
    for (size_t s = 0; s < ex.states.size(); ++s)
        if (!leaves[s]) trapped.insert(ex.states[s].record);

    std::vector<std::pair<int, int>> unreached;  // runs of records with content that no path reads
    // Starts at 1, as record 0 is played only from the second round on. A run begins at a record
    // with content but then takes in empty ones: with 4 to 6 unread and only 5 empty, the result
    // is the single run 4 ... 6.
    for (int i = 1; i <= story.last(); ++i) {
        if (ex.reached.count(i) || !hasContent(story.record(i))) continue;
        int j = i;
        while (j + 1 <= story.last() && !ex.reached.count(j + 1)) ++j;
        unreached.push_back({i, j});
        i = j;
    }

    // Records by number, the passage they are in and their line in the script (the END's, the choice's).
    enum : int { mSelect1 = 9, mEndOn = 25 };
    // Gives 0 when no line is known. A member of -1 asks for the record itself, and a member
    // without a line of its own falls back to the record's first line.
    const auto lineOf = [&](int record, int member) {
        if (t.linesFile.empty() || record < 0 || size_t(record) >= t.report.records.size()) return 0;
        const RecordSource& src = t.report.records[size_t(record)];
        return member >= 0 && src.memberLines[size_t(member)] ? src.memberLines[size_t(member)] : src.firstLine;
    };
    const auto named = [&](int record, int member) {
        const std::string label = u8(passageLabel(*t.table, int16_t(record)));
        const int line = lineOf(record, member);
        std::string about = label.empty() ? "" : "passage " + label;
        if (line) about += (about.empty() ? "" : ", ") + std::string("line ") + std::to_string(line);
        return "record " + std::to_string(record) + (about.empty() ? "" : " (" + about + ")");
    };
    // The label is an empty string if the record has none and the line is null if unknown, so both
    // keys are present for readers of the JSON in either case.
    const auto namedJson = [&](int record, int member) {
        const int line = lineOf(record, member);
        return "\"record\":" + std::to_string(record) +
               ",\"label\":" + platform::jsonString(u8(passageLabel(*t.table, int16_t(record)))) +
               ",\"line\":" + (line ? std::to_string(line) : std::string("null"));
    };
    const auto count = [](int n, const std::string& what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    // Choices that name no label: the empty label matches the first record without one, so choosing one
    // starts the story over.
    std::vector<std::pair<int, int>> unlabelled;  // record, choice 1 ... 3
    for (int i = 0; i <= story.last(); ++i) {
        if (!offersChoices(story.record(i))) continue;
        const SceneRecord& r = story.record(i);
        const std::u16string* s3[3] = {&r.Select1, &r.Select2, &r.Select3};
        // Only a choice with a bar and nothing after it is listed; one without a bar is left out
        // here.
        for (int n = 0; n < 3; ++n) {
            const ChoiceParts parts = splitAtBar(*s3[n]);
            if (!s3[n]->empty() && parts.hasBar && parts.target.empty()) unlabelled.push_back({i, n + 1});
        }
    }

    // One description for both outputs, so text and JSON list the same moves in the same order.
    // The member mSelect1 + choice - 1 makes the line that of the choice taken, not of the record.
    auto describePath = [&](const std::vector<Move>& path, bool json) {
        std::string out;
        for (const Move& m : path) {
            if (!out.empty()) out += json ? "," : ", ";
            if (m.kind == Move::Choose) {
                const std::string cap = u8(story.caption(m.record, m.choice - 1));
                out += json ? "{" + namedJson(m.record, mSelect1 + m.choice - 1) + ",\"choose\":" +
                                  std::to_string(m.choice) + ",\"caption\":" + platform::jsonString(cap) + "}"
                            : named(m.record, mSelect1 + m.choice - 1) + " choice " + std::to_string(m.choice) +
                                  " \"" + cap + "\"";
            } else {
                out += json ? "{\"ending\":" + std::to_string(m.record) + "}"
                            : "[ending at record " + std::to_string(m.record) + ", next round]";
            }
        }
        return out;
    };

    std::string out;
    if (options.json) {
        out += "{\"file\":" + platform::jsonString(file) + ",\"states\":" + std::to_string(ex.states.size()) +
               ",\"seconds\":" + std::to_string(ex.seconds) + ",\"endings\":[";
        bool first = true;
        for (auto [record, state] : ex.endings) {
            const int before = state;
            std::vector<Move> path = pathTo(ex, before);
            // The search keeps no steps, so the ending's step is run again from its stored state.
            // f is a copy because step() may set a flag in it.
            FlagBits f = ex.states[size_t(before)].flags;
            const Step st = story.step(ex.states[size_t(before)].record, f);
            out += std::string(first ? "" : ",") + "{" + namedJson(record, mEndOn) +
                   ",\"snum_after\":" + std::to_string(st.choices ? st.acted : st.next) +
                   ",\"choices\":" + std::to_string(ex.choices[size_t(before)]) +
                   ",\"clicks\":" + std::to_string(ex.clicks[size_t(before)] + 1) + ",\"path\":[" +
                   describePath(path, true) + "]}";
            first = false;
        }
        out += "],\"unreachable_endings\":[";
        first = true;
        for (int e : ends)
            if (!ex.endings.count(e)) out += std::string(first ? "" : ",") + std::to_string(e), first = false;
        out += "],\"unreached_records\":[";
        first = true;
        for (auto [a, b] : unreached)
            out += std::string(first ? "" : ",") + "[" + std::to_string(a) + "," + std::to_string(b) + "]", first = false;
        out += "],\"choices_without_way_out\":[";
        first = true;
        for (int r : ex.stuckChoices) out += std::string(first ? "" : ",") + std::to_string(r), first = false;
        out += "],\"choices_without_label\":[";
        first = true;
        for (auto [r, n] : unlabelled)
            out += std::string(first ? "" : ",") + "{" + namedJson(r, mSelect1 + n - 1) + ",\"choice\":" +
                   std::to_string(n) + "}",
                first = false;
        out += "],\"runs_past_the_end\":[";
        first = true;
        for (int r : ex.runsPast) out += std::string(first ? "" : ",") + std::to_string(r), first = false;
        out += "],\"loops_without_way_out\":[";
        first = true;
        for (int r : trapped) out += std::string(first ? "" : ",") + std::to_string(r), first = false;
        out += "]}\n";
    } else {
        // The time is rounded to whole milliseconds: 0.0036 s gives 3.6 + 0.5 = 4.1, cut to 4. The
        // script's name is added only when the lines come from another file than the table.
        out += file + ": " + std::to_string(ex.endings.size()) + " of " + count(int(ends.size()), "end marker") +
               " reached (" + count(int(ex.states.size()), "state") + ", " +
               std::to_string(int(ex.seconds * 1000 + 0.5)) + " ms" +
               (t.linesFile.empty() || t.linesFile == file ? "" : "; lines of " + t.linesFile) + ")\n";
        for (auto [record, state] : ex.endings) {
            const int before = state;
            const std::vector<Move> path = pathTo(ex, before);
            std::string text = firstText(story, record, record);
            out += "ending at " + named(record, mEndOn) + (text.empty() ? "" : " \"" + text + "\"") + ": " +
                   count(ex.choices[size_t(before)], "choice") + ", " + count(ex.clicks[size_t(before)] + 1, "click") + ": " +
                   (path.empty() ? std::string("no choice needed") : describePath(path, false)) + "\n";
        }
        // Looks each END up by its record number among the endings the search recorded; those not
        // found are the unreachable ones.
        for (int e : ends)
            if (!ex.endings.count(e)) out += "unreachable: the END of " + named(e, mEndOn) + "\n";
        for (auto [a, b] : unreached)
            out += "unreachable: " + (a == b ? named(a, -1) : "records " + std::to_string(a) + " ... " + std::to_string(b) +
                                                                 " (from " + named(a, -1) + ")") + "\n";
        for (int r : ex.stuckChoices)
            out += "choice " + named(r, mSelect1) + ": no choice has a label to go to; each is withdrawn when clicked\n";
        for (auto [r, n] : unlabelled) {
            const int to = story.target(u"");
            out += named(r, mSelect1 + n - 1) + ": choice " + std::to_string(n) + " \"" + u8(story.caption(r, n - 1)) +
                   "\" names no label after \"|\"; " +
                   (to < 0 ? std::string("it cannot be chosen")
                           : "choosing it jumps to record " + std::to_string(to) + (to <= 2 ? ", the story's start" : "")) +
                   "\n";
        }
        for (int r : ex.runsPast) out += named(r, -1) + ": the story runs past its last record here\n";
        if (!trapped.empty()) {
            out += "no ending can be reached from record";
            out += trapped.size() > 1 ? "s" : "";
            int shown = 0;
            for (int r : trapped) {
                // Names at most 20 records: the test is true on the twenty-first, which prints the
                // dots in its place.
                if (shown++ == 20) {
                    out += " ...";
                    break;
                }
                out += " " + std::to_string(r);
            }
            out += " (a loop with no way out)\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The report is printed in full either way. The exit code is 1 if no ending was reached or the
    // search was cut short, so a script can tell an incomplete answer from a complete one.
    return ex.endings.empty() || ex.cutShort ? 1 : 0;
}

namespace {

// Makes text fit between the double quotes of a DOT label. Use it on the text alone, before the
// label's own \n breaks are added, since their backslashes would be doubled and show up as text.
std::string dotText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out;
}

// Counts UTF-16 units, not bytes: 24 kana are 72 bytes in UTF-8 and still pass a limit of 24
// whole. The three dots come on top of the limit.
std::string shortened(const std::string& utf8, size_t chars) {
    std::u16string s = platform::fromUtf8(utf8);
    if (s.size() <= chars) return utf8;
    return u8(s.substr(0, chars)) + "...";
}

}  // namespace

std::string storyDot(const Story& story, const std::set<int>& reached) {
    const int last = story.last();
    // A node is a run of records that a jump can land on: it begins after a "*" line that names a label.
    std::vector<int> runOf(size_t(last + 2), -1);
    std::vector<int> starts;
    for (int i = 0; i <= last; ++i) {
        // The label that names a passage is stored on the record before it: with a label on record
        // 4, the node begins at record 5. Records 0 and 1 begin nodes in any case, being where
        // rounds start, and so does the record after an END, which is not entered by playing on.
        const bool begins = i <= 1 || !story.record(i - 1).Label.empty() || story.record(i - 1).EndOn == -1;
        if (begins) starts.push_back(i);
        runOf[size_t(i)] = int(starts.size()) - 1;
    }
    // A run ends just before the next one starts and the final run ends at the last record, so the
    // nodes cover the table without gaps.
    auto runEnd = [&](int run) { return size_t(run) + 1 < starts.size() ? starts[size_t(run) + 1] - 1 : last; };
    std::string out = "digraph story {\n  rankdir=TB;\n  node [shape=box, style=rounded, fontname=\"IPAGothic\"];\n"
                      "  edge [fontname=\"IPAGothic\", fontsize=10];\n";
    out += "  staffroll [label=\"staff roll\\nthen the next round from record 0\", shape=doubleoctagon];\n";
    std::string unreached;
    for (size_t run = 0; run < starts.size(); ++run) {
        const int a = starts[run], b = runEnd(int(run));
        const std::u16string& label = a > 0 ? story.record(a - 1).Label : story.record(0).Label;
        std::string name = a == 0 ? "record 0 (later rounds start here)" : a == 1 ? "start" : label.empty() ? "after END" : dotText(u8(label));
        name += "\\nrecords " + std::to_string(a) + (a == b ? "" : " ... " + std::to_string(b));
        const std::string text = firstText(story, a, b);
        if (!text.empty()) name += "\\n" + dotText(shortened(text, 24));
        bool seen = false;
        // One record read is enough for the whole node to count as reached.
        for (int i = a; i <= b && !seen; ++i) seen = reached.count(i) > 0;
        const std::string node = "  r" + std::to_string(a) + " [label=\"" + name + "\"" +
                                 (seen ? "" : ", color=grey, fontcolor=grey") + "];\n";
        // Unreached nodes are held back because Graphviz places a node in the cluster where it is
        // declared; they are written together inside the subgraph below.
        if (seen) out += node;
        else unreached += "  " + node;
    }
    if (!unreached.empty())
        out += "  subgraph cluster_unreachable {\n    label=\"reached by no path\"; color=grey; fontcolor=grey;\n" +
               unreached + "  }\n";
    // Turns a record into the id of the node that holds it: with a node covering 5 to 9, record 7
    // gives r5. Valid only for 0 to last, which callers check before passing a jump's target.
    auto node = [&](int record) { return "r" + std::to_string(starts[size_t(runOf[size_t(record)])]); };
    auto edge = [&](int from, const std::string& to, const std::string& label, const std::string& style = "") {
        out += "  " + node(from) + " -> " + to + " [label=\"" + dotText(label) + "\"" + style + "];\n";
    };
    for (int i = 0; i <= last; ++i) {
        const SceneRecord& r = story.record(i);
        bool leaves = false;  // the record's step goes elsewhere than the next record, whatever the flags
        if (r.EndOn == -1) {
            const std::string end = "end" + std::to_string(i);
            out += "  " + end + " [label=\"END\\nrecord " + std::to_string(i) + "\", shape=octagon];\n";
            edge(i, end, "");
            out += "  " + end + " -> staffroll;\n";
            leaves = true;
        }
        const FlagCommand* f = story.flagCommand(i);
        // A tested jump does not set leaves: if the test fails the story goes on from this record,
        // so its other ways out still have to be drawn.
        if (f && f->tests()) {
            const int t = story.target(f->label);
            const std::string cond = f->kind == FlagCommand::IfBoth
                                         ? "flags " + std::to_string(f->n) + " and " + std::to_string(f->m) + " on"
                                         : "flag " + std::to_string(f->n) + (f->kind == FlagCommand::IfOn ? " on" : " off");
            // On a record with END the round ends whatever the jump shows; the end marker stands for it.
            if (t >= 0 && t <= last && r.EndOn != -1) edge(i, node(t), cond, ", color=blue, fontcolor=blue");
        }
        if (r.EndOn == -1) continue;
        if (r.GotoOn == -1) {
            const int t = story.target(r.GotoLabel);
            // A goto without a valid target leaves the flag alone, so the choices or the step to
            // the next record are drawn instead. With a valid one it takes precedence over the
            // record's choices.
            if (t >= 0 && t <= last) {
                edge(i, node(t), "goto");
                leaves = true;
            }
        }
        if (!leaves && offersChoices(r)) {
            const std::array<int, 3> targets = story.choiceTargets(i);
            for (int n = 0; n < 3; ++n) {
                if (targets[size_t(n)] < 0 || targets[size_t(n)] > last) continue;
                edge(i, node(targets[size_t(n)]), std::to_string(n + 1) + ": " + u8(story.caption(i, n)),
                     ", style=bold");
                // Set only by a choice that has somewhere to go. A record whose choices all lack a
                // target falls through to the next record, as in the search.
                leaves = true;
            }
        }
        std::string set;
        if (f && f->kind == FlagCommand::Set) set = "flag " + std::to_string(f->n) + (f->value == -1 ? " := on" : " := off");
        // The step to the next record: drawn where it leaves the node, with the flag the record sets.
        if (!leaves && i + 1 <= last && runOf[size_t(i + 1)] != runOf[size_t(i)]) edge(i, node(i + 1), set);
        if (!leaves && i == last && reached.count(i)) {
            out += "  past" + std::to_string(i) + " [label=\"past the last record\", shape=plaintext];\n";
            edge(i, "past" + std::to_string(i), "");
        }
    }
    out += "  staffroll -> r0 [style=dashed];\n}\n";
    return out;
}

int graphCommand(const std::string& gameDir, const std::string& output) {
    LoadedTable t;
    std::string file;
    if (!loadGame(gameDir, t, file)) return 1;
    const Story story(*t.table, t.SceneMax);
    // Starts with all flags off and does not read the save, unlike endingsCommand(), so the same
    // scenario gives the same picture in any state of play.
    const Explored ex = explore(story, FlagBits{});
    const std::string dot = storyDot(story, ex.reached);
    // The ending decides the format and is compared exactly, in lower case; a name that is nothing
    // but .svg counts as DOT output.
    const bool svg = output.size() > 4 && output.compare(output.size() - 4, 4, ".svg") == 0;
    if (!svg) {
        // An empty name or - writes to standard output, and a short write is reported through the
        // exit code.
        if (output.empty() || output == "-") return std::fwrite(dot.data(), 1, dot.size(), stdout) == dot.size() ? 0 : 1;
        std::string error;
        if (!platform::replaceFileAtomically(output, std::vector<uint8_t>(dot.begin(), dot.end()), &error)) {
            message(output, "", true, error);
            return 1;
        }
        return 0;
    }
    // Graphviz's own program lays the graph out; the picture is written only when it succeeds.
    const std::string temporary = output + ".dot-tmp";
    std::string error;
    if (!platform::replaceFileAtomically(temporary, std::vector<uint8_t>(dot.begin(), dot.end()), &error)) {
        message(output, "", true, error);
        return 1;
    }
    // Quotes a path for the shell. Nothing is special inside single quotes but the quote itself,
    // so that one closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const int status = std::system(("dot -Tsvg -o " + quote(output) + " " + quote(temporary) + " 2>&1").c_str());
    // Removed before the status is looked at, so the temporary file goes away after a failed run
    // too. A missing dot program also gives a status other than 0 and ends in the message below.
    std::remove(temporary.c_str());
    if (status != 0) {
        message(output, "", true,
                "Graphviz's dot could not draw the graph (install the package graphviz, or write FILE.dot and "
                "draw it elsewhere)");
        return 1;
    }
    return 0;
}

}  // namespace scn
