// morvane-scn check: what an author should fix before shipping a game folder.

#include <sys/stat.h>

#include <cctype>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "app/adapter_set.h"
#include "platform/picture/picture_cache.h"
#include "platform/files/files.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "player/choice_text.h"
#include "player/step_plan.h"
#include "scenario/flag_command.h"
#include "scenario/scenario_codec.h"
#include "tools/scn_tools.h"

using namespace morvane;

namespace scn {

namespace {

// Checks a loaded scene table for what an author should mend and prints the findings. A Checker
// collects them in two lists, one for the whole file and one for lines or records, then sorts and
// prints them at the end of run. checkPaths plays the story through on paper, while the other
// checks look at records, files or the parser's report. Three functions at the end use it:
// lintScript without the game folder, checkScriptText with the files the story names, and
// checkCommand with the whole folder and a comparison of script and compiled scenario.
const std::u16string kPicExt = u".quv";
// The scene view's width in the game, where sprites are drawn from their x.
constexpr int kViewWidth = 400;

// Member positions in file order, for the source lines of findings.
enum : int { mLabel = 0, mText = 2, mGrp = 3, mGotoLabel = 4, mGcls = 6, mCg = 8, mSelect1 = 9, mSelectOn = 12,
             // mSelect1 + n gives 9, 10 and 11 for the three choices, just below mSelectOn.
             // where() uses these numbers as indexes into memberLines, so they have to match its
             // order; -1 in their place means the record as a whole.
             mChr = 16, mMidi = 19, mWave = 21, mFlag = 23, mEndOn = 25 };

// One message waiting to be printed. where is the printed form of the place and order its sortable
// form. A finding with error set makes run fail; the others are warnings.
struct Finding {
    long order;  // line, or record index, for sorting
    std::string where;
    bool error;
    std::string text;
};

std::string u8(const std::u16string& s) { return platform::toUtf8(s); }
std::string q(const std::u16string& s) { return "\"" + u8(s) + "\""; }

// stat follows symbolic links, so a link to a file counts as one. A folder of that name does not,
// and neither does a path that stat cannot read.
bool regularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Edits (a letter added, dropped, changed, or two neighbours swapped) that turn a into b.
size_t editDistance(std::u16string_view a, std::u16string_view b) {
    // d[i][j] is the number of edits that turn the first i letters of a into the first j letters
    // of b. Row 0 and column 0 are pure additions and pure drops, and each further cell needs only
    // cells filled before it.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap counts as one edit. For GOTO and GTOO, at i = 3 and j = 3 the letters cross
            // over, so the cell becomes d[1][1] + 1 = 1; without this line two changed letters
            // would cost 2. The tests on i and j keep the indexes from going below 0.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Lower-case letters do not count. The test for empty is needed because all_of is true for an
// empty range.
bool asciiWord(std::u16string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}


// The name nearest to name among names, when it is near enough to be a typo of it (else empty).
std::u16string nearestName(std::u16string_view name, const std::vector<std::u16string>& names) {
    std::u16string best;
    // Starts above every limit, so an empty list gives an empty result. The limit depends on the
    // name looked up: up to four letters allow one edit, five or more allow two.
    size_t distance = SIZE_MAX;
    for (const std::u16string& n : names) {
        const size_t d = editDistance(name, n);
        // The strict comparison keeps the first of several equally near names.
        if (d < distance) distance = d, best = n;
    }
    // One edit in a short name, two in a longer one: more would suggest names that only share a length.
    return distance <= (name.size() > 4 ? 2u : 1u) ? best : std::u16string();
}

// Holds references to the loaded table, not a copy, so the LoadedTable has to outlive it. It is
// meant for one run: the lists are not cleared, and summary relies on what run has found.
class Checker {
public:
    // Without assets only what the script alone decides is checked: no file of the game folder is read.
    Checker(std::string dir, std::string file, const LoadedTable& t, bool isScript, bool assets = true)
        : dir_(std::move(dir)), file_(std::move(file)), t_(t), table_(*t.table), isScript_(isScript),
          assets_(assets) {}

    // Prints the findings and returns true when none of them is an error; warnings alone leave it
    // true.
    bool run();
    // One line for a check that found no error: records, labels, choice records and end markers reached.
    std::string summary() const;
    // The folder's fixed pictures and music are not looked at (a script is checked as it is being written).
    void skipFixedAssets() { fixedAssets_ = false; }

private:
    // FILE:LINE for a member of a record when a script gave it, else "record N".
    std::pair<long, std::string> where(int index, int member) const {
        // The report can describe fewer records than the table holds, hence the size test.
        if (isScript_ && index >= 0 && size_t(index) < t_.report.records.size()) {
            const RecordSource& src = t_.report.records[size_t(index)];
            // A stored line of 0 means the member has no line of its own, so the finding falls
            // back to the first line of the record. If that is 0 as well, the record number is
            // given.
            int line = member >= 0 && src.memberLines[size_t(member)] ? src.memberLines[size_t(member)] : src.firstLine;
            if (line) return {line, std::to_string(line)};
        }
        return {index, recordWhere(index)};
    }
    void add(int index, int member, bool error, std::string text) {
        auto [order, w] = where(index, member);
        findings_.push_back({order, w, error, std::move(text)});
    }
    // For findings that belong to no line or record; run prints these ahead of the others.
    void addFile(bool error, std::string text) { fileFindings_.push_back({0, "", error, std::move(text)}); }

    // SceneMax comes from the loaded data, so it is capped here to keep the loops inside the
    // table. It is not raised when negative; the loops then simply do not run.
    int last() const { return std::min<int>(t_.SceneMax, SceneTableArray::kLast); }
    // SnumChange: one past the first record from 1 whose label matches; -1 when none does (the player then
    // does not make the jump).
    int target(const std::u16string& label) const { return labelTarget(table_, label); }
    // The remembered paths in seenFiles_ and spriteWidths_ are results of this, so two spellings
    // that lead to the same path are checked once.
    std::string inFolder(const std::string& name) const { return platform::nativePath(dir_ + "/" + name); }

    void checkJump(int index, int member, const char* what, const std::u16string& label);
    void checkLabels();
    void checkValues(int index);
    void checkPicture(int index, int member, const std::u16string& name);
    // The sprite's width when its pair can be read, else 0.
    int checkSprite(int index, const std::u16string& name);
    void checkSound(int index, int member, const std::string& name, const std::string& why);
    void checkPaths();
    void checkFixedAssets();
    void checkKeys();
    void checkRepeats();

    std::string dir_, file_;
    const LoadedTable& t_;
    const SceneTableArray& table_;
    bool isScript_;
    bool assets_;
    bool fixedAssets_ = true;
    std::set<int> endsReached_;  // records whose END a path from record 1 meets
    std::vector<Finding> findings_, fileFindings_;
    // Paths already looked at, with "pic:" or "snd:" in front. A file used by many records is
    // reported at the first of them, and checkFixedAssets passes over what the story has already
    // had checked.
    std::set<std::string> seenFiles_;
    platform::PictureCache pictures_{morvane::pictureDecoders()};
    std::map<std::string, int> spriteWidths_;  // by the path of a sprite checked: its width, 0 unreadable
};

void Checker::checkJump(int index, int member, const char* what, const std::u16string& label) {
    // Has to come before the search below, which would find any unlabelled record and report
    // nothing. A jump lands one past the matching record, so with record 1 unlabelled it goes to
    // record 2; that is why the message takes 2 or less as starting over.
    if (label.empty()) {
        // The lookup takes the empty label for the first record that has no label: mostly record 1.
        const int to = target(label);
        add(index, member, true,
            std::string(what) + " names no label after \"|\", and the empty label matches the first record without "
            "one, so the jump goes to record " + std::to_string(to) + (to <= 2 ? ": the story starts over" : "") +
            "; name the label to go to");
        return;
    }
    // Starts at 1 as the player's lookup does, so a label found on record 0 alone still leads to a
    // finding.
    for (int i = 1; i <= SceneTableArray::kLast; ++i)
        if (table_(i).Label == label) return;
    std::string text = std::string(what) + " jumps to the label " + q(label) + ", which ";
    if (table_(0).Label == label && !label.empty()) {
        text += "only record 0 carries (the first \"*\" line); the lookup starts at record 1, so the jump finds "
                "nothing. Name a later \"*\" line, or put an unnamed \"*\" line first";
    } else {
        text += "no \"*\" line from the second on names; add \"*: " + u8(label) +
                "\" just before the lines the jump should continue with";
        // Suggestions come from the records in use, again without record 0, since a jump could not
        // reach a name there.
        std::vector<std::u16string> labels;
        for (int i = 1; i <= last(); ++i)
            if (!table_(i).Label.empty()) labels.push_back(table_(i).Label);
        // A name that differs in case alone is left to the loop below, which can also say which
        // record carries it. For a jump to "Start" with a record named "START", that loop gives
        // the hint and this line stays silent.
        if (const std::u16string near = nearestName(label, labels); !near.empty() && upperCase(near) != upperCase(label))
            text += "; did you mean " + u8(near) + "?";
        for (int i = 0; i <= SceneTableArray::kLast; ++i) {
            if (!table_(i).Label.empty() && upperCase(table_(i).Label) == upperCase(label)) {
                text += " (record " + std::to_string(i) + " carries " + q(table_(i).Label) +
                        ": labels must match in case)";
                break;
            }
        }
    }
    add(index, member, true, text);
}

void Checker::checkLabels() {
    std::map<std::u16string, int> first;
    // Starts at 1 because a jump cannot reach record 0, so sharing its name with a later record is
    // no clash.
    for (int i = 1; i <= last(); ++i) {
        const std::u16string& label = table_(i).Label;
        if (label.empty()) continue;
        // emplace leaves an existing entry as it is, so it->second remains the first record with
        // this label even after several repeats.
        auto [it, inserted] = first.emplace(label, i);
        if (!inserted) {
            auto [order, w] = where(it->second, mLabel);
            (void)order;
            add(i, mLabel, false,
                "the label " + q(label) + " is given again; every jump goes to the first one (" +
                    (isScript_ ? "line " + w : w) + "), so rename one of them");
        }
    }
    const std::u16string& zero = table_(0).Label;
    // first holds the labels from record 1 on, so the warning is left out when a later record
    // carries the same name and jumps do find it.
    if (!zero.empty() && !first.count(zero))
        add(0, mLabel, false,
            "the label " + q(zero) + " is on record 0 only (the first \"*\" line), which no jump can reach; "
            "remove the name or label a later \"*\" line");
}

void Checker::checkPicture(int index, int member, const std::u16string& name) {
    if (!assets_) return;
    std::string path = inFolder(u8(name));
    // Marked as seen before the checks, so a missing or unreadable picture is reported once, not
    // for each record that shows it.
    if (!seenFiles_.insert("pic:" + path).second) return;
    if (!regularFile(path)) {
        add(index, member, true, "the picture " + q(name) + " is not in " + dir_ + "; add it or correct the name (case does not matter)");
        return;
    }
    std::string error;
    if (!pictures_.load(path, &error))
        add(index, member, true, "the picture " + q(name) + " cannot be read: " + error + "; save it as BMP, PNG, GIF or JPEG");
}

int Checker::checkSprite(int index, const std::u16string& name) {
    // 0 stands for an unknown width here and below; checkValues then tests the right edge of the
    // view alone.
    if (!assets_) return 0;
    // The pair as the player loads it: the name with the extension unless it ends with it, and "m" in front.
    std::u16string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    // The comparison ignores case but the name keeps its spelling: "hero" gives hero.quv and
    // mhero.quv, and "HERO.QUV" gives HERO.QUV and mHERO.QUV.
    std::u16string andName = upperCase(tail) == upperCase(kPicExt) ? name : name + kPicExt;
    std::u16string orName = u"m" + andName;
    std::string andPath = inFolder(u8(andName)), orPath = inFolder(u8(orName));
    if (const auto known = spriteWidths_.find(andPath); known != spriteWidths_.end()) return known->second;
    // Creates the entry with 0 before the files are looked at. A pair that fails is thus
    // remembered too, and later records with the same sprite return early without repeating the
    // findings.
    int& width = spriteWidths_[andPath];
    bool ok = true;
    // Goes through both files before giving up, so an author learns in one run that both are
    // missing.
    for (const auto& [n, p, role] : {std::tuple{andName, andPath, "sprite image"}, std::tuple{orName, orPath, "sprite silhouette"}}) {
        if (!regularFile(p)) {
            add(index, mChr, true, std::string("the ") + role + " " + q(n) + " is not in " + dir_ +
                                      "; a sprite needs NAME.quv and its silhouette mNAME.quv");
            ok = false;
        }
    }
    if (!ok) return 0;
    std::string e1, e2;
    platform::Picture a = pictures_.load(andPath, &e1);
    platform::Picture o = pictures_.load(orPath, &e2);
    if (!a) add(index, mChr, true, "the sprite image " + q(andName) + " cannot be read: " + e1);
    if (!o) add(index, mChr, true, "the sprite silhouette " + q(orName) + " cannot be read: " + e2);
    // Sizes can be compared only when both pictures were read; a picture that failed has its own
    // finding above.
    if (a && o && (a->width() != o->width() || a->height() != o->height()))
        add(index, mChr, true,
            "the sprite pair " + q(andName) + " (" + std::to_string(a->width()) + " x " + std::to_string(a->height()) +
                ") and " + q(orName) + " (" + std::to_string(o->width()) + " x " + std::to_string(o->height()) +
                ") differ in size; make both the same size");
    // The width is that of the image, even when the silhouette is unreadable or of another size,
    // so the position can still be checked.
    if (a) width = a->width();
    return width;
}

// Tests that the file is there and no more; unlike a picture, a sound is not opened.
void Checker::checkSound(int index, int member, const std::string& name, const std::string& why) {
    if (!assets_) return;
    std::string path = inFolder(name);
    if (!seenFiles_.insert("snd:" + path).second) return;
    if (!regularFile(path)) add(index, member, true, name + " (" + why + ") is not in " + dir_ + "; add it or change the value");
}

// Looks at one record by itself. The members ending in On count as set when they are -1, and a
// value whose switch is not set is passed over.
void Checker::checkValues(int i) {
    const SceneRecord& r = table_(i);
    if (r.GotoOn == -1) checkJump(i, mGotoLabel, "GOTO", r.GotoLabel);
    if (r.FlagOn == -1) {
        const FlagCommand command = parseFlagCommand(r.Flag);
        // An invalid command has no label to check. Of the valid ones, those that test a flag can
        // jump, so only their label is looked up.
        if (command.kind == FlagCommand::Invalid)
            add(i, mFlag, true, "FLAG " + q(r.Flag) + " is ignored by the player: " + command.reason);
        else if (command.tests())
            checkJump(i, mFlag, "FLAG", command.label);
    }
    if (r.SelectOn == -1) {
        const std::u16string* s[3] = {&r.Select1, &r.Select2, &r.Select3};
        for (int n = 0; n < 3; ++n) {
            // The first bar divides caption and label: "Run|ESC" looks up ESC. "Run|" has a bar
            // but nothing after it, so checkJump gets the empty label and reports that.
            size_t bar = s[n]->find(u'|');
            std::string key = "SELECT" + std::to_string(n + 1);
            if (s[n]->empty())
                add(i, -1, true, key + " is missing: a record with choices needs all three, each CAPTION|LABEL");
            else if (bar == std::u16string::npos)
                add(i, mSelect1 + n, true, key + " " + q(*s[n]) + " has no \"|\"; write CAPTION|LABEL");
            else
                checkJump(i, mSelect1 + n, key.c_str(), s[n]->substr(bar + 1));
        }
        if (r.TextOn == -1)
            add(i, mText, false, "the record has both text and choices; the text is typed while the choices wait, "
                                 "put the text on the record before");
    }
    const RecordPlay play = playOf(r);
    if (play.screen == ScreenCommand::NotANumber || play.screen == ScreenCommand::Other) {
        add(i, mGcls, false, "GCLS " + q(r.Gcls) + " does nothing; use 0 (clear), 1 (fade out) or 2 (wipe in GRP)");
    }
    // Grp and Cg are judged by whether they are empty, not by a switch.
    if (!r.Grp.empty()) checkPicture(i, mGrp, r.Grp);
    if (!r.Cg.empty()) checkPicture(i, mCg, r.Cg);
    if (r.ChrOn == -1) {
        const SpritePlace sprite = spritePlace(r.Chr);
        if (!sprite.x)
            add(i, mChr, false, "CHR " + q(r.Chr) + ": the x after \"|\" is not a whole number from -32768 to 32767; "
                                "the sprite is not drawn as meant");
        else if (r.Chr.find(u'|') == std::u16string::npos)
            add(i, mChr, false, "CHR " + q(r.Chr) + " gives no x, so the sprite is drawn at x 0, the left edge of the "
                                "view; write CHR: " + u8(sprite.name) + "|X (0 ... 399)");
        // Called even when x could not be read, so missing sprite files come up in the same run.
        const int width = checkSprite(i, sprite.name);
        // The sprite is out of sight when it starts at 400 or later, or ends at 0 or before. With
        // a width of 120, x -120 ends at 0 and shows nothing, while -119 leaves one column; the
        // message then offers -119 to 399.
        if (sprite.x && (*sprite.x >= kViewWidth || (width > 0 && *sprite.x + width <= 0)))
            add(i, mChr, false, "CHR " + q(r.Chr) + ": x " + std::to_string(*sprite.x) +
                                " puts the sprite" + (width > 0 ? " (" + std::to_string(width) + " wide)" : "") +
                                " wholly outside the view, which is " + std::to_string(kViewWidth) +
                                " wide, so nothing of it shows; give an x from " +
                                std::to_string(width > 0 ? 1 - width : 0) + " to " + std::to_string(kViewWidth - 1));
    }
    if (r.MidiOn == -1) {
        if (play.music == 0) {
            add(i, mMidi, false, "MIDI " + q(r.Midi) + " plays nothing; use 2 ... 10 (bgm02.hmx ... bgm10.hmx)");
        } else {
            char name[16];
            // Two digits with a leading zero, as the files are named: 2 gives bgm02.hmx and 10
            // gives bgm10.hmx.
            std::snprintf(name, sizeof name, "bgm%02d.hmx", play.music);
            checkSound(i, mMidi, name, "music " + std::to_string(play.music));
        }
    }
    if (r.WaveOn == -1) {
        if (play.spon) checkSound(i, mWave, "spon.wav", "sound effect 1");
        else if (play.gaan) checkSound(i, mWave, "ga-n.wav", "sound effect 2");
        else add(i, mWave, false, "WAVE " + q(r.Wave) + " plays nothing; use 1 or 2");
    }
}

// Every record that a play from record 1 can reach, as the scene step moves: END ends the story; a FLAG test
// may jump or not; a GOTO on the record reached; choices go to their labels; anything else to the next record.
// A jump to a label that no record carries is not made: the step ends and the next one plays the record after
// the one that jumps; a choice to such a label cannot be chosen, and a record left without a choice to make
// (or whose choices are all empty) goes on to the next record.
void Checker::checkPaths() {
    const int lastIndex = last();
    // started marks records on which a step begins, acted also those a jump lands on within a
    // step. They must stay apart: a record that was merely landed on can still begin a step later,
    // and only then is its END seen.
    std::vector<char> acted(SceneTableArray::kLast + 2, 0), started(SceneTableArray::kLast + 2, 0);
    // Taken from the back, so one path is followed to its end before the next. Which records are
    // reached does not depend on that order.
    std::vector<int> queue = {1};
    if (lastIndex >= 0) queue.push_back(0);  // the rounds after the first start at record 0
    bool endReached = false;
    // emplace keeps the first entry, so each record gets one finding however many of its paths
    // leave the table.
    std::map<int, int> runsOff;  // record -> the member whose jump or step leaves the table
    auto push = [&](int from, int to) {
        if (to > lastIndex) {
            runsOff.emplace(from, -1);
            return;
        }
        // A negative target means no such label and is dropped. The same record can still be
        // queued twice before it is started, which is why the loop tests started again.
        if (to >= 0 && !started[size_t(to)]) queue.push_back(to);
    };
    while (!queue.empty()) {
        int s = queue.back();
        queue.pop_back();
        if (s < 0 || s > lastIndex || started[size_t(s)]) continue;
        started[size_t(s)] = acted[size_t(s)] = 1;
        const SceneRecord& first = table_(s);
        // Tested before FLAG and GOTO, so on a record with END neither is followed and the path
        // stops here.
        if (first.EndOn == -1) {
            endReached = true;
            endsReached_.insert(s);
            continue;
        }
        // The plan of the step as the player makes it: a test that fails, then one that passes.
        std::vector<StepPlan> plans;
        const FlagCommand command = first.FlagOn == -1 ? parseFlagCommand(first.Flag) : FlagCommand{};
        // A FLAG that tests gives two plans, one for each outcome, since either may happen in
        // play. A record without FLAG, or with one that does not test, gives a single plan.
        for (bool pass : {false, true}) {
            if (pass && !command.tests()) break;
            std::optional<FlagAction> flag;
            if (first.FlagOn == -1) flag = command.outcome(pass);
            StepPlan plan = planStep(table_, s, flag);
            // The jump cannot be made, so the story goes on from the next record and there is no
            // plan to follow further.
            if (plan.missing == StepPlan::FlagLabelMissing)
                push(s, s + 1);
            else
                plans.push_back(plan);
        }
        for (const StepPlan& plan : plans) {
            const int r1 = plan.afterFlag;
            if (r1 > lastIndex) {
                runsOff.emplace(s, mFlag);
                continue;
            }
            // r1 is where the step stands after FLAG, which is s itself when no jump was made. It
            // counts as reached even if its GOTO leads straight on.
            acted[size_t(r1)] = 1;
            if (plan.missing == StepPlan::GotoLabelMissing) {
                // Goes on from r1, not s: the GOTO that failed belongs to the record the FLAG led
                // to.
                push(r1, r1 + 1);
                continue;
            }
            const int r2 = plan.acted;
            if (r2 > lastIndex) {
                runsOff.emplace(r1, mGotoLabel);
                continue;
            }
            acted[size_t(r2)] = 1;
            // r2 differs from s only after a jump. If r2 equals r1, the FLAG on s made it,
            // otherwise the GOTO on r1 did. With s 5, r1 9 and r2 9 the finding goes to the FLAG
            // of record 5; with r2 21 it goes to the GOTO of record 9.
            if (r2 != s && table_(r2).EndOn == -1)
                add(r2 == r1 ? s : r1, r2 == r1 ? mFlag : mGotoLabel, false,
                    "this jump lands on record " + std::to_string(r2) +
                        ", whose END is skipped: only a step that begins on a record sees its END. Put an empty "
                        "\"*\" line between the label and END");
            const SceneRecord& r = table_(r2);
            bool choice = false;
            if (r.SelectOn == -1) {
                for (const std::u16string* sel : {&r.Select1, &r.Select2, &r.Select3}) {
                    if (sel->empty()) continue;  // not offered
                    size_t bar = sel->find(u'|');
                    // A choice without a bar is looked up by its whole text; checkValues has
                    // already reported it as an error.
                    const int to = target(bar == std::u16string::npos ? *sel : sel->substr(bar + 1));
                    if (to < 0) continue;
                    choice = true;
                    push(r2, to);
                }
            }
            // Covers a record without choices as well as one whose choices are all empty or lead
            // to unknown labels.
            if (!choice) push(r2, r2 + 1);
        }
    }
    if (!endReached)
        addFile(true, "no record with END can be reached from record 1, so the story never ends; add an END line");
    for (auto [r, member] : runsOff)
        add(r, member, false, "the story can step on past its last record (" + std::to_string(lastIndex) +
                              ") from here without meeting END; end this path with END or a GOTO");
    // Unreached records, one finding per run of them; records holding only a label count as reached.
    for (int i = 1; i <= lastIndex; ++i) {
        // Works on a copy, so that the label can be removed before the test without touching the
        // table.
        auto content = [&](int k) {
            SceneRecord copy = table_(k);
            copy.Label.clear();
            return !copy.isEmpty();
        };
        // A run starts at a record with content, but the loop below lets it grow over empty or
        // label-only records too, so a gap does not split one finding into several.
        if (acted[size_t(i)] || !content(i)) continue;
        int j = i;
        while (j + 1 <= lastIndex && !acted[size_t(j + 1)]) ++j;
        add(i, -1, false,
            (i == j ? "record " + std::to_string(i) + " is" : "records " + std::to_string(i) + " ... " + std::to_string(j) + " are") +
                " reached by no path from record 1; jump there with a label, or remove " + (i == j ? "it" : "them"));
        // Continues after the run; without this every record in it would start a finding of its
        // own.
        i = j;
    }
}

// The pictures and music the opening and the staff roll always use, whatever the story says.
void Checker::checkFixedAssets() {
    std::vector<std::pair<std::string, std::string>> pictures;
    // The 0 is part of the name and not padding: frame 1 is title01 and frame 13 is title013.
    for (int frame = 1; frame <= 13; ++frame) pictures.push_back({"title0" + std::to_string(frame), "title frame"});
    for (const char* n : {"hoge", "hoge2", "Mhoge2", "moji", "mmoji"}) pictures.push_back({n, "opening picture"});
    for (const char* n : {"docter", "mori", "school", "movie"}) pictures.push_back({n, "staff-roll picture"});
    for (const auto& [name, role] : pictures) {
        std::string file = name + u8(kPicExt);
        std::string path = inFolder(file);
        // checkValues has run by now. A picture the story also names was reported there as an
        // error if it failed, and is not repeated here as a warning.
        if (!seenFiles_.insert("pic:" + path).second) continue;
        std::string error;
        if (!regularFile(path))
            addFile(false, "the " + role + " " + q(platform::fromUtf8(file)) + " is not in " + dir_ +
                               "; the player shows black in its place");
        else if (!pictures_.load(path, &error))
            addFile(false, "the " + role + " " + q(platform::fromUtf8(file)) + " cannot be read: " + error);
    }
    for (const auto& [name, role] : {std::pair{"bgm09.hmx", "logo music"}, {"bgm01.hmx", "opening music"},
                                     {"bgm08.hmx", "ending music"}}) {
        std::string path = inFolder(name);
        if (seenFiles_.insert("snd:" + path).second && !regularFile(path))
            addFile(false, std::string("the ") + role + " " + name + " is not in " + dir_ + "; that part is silent");
    }
}


// A line whose key the parser does not know is skipped without a word, like a comment. One that looks like
// a key (a word of letters before a colon, or one letter away from a key) is most likely a typo.
void Checker::checkKeys() {
    for (const ParseReport::UnknownKey& u : t_.report.unknownKeys) {
        // Lines that begin with anything else, such as ordinary prose, are taken for comments and
        // passed over.
        if (!asciiWord(u.key)) continue;
        std::u16string_view nearest;
        size_t best = SIZE_MAX;
        for (const ScriptKeyword& k : scriptKeywords()) {
            // Any single letter is one edit away from "*", so it would count as a near miss of
            // that key.
            if (k.key == u"*") continue;
            size_t d = editDistance(u.key, k.key);
            if (d < best) best = d, nearest = k.key;
        }
        // Without a colon the line must be within one edit of a key to be reported: TXT is one
        // letter short of TEXT and qualifies. With a colon any word is reported, however far from
        // a key.
        if (!u.colon && best > 1) continue;
        std::string text = "the key " + q(u.key) + " is not one the script knows, so the line is skipped";
        if (best <= 2) {
            text += "; did you mean " + u8(std::u16string(nearest)) + "?";
        } else {
            text += "; the keys are";
            for (const ScriptKeyword& k : scriptKeywords()) text += " " + u8(std::u16string(k.key));
        }
        // Added directly rather than through add(), because the parser gives a line here and no
        // record.
        findings_.push_back({u.line, std::to_string(u.line), false, text});
    }
}

void Checker::checkRepeats() {
    for (const ParseReport::RepeatedKey& r : t_.report.repeatedKeys) {
        const std::string key = u8(r.key), earlier = std::to_string(r.earlier);
        const std::string text =
            r.key == u"TEXT"
                ? "a second TEXT line in this block (the first is line " + earlier +
                      "): the player shows only this one; put a \"*\" line between them to show both, one click each"
                : key + " is given again in this block (line " + earlier + " gave it first); only this value counts";
        findings_.push_back({r.line, std::to_string(r.line), false, text});
    }
}

std::string Checker::summary() const {
    const auto count = [](size_t n, const std::string& what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    size_t labels = 0, choices = 0, ends = 0;
    for (int i = 0; i <= last(); ++i) {
        const SceneRecord& r = table_(i);
        // The comparison adds 1 or 0. Record 0 is left out, as no jump can find its label.
        labels += i >= 1 && i < t_.SceneMax && !r.Label.empty();
        choices += offersChoices(r);
        ends += r.EndOn == -1;
    }
    // Records count from 0, so a last index of 11 makes 12 records. The number of ends reached is
    // filled in by checkPaths, so this line has meaning only after run.
    return file_ + ": " + count(size_t(last() + 1), "record") + ", " + count(labels, "label") + ", " +
           count(choices, "choice record") + ", " + std::to_string(endsReached_.size()) + " of " +
           count(ends, "end marker") + " reached";
}

bool Checker::run() {
    if (t_.clipped || t_.report.overflow)
        addFile(true, "more than 1000 records: the table holds records 0 ... 1000 only; shorten the story");
    if (isScript_ && !t_.readAsUtf8 && t_.report.invalidTextLine) {
        int line = t_.report.invalidTextLine;
        findings_.push_back({line, std::to_string(line), true,
                             "bytes that are neither CP932 nor UTF-8; the player shows them as U+FFFD. Save the script as CP932 or UTF-8"});
    }
    checkLabels();
    for (int i = 0; i <= last(); ++i) checkValues(i);
    checkPaths();
    // Kept after checkValues, so that files the story uses are reported with their record and as
    // errors.
    if (assets_ && fixedAssets_) checkFixedAssets();
    // Both checks read line numbers from the parser's report, which a compiled scenario does not
    // give.
    if (isScript_) checkKeys();
    if (isScript_) checkRepeats();

    // Stable, so findings for the same place stay in the order in which the checks made them.
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) { return a.order < b.order; });
    bool error = false;
    for (const Finding& f : fileFindings_) {
        message(file_, "", f.error, f.text);
        error = error || f.error;
    }
    for (const Finding& f : findings_) {
        message(file_, f.where, f.error, f.text);
        error = error || f.error;
    }
    return !error;
}

}  // namespace

// The "." is a mere filler, since without assets no path is looked up. Findings are printed, but
// no summary line.
bool lintScript(const std::string& file, const LoadedTable& table) {
    return Checker(".", file, table, true, false).run();
}

bool checkScriptText(const std::string& path, std::string_view bytes) {
    LoadedTable table;
    loadScriptBytes(path, bytes, table);
    const size_t slash = path.find_last_of('/');
    // The folder is the part of path before the last slash: "game/3rd.scn" gives "game", and a
    // bare name gives ".". For "/3rd.scn" it is empty, and inFolder still makes "/name" from it.
    Checker checker(slash == std::string::npos ? "." : path.substr(0, slash), path, table, true);
    checker.skipFixedAssets();
    // run stands first so that its findings are printed even when some text could not be encoded,
    // which by itself also makes the check fail.
    const bool ok = checker.run() && table.unencodable == 0;
    if (ok) std::fprintf(stderr, "%s\n", checker.summary().c_str());
    return ok;
}

// Returns 2 when the folder does not exist, 1 when an error was found or a scenario could not be
// used, and 0 otherwise.
int checkCommand(const std::string& gameDirArg) {
    std::string dir = gameDirArg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st;
    if (stat(platform::nativePath(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        message(dir, "", true, "no such game folder");
        return 2;
    }
    dir = platform::nativePath(dir);
    const GameFiles files = findGameFiles(dir);
    const std::string compiled = files.compiled, script = files.script;
    const bool haveCompiled = files.haveCompiled, haveScript = files.haveScript;

    if (!haveCompiled && !haveScript) {
        message(dir, "", true, "neither 3RD.SCN nor 3rd.scn is here; compile the script with: morvane-scn compile 3rd.scn -o 3RD.SCN");
        return 1;
    }
    bool ok = true;
    if (!haveCompiled) {
        message(compiled, "", true,
                "missing: no compiled scenario is here (the game loads 3RD.SCN at start), so the text script " +
                    script + " is checked; run: morvane-scn compile 3rd.scn -o 3RD.SCN");
        // Checking goes on with the script, so the author sees its errors too, but the result is
        // already settled as 1.
        ok = false;
    }
    if (!haveScript)
        message(script, "", false,
                "no text script beside 3RD.SCN; the original player read the story again from 3rd.scn before the "
                "staff roll (this one reloads 3RD.SCN then); add it with: morvane-scn decompile 3RD.SCN -o 3rd.scn");

    LoadedTable table;
    // The script is preferred when both files are there, because its findings can name lines
    // instead of records.
    bool isScript = haveScript;
    if (!(isScript ? loadScript(script, table) : loadCompiled(compiled, table))) return 1;
    Checker checker(dir, isScript ? script : compiled, table, isScript);
    // ok has to come last: placed first, a false from the missing compiled file would skip run and
    // print no findings.
    ok = checker.run() && table.unencodable == 0 && ok;

    if (haveScript && haveCompiled) {
        LoadedTable fromFile;
        if (loadCompiled(compiled, fromFile)) {
            // -2 means no difference and -3 a different SceneMax; any other value is the first
            // record that differs. The loop condition stops at that record, and also skips the
            // comparison when SceneMax has already settled it.
            int differs = -2;
            if (fromFile.SceneMax != table.SceneMax) differs = -3;
            for (int i = SceneTableArray::kFirst; i <= SceneTableArray::kLast && differs == -2; ++i)
                if (!((*fromFile.table)(i) == (*table.table)(i))) differs = i;
            if (differs != -2)
                message(compiled, "", false,
                        (differs == -3 ? std::string("its SceneMax differs from the script's")
                                       : "record " + std::to_string(differs) + " differs from the script") +
                            ", so the first round plays another story than the later ones; run: morvane-scn compile 3rd.scn -o 3RD.SCN");
        }
    }
    if (ok) std::printf("%s\n", checker.summary().c_str());
    return ok ? 0 : 1;
}

}  // namespace scn
