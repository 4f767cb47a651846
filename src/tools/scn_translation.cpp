// po-extract and po-check: the gettext template of every text a game shows, and the check of a translation
// against the game.

#include "app/adapter_set.h"
#include "tools/scn_translation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/files/files.h"
#include "platform/window/headless_host.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_language.h"
#include "extras/translation.h"
#include "player/choice_text.h"
#include "player/shown_text.h"
#include "player/step_plan.h"
#include "shell/frmTextLoad.h"
#include "tools/scn_tools.h"

namespace scn {

using morvane::SceneRecord;
using morvane::SceneTableArray;

namespace {

std::string u8(const std::u16string& s) { return platform::toUtf8(s); }

// A compiled scenario wins over a script when the folder holds both, and a compiled file that
// fails to load is not replaced by the script. False means no table was loaded, and both commands
// then end with status 1.
bool loadGameTable(const std::string& dirArg, LoadedTable& t) {
    // Trailing slashes go, but a lone "/" stays because the last character is never removed.
    std::string dir = dirArg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st {};
    if (stat(platform::nativePath(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        message(dir, "", true, "no such game folder");
        return false;
    }
    const GameFiles files = findGameFiles(platform::nativePath(dir));
    if (files.haveCompiled) return loadCompiled(files.compiled, t);
    if (files.haveScript) return loadScript(files.script, t);
    message(dir, "", true, "neither 3RD.SCN nor 3rd.scn is here");
    return false;
}

// A PO string: escaped, and split after each line end so that a translator sees the lines as lines.
std::string poString(const std::string& text) {
    const size_t newline = text.find('\n');
    // Text on one line, with or without a line end as its last character, needs no splitting and
    // is quoted directly. "a\nb" instead starts with an empty string and continues with one quoted
    // string for each line.
    if (newline == std::string::npos || newline + 1 == text.size()) return extras::poQuoted(text);
    std::string out = "\"\"";
    for (size_t from = 0; from < text.size();) {
        // Without a further line end, find returns npos and the minimum turns that into the last
        // index. For "ab\ncd" (5 characters) the pieces end at 3 and then at 5, so the loop
        // advances each time and no byte is lost.
        const size_t end = std::min(text.find('\n', from), text.size() - 1) + 1;
        out += "\n" + extras::poQuoted(std::string_view(text).substr(from, end - from));
        from = end;
    }
    return out;
}

// A comment line for each line of text.
std::string poComment(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    // getline drops the line end, so text ending in one gives no extra empty comment line. Each
    // line needs its own "#. ", since a bare continuation would break the PO syntax.
    for (std::string line; std::getline(lines, line);) out += "#. " + line + "\n";
    return out;
}

// The lines of the text window that a record's text fills, typed by the game's own typewriter under the
// translation and its language; the window holds `fits` of them.
struct WindowFill {
    int lines = 0;
    int fits = 0;
};

// Holds one form that is reused for every measurement. The form keeps the state of the last
// record, so fill() and choicesOverflow() each put back what they depend on before they measure.
class TextWindowProbe {
public:
    // The translation must not be null: its language is read at once, and that has to happen
    // before the pointer is moved into the form.
    TextWindowProbe(const LoadedTable& t, std::shared_ptr<const extras::Translation> translation)
        : form_(host_, morvane::GamePaths{}) {
        host_.setTextLanguage(translation->language());
        form_.extras().setTranslation(std::move(translation));
        form_.placeControls();
        // The records are copied into the form's own table, so that typing them works on that copy
        // and not on the table the command loaded.
        for (int i = SceneTableArray::kFirst; i <= SceneTableArray::kLast; ++i) form_.SceneTable(i) = (*t.table)(i);
        platform::PictureBox& window = form_.Picture1;
        // The line height is measured by ending one line from the top and reading how far the
        // cursor went down. At least 1 is kept because fill() divides by it.
        window.CurrentX = window.CurrentY = 0;
        window.EndLine();
        lineHeight_ = std::max(1, int(window.CurrentY));
        window.CurrentY = 0;
    }

    // Types the record from its first character into a cleared window and follows how far down the
    // cursor gets. The record must be one that has a text; the caller leaves out choices and fixed
    // texts.
    WindowFill fill(int16_t record) {
        platform::PictureBox& window = form_.Picture1;
        window.Cls();
        window.CurrentX = window.CurrentY = 0;
        // Snum is set one past the record being typed: to type record 12 it is 13.
        form_.Snum = int16_t(record + 1);
        form_.CharPos = 1;
        form_.TypingPos = 0;
        double lowest = 0;
        // One character a tick; the typewriter ends itself past the text's end.
        for (size_t n = 0; form_.CharPos >= 1 && n <= form_.recordText(record).size() + 1; ++n) {
            // The loop bound allows two ticks more than the text has characters, so the loop ends
            // even if the typewriter were never to take CharPos below 1.
            form_.Timer1_Timer();
            // The cursor is read only while typing is still going on, so whatever the ending tick
            // does to it is not taken for a line of text.
            if (form_.CharPos >= 1) lowest = std::max(lowest, window.CurrentY);
        }
        // A translation laid out by spaces is typed only as far as the window shows it; its layout has them all.
        const int lines = platform::laidOutAsOriginal(host_.textLanguage()) ? int(lowest) / lineHeight_ + 1
                                                                             : form_.typedLayout.lines();
        // With a line height of 16, a cursor that got down to 48 stands on the fourth line (48 /
        // 16 + 1), and a window 100 high fits 6 lines, as the division drops the partly visible
        // seventh.
        return {lines, window.ScaleHeight() / lineHeight_};
    }

    // Whether the record's choices, fitted to their translated captions as the window fits them, reach below
    // the text window. Captions laid out as the original's keep their fixed lines.
    bool choicesOverflow(int16_t record) {
        if (platform::laidOutAsOriginal(host_.textLanguage())) return false;
        const SceneRecord& r = form_.SceneTable(record);
        const std::u16string* choices[] = {&r.Select1, &r.Select2, &r.Select3};
        platform::Label* labels[] = {&form_.Label2, &form_.Label3, &form_.Label4};
        // The labels keep what was done to them for an earlier record, so the controls are placed
        // afresh before the new captions are set and fitted.
        form_.placeControls();
        for (int k = 0; k < 3; ++k)
            labels[k]->setCaption(morvane::translated(form_.extras().translation(),
                                                      morvane::textContexts(form_.SceneTable, record, k + 1),
                                                      morvane::splitAtBar(*choices[k]).caption));
        // Fitting comes after all three captions are set, and the bottoms are read only after it.
        morvane::fitChoicesToText(form_);
        // Labels with an empty caption are left out, so a record with two choices is judged by
        // those two alone. A bottom exactly at the window's height still fits.
        int bottom = 0;
        for (const platform::Label* label : labels)
            if (!label->caption().empty()) bottom = std::max(bottom, label->top() + label->height());
        return bottom > form_.Picture1.clientHeight();
    }

private:
    // Must stay declared before form_: members are built in the order of declaration and the
    // form's constructor takes this host.
    platform::HeadlessHost host_{false, {}, morvane::toolkitServices()};
    morvane::frmTextLoad form_;
    int lineHeight_ = 1;
};

}  // namespace

// Lists the story's texts in the table's order, then the fixed texts. Both commands work from this
// list, so the template and the check agree on contexts and msgids. The references stay empty
// here; addReferences fills them for the template.
std::vector<ShownMessage> shownMessages(const LoadedTable& t) {
    std::vector<ShownMessage> out;
    std::string before;  // the text shown last, in the table's order
    for (const morvane::ScenarioText& text : morvane::scenarioTexts(*t.table)) {
        ShownMessage m{text.context, u8(text.text), before, text.record, text.choice,
                       morvane::formerContext(*t.table, text.record, text.choice), ""};
        // Only a record's own text moves "before" on, so the choices of one record do not become
        // each other's preceding text.
        if (text.choice == 0) before = m.msgid;
        out.push_back(std::move(m));
    }
    // Record -1 marks a text outside the story. It has no former context, gets no script line, and
    // is not typed into the probe's window.
    for (const morvane::FixedText& fixed : morvane::fixedTexts())
        out.push_back({fixed.context, u8(fixed.text), "", -1, 0, "", ""});
    return out;
}

// Builds the whole template in memory: the header entry, which has an empty msgid, then one entry
// for each message in the given order. The header declares UTF-8 because the msgids were converted
// to it.
std::string potText(const std::vector<ShownMessage>& messages, const std::string& gameName) {
    std::string out =
        "# The text " + gameName + " shows, to translate (morvane-scn po-extract).\n"
        "# A text of the story has no context at its first place; a later place of the same text has the label\n"
        "# of its passage (\"LABEL · 2\" for the second in one passage), so the contexts stay as they are when\n"
        "# records are inserted or removed. The comment above an entry is the text shown before it, the reference\n"
        "# its line in the script.\n"
        "#, fuzzy\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Project-Id-Version: " + gameName + "\\n\"\n"
        "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
        "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
        "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
        "\"Language: \\n\"\n"
        "\"MIME-Version: 1.0\\n\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    for (const ShownMessage& m : messages) {
        out += "\n";
        if (!m.before.empty()) out += poComment("before: " + m.before);
        if (!m.reference.empty()) out += "#: " + m.reference + "\n";
        // An empty context is written as no msgctxt line at all, since PO takes a missing context
        // and an empty one for different keys.
        if (!m.context.empty()) out += "msgctxt " + poString(m.context) + "\n";
        out += "msgid " + poString(m.msgid) + "\n";
        out += "msgstr \"\"\n";
    }
    return out;
}

// "3rd.scn:LINE" of each record's text and choice line in the folder's script, where the script holds the same
// text at that record (a compiled file and a script that disagree give no reference).
void addReferences(const std::string& gameDir, const SceneTableArray& table, std::vector<ShownMessage>& messages) {
    const GameFiles files = findGameFiles(platform::nativePath(gameDir));
    // References are an extra: without a readable script the messages keep an empty one, and
    // potText leaves out the "#:" line.
    if (!files.haveScript) return;
    LoadedTable script;
    if (!loadScript(files.script, script, ScriptEncoding::Detect)) return;
    const std::string name = files.script.substr(files.script.find_last_of('/') + 1);
    const auto& members = morvane::sceneRecordMembers();
    // Finds a member's index by its name. The same index serves for the text in a record and for
    // its line in the parse report; members.size() means not found and is tested before use.
    auto member = [&](const char* wanted) {
        for (size_t i = 0; i < members.size(); ++i)
            if (std::string_view(members[i].name) == wanted) return i;
        return members.size();
    };
    // Indexed by a message's choice: 0 is the record's text, 1 to 3 are its choices, so the order
    // here must not change.
    const size_t text[] = {member("Text"), member("Select1"), member("Select2"), member("Select3")};
    for (ShownMessage& m : messages) {
        // Leaves out the fixed texts, whose record is -1, and records that the script does not
        // reach when the compiled table has more.
        if (m.record < 0 || size_t(m.record) >= script.report.records.size()) continue;
        const size_t at = text[m.choice];
        if (at >= members.size()) continue;
        const std::u16string& mine = table(m.record).*(members[at].text);
        const std::u16string& theirs = (*script.table)(m.record).*(members[at].text);
        const int line = script.report.records[size_t(m.record)].memberLines[at];
        // A line of 0 means the script gives none for that member. The texts are compared as they
        // stand in the two tables, before any conversion to UTF-8.
        if (line > 0 && mine == theirs) m.reference = name + ":" + std::to_string(line);
    }
}

// Status 1 when the game cannot be loaded or the output cannot be written. An empty output name or
// "-" sends the template to standard output.
int poExtractCommand(const std::string& gameDir, const std::string& output) {
    LoadedTable t;
    if (!loadGameTable(gameDir, t)) return 1;
    std::string name = gameDir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // The last part of the path names the game in the header: "games/story/" gives "story".
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    std::vector<ShownMessage> messages = shownMessages(t);
    addReferences(gameDir, *t.table, messages);
    const std::string pot = potText(messages, name);
    if (output.empty() || output == "-") {
        std::fwrite(pot.data(), 1, pot.size(), stdout);
        return 0;
    }
    std::string error;
    if (!platform::replaceFileAtomically(output, std::vector<uint8_t>(pot.begin(), pot.end()), &error)) {
        message(output, "", true, "cannot be written: " + error);
        return 1;
    }
    return 0;
}

namespace {

// The line of each entry of the PO file, by its context and msgid in UTF-8.
std::map<std::pair<std::string, std::string>, int> entryLines(const std::vector<extras::PoEntryPlace>& places) {
    // The header entry, the one with no context and an empty msgid, says how the file is encoded;
    // UTF-8 is assumed without it.
    std::string charset = "UTF-8";
    for (const extras::PoEntryPlace& p : places)
        if (!p.hasContext && p.msgid.empty()) charset = extras::headerCharset(p.msgstr);
    std::map<std::pair<std::string, std::string>, int> lines;
    for (const extras::PoEntryPlace& p : places) {
        // Lookups use UTF-8 keys, so entries in another charset are converted first. Text that
        // cannot be converted is kept as it is; its finding may then lack a line, but nothing
        // fails.
        auto utf8 = [&](const std::string& text) {
            if (charset == "UTF-8" || charset == "UTF8") return text;
            return morvane::catalogueReaders().toUtf8(text, charset).value_or(text);
        };
        // emplace keeps the first line when a key occurs twice.
        lines.emplace(std::make_pair(utf8(p.context), utf8(p.msgid)), p.line);
    }
    return lines;
}

// Today's context for an entry of a catalogue made before (its context names a record); nullopt when the
// game has no place for it: its record shows another text now, and the text shows in more than one place.
std::optional<std::string> migratedContext(const std::string& context, const std::string& msgid,
                                           const std::vector<ShownMessage>& messages) {
    // The result has three meanings: nullopt for no place, an empty string for a place that has no
    // context today, and otherwise the new context. Callers must not treat the empty string as a
    // failure.
    if (context.rfind("record ", 0) != 0) return std::nullopt;
    const ShownMessage* only = nullptr;
    int places = 0;
    for (const ShownMessage& m : messages) {
        if (m.record < 0 || m.msgid != msgid) continue;
        // A place whose former context matches wins at once, even if other places with the same
        // text came before it in the list.
        if (m.former == context) return m.context;
        only = &m;
        ++places;
    }
    // The record number no longer fits, but a text shown in a single place can only mean that one.
    // With two or more places the choice would be a guess.
    if (places == 1) return only->context;
    return std::nullopt;
}

// Rewrites the msgctxt of each entry that carries a record number into today's context, keeping every other
// byte of the file. How many were rewritten; -1 when the file could not be written.
int migrateContexts(const std::string& poFile, const std::string& text, const std::vector<ShownMessage>& messages,
                    int& left) {
    const std::vector<extras::PoEntryPlace> places = extras::poEntryPlaces(text);
    // Starts with every key of the file, so a rewritten entry cannot collide with one that already
    // has today's context. Old keys are not taken out, so a context that is being vacated still
    // counts as taken.
    std::set<std::pair<std::string, std::string>> keys;
    for (const extras::PoEntryPlace& p : places) keys.insert({p.context, p.msgid});
    std::map<int, std::pair<int, std::string>> rewrites;  // first line -> (lines, replacement)
    for (const extras::PoEntryPlace& p : places) {
        if (!p.hasContext || p.context.rfind("record ", 0) != 0) continue;
        const auto context = migratedContext(p.context, p.msgid, messages);
        // Two entries brought to one context would make the file invalid: the second keeps its own.
        if (!context || !keys.insert({*context, p.msgid}).second) {
            // Counts entries without a place as well as those that would collide. The caller sets
            // it to 0 beforehand.
            ++left;
            continue;
        }
        // The new msgctxt takes one line, however many the old one had. An empty context removes
        // the old lines without a replacement.
        rewrites[p.contextLine] = {p.contextLineCount, context->empty() ? "" : "msgctxt " + extras::poQuoted(*context) + "\n"};
    }
    // With nothing to rewrite, the file is not written at all.
    if (rewrites.empty()) return 0;
    std::vector<std::string_view> fileLines;  // each with its line end
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size() - 1) + 1;
        fileLines.push_back(std::string_view(text).substr(from, end - from));
        from = end;
    }
    std::string out;
    for (size_t n = 0; n < fileLines.size(); ++n) {
        // The rewrites are keyed by line numbers counted from 1, the vector by indexes from 0.
        auto it = rewrites.find(int(n) + 1);
        if (it == rewrites.end()) {
            out += fileLines[n];
            continue;
        }
        out += it->second.second;
        n += size_t(it->second.first) - 1;
    }
    std::string error;
    if (!platform::replaceFileAtomically(poFile, std::vector<uint8_t>(out.begin(), out.end()), &error)) {
        message(poFile, "", true, "cannot be written: " + error);
        return -1;
    }
    return int(rewrites.size());
}

}  // namespace

// Loads the game and the catalogue, then either migrates the contexts and stops, or goes through
// the entries against the game and the game's texts against the entries. Only the second way types
// the translation into the probe.
int poCheckCommand(const std::string& gameDir, const std::string& poFile, bool migrate) {
    LoadedTable t;
    if (!loadGameTable(gameDir, t)) return 1;
    std::vector<std::string> problems;
    auto loaded = extras::loadTranslation(poFile, problems, morvane::catalogueReaders());
    bool failed = false;
    for (const std::string& p : problems) {
        std::fprintf(stderr, "%s\n", p.c_str());
        // The loader hands over finished messages, so an error is told from a warning by its text.
        // One error makes the exit status 1 even when a translation was loaded and the check goes
        // on.
        failed = failed || p.find(": error: ") != std::string::npos;
    }
    if (!loaded) return 1;
    auto translation = std::make_shared<const extras::Translation>(std::move(*loaded));
    const std::vector<ShownMessage> messages = shownMessages(t);

    // The file is read once more as raw bytes, because line numbers and migration need its layout
    // and not just its entries.
    const auto bytes = platform::readFile(poFile, platform::kTranslationCap);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // An MO file starts with one of these two signatures, one for each byte order. It has no
    // source lines to point at or to rewrite.
    const bool mo = text.size() >= 4 && (text.compare(0, 4, "\xde\x12\x04\x95") == 0 || text.compare(0, 4, "\x95\x04\x12\xde") == 0);
    if (migrate) {
        if (mo) {
            message(poFile, "", true, "is an MO file; migrate the PO file it is compiled from");
            return 1;
        }
        // Migration compares the file's msgids with the game's UTF-8 texts without converting
        // them, so another charset has to be refused here.
        if (const std::string charset = extras::headerCharset(translation->entry("", "") ? translation->entry("", "")->msgstr : "");
            charset != "UTF-8" && charset != "UTF8") {
            message(poFile, "", true, "is in " + charset + "; convert it first (msgconv -t UTF-8)");
            return 1;
        }
        int left = 0;
        const int rewritten = migrateContexts(poFile, text, messages, left);
        if (rewritten < 0) return 1;
        std::printf("%s: %d contexts of record numbers rewritten to today's, %d left as they were (their text is "
                    "no longer at that record and shows in several places)\n",
                    poFile.c_str(), rewritten, left);
        return 0;
    }
    const auto lines = mo ? std::map<std::pair<std::string, std::string>, int>() : entryLines(extras::poEntryPlaces(text));

    std::set<std::pair<std::string, std::string>> inGame, formerInGame;
    std::map<std::string, std::vector<const ShownMessage*>> byId;
    for (const ShownMessage& m : messages) {
        inGame.insert({m.context, m.msgid});
        if (!m.former.empty()) formerInGame.insert({m.former, m.msgid});
        // The pointers refer to elements of messages, which is const and outlives the map.
        byId[m.msgid].push_back(&m);
    }
    auto entryName = [](const std::string& context, const std::string& msgid) {
        // An id of 80 bytes is shown as its first 57 and three dots, 60 in all. Line ends become
        // spaces so that a finding stays on one line.
        std::string id = msgid.size() > 60 ? msgid.substr(0, 57) + "..." : msgid;
        std::replace(id.begin(), id.end(), '\n', ' ');
        return (context.empty() ? std::string() : "[" + context + "] ") + "\"" + id + "\"";
    };
    // Findings about an entry of the file point at its line.
    auto say = [&](const char* kind, const std::string& what, const std::string& context = {},
                   const std::string* msgid = nullptr) {
        std::string where;
        // The line is looked up only when a msgid is passed and the file has that key; otherwise
        // the finding names the file alone.
        if (msgid)
            if (auto it = lines.find({context, *msgid}); it != lines.end()) where = ":" + std::to_string(it->second);
        std::fprintf(stderr, "%s%s: %s: %s\n", poFile.c_str(), where.c_str(), kind, what.c_str());
    };

    int unknown = 0, untranslated = 0, fuzzy = 0, overflowing = 0, former = 0;
    for (const extras::TranslationEntry& e : translation->entries()) {
        if (inGame.count({e.context, e.msgid})) continue;
        // Counts entries that still match by their old context and also those that migration could
        // place by their text.
        if (formerInGame.count({e.context, e.msgid}) || migratedContext(e.context, e.msgid, messages)) ++former;
        // An entry matched by its old context is still used, so it gets no warning. One that only
        // migration could place goes on and is also counted as unknown.
        if (formerInGame.count({e.context, e.msgid})) continue;
        ++unknown;
        auto same = byId.find(e.msgid);
        if (same == byId.end())
            say("warning", entryName(e.context, e.msgid) + " is not a text of the game; it is ignored", e.context, &e.msgid);
        else
            say("warning", entryName(e.context, e.msgid) + ": the game has no such context; the text is found at " +
                               (same->second.front()->context.empty() ? "no context" : same->second.front()->context) +
                               " (the translation stands in where no entry of that context is)",
                e.context, &e.msgid);
    }
    if (former > 0)
        say("note", std::to_string(former) + " entries have the record numbers po-extract gave before as their "
                    "context; they are read as before, but inserting or removing a record makes them fuzzy in "
                    "msgmerge. `morvane-scn po-check " + gameDir + " " + poFile + " --migrate` gives them "
                    "today's contexts; run it before the next msgmerge");

    TextWindowProbe probe(t, translation);
    // The choices of a record are measured together, so the record is reported once and not for
    // each choice.
    std::set<int> choiceRecordsSeen;
    for (const ShownMessage& m : messages) {
        const extras::TranslationEntry* e = translation->entry(m.context, m.msgid);
        const std::string* context = &m.context;
        // Falls back to the entry under the former context, and context follows the key that
        // matched, so that say() finds the line of the entry really used.
        if (!e && !m.former.empty() && (e = translation->entry(m.former, m.msgid))) context = &m.former;
        // find() is asked separately because a translation can come from an entry of another
        // context; then e is null, the text counts as translated, and findings about it carry no
        // line.
        const bool translated = translation->find(m.context, m.msgid, m.former) != nullptr;
        // A text of the story is named by its record and passage, wherever it has no context of its own.
        const std::string name = entryName(m.record >= 0 && m.context.empty() ? m.former : m.context, m.msgid);
        const std::string* line = e ? &m.msgid : nullptr;
        // Fuzzy is tested first, so such a text is not counted as untranslated too. The summary
        // relies on this when it subtracts both: 200 texts with 30 untranslated and 5 fuzzy give
        // 165 translated.
        if (e && e->fuzzy) {
            ++fuzzy;
            say("note", name + " is fuzzy: the original is shown", *context, line);
        } else if (!translated) {
            ++untranslated;
            say("note", name + " is not translated: the original is shown", *context, line);
        }
        // The order of the tests matters: a record is marked as seen only at its first translated
        // choice, so an untranslated one before it does not suppress the measurement.
        if (m.isChoice() && translated && choiceRecordsSeen.insert(m.record).second &&
            probe.choicesOverflow(int16_t(m.record))) {
            ++overflowing;
            say("warning", "[" + morvane::formerContext(*t.table, int16_t(m.record), 0) + "]: the translated " +
                               "choices take more lines than the text window shows; the last are cut at the " +
                               "window's bottom",
                *context, line);
        }
        // Fixed texts have no record to type, and choices were measured above, so only a record's
        // own translated text is typed here.
        if (m.record >= 0 && !m.isChoice() && translated) {
            const WindowFill fill = probe.fill(int16_t(m.record));
            if (fill.lines > fill.fits) {
                ++overflowing;
                say("warning", name + ": the translation fills " + std::to_string(fill.lines) +
                                   " lines of the text window, which shows " + std::to_string(fill.fits) +
                                   "; the rest is cut at the window's bottom",
                    *context, line);
            }
        }
    }
    std::printf("%s: %zu texts in the game, %d translated, %d untranslated, %d fuzzy, %d not in the game, "
                "%d overflowing the text window\n",
                poFile.c_str(), messages.size(), int(messages.size()) - untranslated - fuzzy, untranslated, fuzzy,
                unknown, overflowing);
    // Warnings and notes, overflowing texts included, leave the status at 0; only errors in the
    // catalogue itself make it 1.
    return failed ? 1 : 0;
}

}  // namespace scn
