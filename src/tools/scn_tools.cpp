#include "tools/scn_tools.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <span>

#include "platform/files/files.h"
#include "platform/text/json.h"
#include "platform/text/text_codec.h"
#include "scenario/flag_codec.h"
#include "scenario/scenario_codec.h"
#include "scenario/script_text.h"

using namespace morvane;

namespace scn {

namespace {

const std::u16string kPicExt = u".quv";

// An empty path or "-" means stdout. The flush is part of the test because a full disk or closed
// pipe may show only when the buffered bytes really go out.
bool writeOut(const std::string& path, const std::string& bytes) {
    if (path.empty() || path == "-") {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    }
    std::string error;
    // The file is replaced in one go, so a failed write does not leave half a scenario or half a
    // flag file under the name.
    if (!platform::replaceFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), &error)) {
        // A refusal for what stands there (a device, a folder) needs no advice about the folder.
        const bool notAFile = error.find(", not a file") != std::string::npos;
        // The choice hangs on the wording of the error text: if the phrase ", not a file" changes
        // where it is made, the folder advice comes back for devices and folders.
        message(path, "", true, notAFile ? error : error + "; check that the folder exists and can be written");
        return false;
    }
    return true;
}

// The result indexes sceneRecordMembers() and also a RecordSource's memberLines, which follow the
// same order. A name that matches nothing, the empty one included, gives -1, which callers must
// test before indexing.
int memberIndex(const std::string& name) {
    const auto& members = sceneRecordMembers();
    for (size_t i = 0; i < members.size(); ++i)
        if (name == members[i].name) return int(i);
    return -1;
}

}  // namespace

// With where set to "12" the line reads "story.txt:12: error: ..."; with where empty the second
// colon goes too, giving "story.txt: error: ...".
void message(const std::string& file, const std::string& where, bool error, const std::string& text) {
    std::fprintf(stderr, "%s%s%s: %s: %s\n", file.c_str(), where.empty() ? "" : ":", where.c_str(),
                 error ? "error" : "warning", text.c_str());
}

std::string recordWhere(int index) { return "record " + std::to_string(index); }

namespace {

// The UTF-8 script as the CP932 bytes the parser reads, line by line so that a character CP932 cannot hold
// is reported with its line; it is left out of the text.
std::string utf8ToCp932(const std::string& path, const std::vector<uint8_t>& bytes, int& unencodable) {
    std::string out;
    int lineNo = 1;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        std::u16string line = platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start));
        size_t from = 0;
        // The test is <= so that an empty line, or one whose last character was just left out,
        // still reaches the converter with an empty rest and leaves through the break.
        while (from <= line.size()) {
            size_t bad = 0;
            std::u16string_view rest = std::u16string_view(line).substr(from);
            if (auto enc = platform::toCp932(rest, &bad)) {
                out += *enc;
                break;
            }
            // Everything before bad is known to convert, since bad is the first position that
            // failed; that is why the result is used without a test.
            out += *platform::toCp932(rest.substr(0, bad));
            // A character outside the basic plane is two code units; name it whole.
            size_t len = (rest[bad] >= 0xD800 && rest[bad] < 0xDC00 && bad + 1 < rest.size()) ? 2 : 1;
            char code[16];
            // Joins a surrogate pair into one code point: D83D DE00 gives 10000 + (3D << 10 =
            // F400) + 200 = 1F600, all in hex.
            char32_t c = len == 2 ? char32_t(0x10000 + ((rest[bad] - 0xD800) << 10) + (rest[bad + 1] - 0xDC00)) : rest[bad];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            message(path, std::to_string(lineNo), true,
                    "the character \"" + platform::toUtf8(rest.substr(bad, len)) + "\" (" + code +
                        ") cannot be written in CP932, which the compiled 3RD.SCN holds; replace it (it is left out)");
            ++unencodable;
            // from counts from the start of the line but bad from the start of rest, so the two
            // are added; len steps over both halves of a pair.
            from += bad + len;
        }
        // Keep the line breaks as they are, so line numbers stay those of the file.
        if (end < bytes.size()) {
            // CR LF is a single break, so lineNo rises once for the pair; a lone CR or a lone LF
            // counts as one break as well.
            if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
                out += "\r\n";
                ++end;
            } else {
                out += char(bytes[end]);
            }
            ++end;
            ++lineNo;
        }
        start = end;
    }
    return out;
}

}  // namespace

// Returns false only when the file cannot be read. Faults in the text itself do not fail the load:
// they stay in out.report and out.unencodable for the caller to judge.
bool loadScript(const std::string& path, LoadedTable& out, ScriptEncoding encoding) {
    platform::FileError error;
    auto bytes = platform::readFile(path, platform::kScenarioCap, &error);
    if (!bytes) {
        message(path, "", true, "cannot read the script (" + error.text + "); check its name and permissions");
        return false;
    }
    loadScriptBytes(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), out, encoding);
    if (out.readAsUtf8 && encoding == ScriptEncoding::Detect)
        std::fprintf(stderr, "%s: note: the script is UTF-8 text, so it is read as UTF-8, as the player reads it\n",
                     path.c_str());
    return true;
}

void loadScriptBytes(const std::string& path, std::string_view bytes, LoadedTable& out, ScriptEncoding encoding) {
    const ScriptReading reading = scriptReadingOf(bytes);
    // Recorded whatever encoding was asked for, so compileCommand can still warn when a script
    // that looks like UTF-8 is read as CP932 on request.
    out.looksUtf8 = reading.charset == ScriptCharset::Utf8;
    // An explicit choice wins over the detection: Utf8 forces UTF-8 even when the bytes do not
    // look like it, and only Detect consults looksUtf8.
    out.readAsUtf8 = encoding == ScriptEncoding::Utf8 || (encoding == ScriptEncoding::Detect && out.looksUtf8);
    const std::string_view text = bytes.substr(out.readAsUtf8 ? reading.skip : 0);
    std::vector<uint8_t> raw(text.begin(), text.end());
    // The conversion adds to out.unencodable, which later keeps compileCommand from calling the
    // script clean. CP932 text is passed to the parser byte for byte.
    platform::StringLineSource source(out.readAsUtf8 ? utf8ToCp932(path, raw, out.unencodable) : std::string(text));
    int16_t Snum = 0;
    out.report = parseScript(source, *out.table, out.SceneMax, Snum, kPicExt);
    out.linesFile = path;
}

bool looksCompiled(const std::vector<uint8_t>& bytes) { return isCompiledScenario(bytes); }

// The content decides which file is which, not the name. The two default paths stay in place when
// nothing is found, so callers have a name to report, and the have flags tell whether a path was
// really seen.
GameFiles findGameFiles(const std::string& dir) {
    // A text script must never be read as the compiled file because of its name.
    GameFiles files{dir + "/3RD.SCN", dir + "/3rd.scn"};
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string lower = e->d_name;
        // The cast matters: tolower is undefined for negative values, and a plain char holding a
        // byte of a non-ASCII file name may be negative.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "3rd.scn") names.push_back(e->d_name);
    }
    closedir(d);
    // The exact names first, so that of two candidates the one the name promises wins.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Comparing the two truths with > puts true first: "3RD.SCN" sorts before "3Rd.Scn". The
        // two exact names are equal to each other here, so their mutual order is not fixed.
        return (a == "3RD.SCN" || a == "3rd.scn") > (b == "3RD.SCN" || b == "3rd.scn");
    });
    for (const std::string& n : names) {
        const std::string path = dir + "/" + n;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is accepted, while folders and
        // devices are passed over before an attempt to read them.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        auto bytes = platform::readFile(path, platform::kScenarioCap);
        const bool isCompiled = bytes && looksCompiled(*bytes);
        // The first candidate of each kind keeps its place, which is what makes the sort above
        // count. A file that could not be read is not known to be compiled and goes to the script
        // side.
        if (isCompiled && !files.haveCompiled) files.compiled = path, files.haveCompiled = true;
        else if (!isCompiled && !files.haveScript) files.script = path, files.haveScript = true;
    }
    return files;
}

bool loadCompiled(const std::string& path, LoadedTable& out) {
    platform::FileError error;
    auto bytes = platform::readFile(path, platform::kScenarioCap, &error);
    if (!bytes) {
        message(path, "", true,
                "cannot read the scenario file (" + error.text + "); check its name and permissions");
        return false;
    }
    if (!looksCompiled(*bytes)) {
        message(path, "", true,
                "is not a compiled scenario: it begins with no record count from -1 to 1000 and holds no NUL byte, "
                "as a text does; a text script is compiled with: morvane-scn compile SCRIPT -o 3RD.SCN");
        return false;
    }
    ScenarioDecodeReport report = decodeScenario(*bytes, *out.table, out.SceneMax);
    out.clipped = report.clipped;
    std::string problems = report.describe();
    if (!problems.empty()) message(path, "", report.clipped, problems);
    return true;
}

// The steps run from what makes a file impossible to what makes it merely faulty: reading,
// overflow and encoding failures end the command even with force, and only the faults found by
// lintScript or the conversion can be forced past.
int compileCommand(const std::string& script, const std::string& output, ScriptEncoding encoding, bool force) {
    LoadedTable t;
    if (!loadScript(script, t, encoding)) return 1;
    if (t.looksUtf8 && !t.readAsUtf8)
        message(script, "", false,
                "the script reads as UTF-8, but it is read as CP932; give --input-encoding utf-8");
    if (t.report.overflow) {
        message(script, std::to_string(t.report.overflowLine), true,
                "more blocks than records 0 ... 1000; split the story or shorten it");
        return 1;
    }
    ScenarioEncodeError error;
    auto bytes = encodeScenario(*t.table, t.SceneMax, &error);
    if (!bytes) {
        std::string where = recordWhere(error.index);
        int m = memberIndex(error.member);
        // Finds the best place to point at: the line that set the member, else the first line of
        // its block, else "record N". A line number of 0 means none is known. The bounds are
        // tested first because error.index may name no parsed record.
        if (error.index >= 0 && size_t(error.index) < t.report.records.size() && m >= 0) {
            const RecordSource& src = t.report.records[size_t(error.index)];
            int line = src.memberLines[size_t(m)] ? src.memberLines[size_t(m)] : src.firstLine;
            if (line) where = std::to_string(line);
        }
        message(script, where, true, error.message);
        return 1;
    }
    // The script's faults before it is written, as check finds them; an error stops the writing unless forced.
    const bool clean = lintScript(script, t) && t.unencodable == 0;
    if (!clean && !force) {
        std::fprintf(stderr, "%s: nothing written: fix the errors above (or give --force to write it anyway)\n",
                     script.c_str());
        return 1;
    }
    if (!writeOut(output, std::string(bytes->begin(), bytes->end()))) return 1;
    // A forced write of a faulty script still returns 1, so a build script notices the errors
    // although the file was written.
    return clean ? 0 : 1;
}

namespace {

// The decompiler's view of one value: the text to write, and whether the parser would store exactly it.
struct Expressed {
    std::u16string text;
    bool exact = true;
};

// Each break character becomes one blank, so "a\r\nb" turns into "a", two blanks, "b"; the
// caller's string is untouched because s is a copy.
std::u16string oneLine(std::u16string s) {
    for (char16_t& c : s)
        if (c == u'\r' || c == u'\n') c = u' ';
    return s;
}

// A value on one line, trimmed, upper-cased where the parser would upper-case it anyway (a picture name
// keeps its case: the parser keeps it when the extension is there).
Expressed expressed(StoredAs stored, const std::u16string& v) {
    // Breaks are turned into blanks before trimming, so one at the end of the value vanishes
    // instead of leaving a trailing blank. The text is then run through the parser's own storing
    // rule to see whether v comes back.
    std::u16string t = trimBlanks(stored == StoredAs::Upper ? upperCase(oneLine(v)) : oneLine(v));
    return {t, storedValue(stored, t, kPicExt) == v};
}

}  // namespace

// Writes records 0 to SceneMax as script blocks in the order of the keyword table. Whatever a
// script cannot express is warned about and then changed or left out; such warnings do not alter
// the status, which depends on loading and writing.
int decompileCommand(const std::string& scn, const std::string& output) {
    LoadedTable t;
    if (!loadCompiled(scn, t)) return 1;
    const SceneTableArray& table = *t.table;
    auto warn = [&](int index, const std::string& text) { message(scn, recordWhere(index), false, text); };

    if (!table(-1).isEmpty()) warn(-1, "record -1 is not empty; a script cannot fill it, so it is left out");
    if (t.SceneMax < 0) {
        warn(t.SceneMax, "SceneMax " + std::to_string(t.SceneMax) + " is below 0; a script always fills record 0");
    }
    // The parser's keywords write the record back; "*" comes last and closes the block.
    const std::span<const ScriptKeyword> keywords = scriptKeywords();
    // Relies on the closing key being the last entry of the table; the loop over the keywords
    // below stops one short of it for the same reason.
    const ScriptKeyword& closing = keywords.back();
    const auto& members = sceneRecordMembers();
    const auto name = [&](int member) { return std::string(members[size_t(member)].name); };
    // Texts that no keyword sets, such as the choices' labels, which the player fills in.
    std::vector<int> unkeyed;
    for (size_t m = 0; m < members.size(); ++m) {
        const auto sets = [&](const ScriptKeyword& k) { return k.value == int(m); };
        if (members[m].type == MemberType::String && std::none_of(keywords.begin(), keywords.end(), sets))
            unkeyed.push_back(int(m));
    }
    std::u16string out;
    // Gives one of three shapes: "KEY: value", "KEY:" when the key takes a value that is empty,
    // and a bare "KEY" when it has no value member.
    auto line = [&](const ScriptKeyword& k, const std::u16string& value) {
        // Keys that take no value stand alone; the others keep their colon so an empty value stays one.
        out += k.key;
        if (!value.empty()) out += u": " + value;
        else if (k.value >= 0) out += u":";
        out += u"\r\n";
    };
    for (int i = 0; i <= t.SceneMax && i <= SceneTableArray::kLast; ++i) {
        const SceneRecord& r = table(i);
        // Lives outside the lambda because text returns a reference; keywords without a value
        // member (-1) get this empty string.
        const std::u16string none;
        auto text = [&](int member) -> const std::u16string& {
            return member >= 0 ? r.*(members[size_t(member)].text) : none;
        };
        auto put = [&](const ScriptKeyword& k) {
            Expressed e = expressed(k.stored, text(k.value));
            if (!e.exact)
                warn(i, name(k.value) + " \"" + platform::toUtf8(e.text) +
                            "\" is not written as the script would store it (case, blanks, extension or line "
                            "breaks); the script gives a different value");
            line(k, e.text);
        };
        // Only -1 counts as on. A stored 1, for instance, is warned about and treated as off, so
        // values that depend on it are left out too.
        auto sw = [&](int member) {
            const int16_t on = r.*(members[size_t(member)].integer);
            if (on != 0 && on != -1)
                warn(i, name(member) + " holds " + std::to_string(on) +
                            ", which a script cannot write; written as off");
            return on == -1;
        };
        // k moves inside the body, by one for a lone value or by a whole group for a switch.
        for (size_t k = 0; k + 1 < keywords.size();) {
            const ScriptKeyword& first = keywords[k];
            if (first.on < 0) {  // a value alone: written when it is set
                if (!text(first.value).empty()) put(first);
                ++k;
                continue;
            }
            // The keywords that share a switch (the three choices) are written together: each one whose value
            // is set, or the first alone when none is.
            size_t end = k + 1;
            while (end < keywords.size() && keywords[end].on == first.on) ++end;
            // Keywords of one switch must stand next to each other in the table: with entries 5, 6
            // and 7 sharing one, k is 5, end is 8 and the next round starts at 8. Apart, they
            // would be handled as separate groups.
            const std::span<const ScriptKeyword> group = keywords.subspan(k, end - k);
            k = end;
            const bool on = sw(first.on);
            const bool set = std::any_of(group.begin(), group.end(), [&](auto& g) { return !text(g.value).empty(); });
            if (on) {
                for (const ScriptKeyword& g : group)
                    if (!text(g.value).empty()) put(g);
                // The switch is on but has no text, so the first key is written with an empty
                // value; without it the script would lose the switch.
                if (!set) line(first, u"");
            } else if (set && group.size() > 1) {
                warn(i, "choices are set while " + name(first.on) +
                            " is off; a script cannot write that, so they are left out");
            } else if (set) {
                warn(i, name(first.value) + " is set while " + name(first.on) +
                            " is off; a script cannot write that, so it is left out");
            }
        }
        for (int m : unkeyed) {
            if (!text(m).empty())
                warn(i, name(m) + " \"" + platform::toUtf8(text(m)) + "\" has no script key; it is left out");
        }
        // The closing key ends one block and so starts the next. With SceneMax 2 it follows
        // records 0 and 1, and record 2 simply ends with the text; one more would add a record on
        // compiling.
        if (i < t.SceneMax) {
            Expressed label = expressed(closing.stored, r.Label);
            if (!label.exact)
                warn(i, "label \"" + platform::toUtf8(r.Label) + "\" is not upper case and trimmed; the script stores \"" +
                            platform::toUtf8(label.text) + "\", which jumps written in the compiled file do not match");
            // Written by hand rather than through line(), which would put a colon after the key
            // when the label is empty and the key has a value member.
            out += closing.key;
            out += label.text.empty() ? u"\r\n" : u": " + label.text + u"\r\n";
        } else if (!r.Label.empty()) {
            warn(i, "the last record carries the label \"" + platform::toUtf8(r.Label) +
                        "\"; a script cannot label it without adding a record, so it is left out");
        }
    }
    std::string bytes;
    // Characters that CP932 cannot hold (U+FFFD from bytes that were not CP932) become "?".
    size_t start = 0;
    while (start <= out.size()) {
        size_t bad = 0;
        auto enc = platform::toCp932(std::u16string_view(out).substr(start), &bad);
        if (enc) {
            bytes += *enc;
            break;
        }
        // For "A", U+FFFD, "B" the first try fails at bad = 1: "A" is added here, then "?", and
        // start moves to 2, where "B" converts and ends the loop.
        bytes += *platform::toCp932(std::u16string_view(out).substr(start, bad));
        bytes += '?';
        message(scn, "", false, "a character that CP932 cannot hold is written as \"?\"");
        start += bad + 1;
    }
    return writeOut(output, bytes) ? 0 : 1;
}

// Prints one JSON object per line: first SceneMax, then each record that is not empty. Zero
// numbers and empty texts are omitted, so a missing key means 0 or "".
int dumpCommand(const std::string& file, bool isScript) {
    LoadedTable t;
    if (!(isScript ? loadScript(file, t) : loadCompiled(file, t))) return 1;
    std::string out = "{\"SceneMax\":" + std::to_string(t.SceneMax) + "}\n";
    const auto& members = sceneRecordMembers();
    // Runs over the whole table, not just up to SceneMax, so that data in record -1 or beyond the
    // last used record shows up as well.
    for (int i = SceneTableArray::kFirst; i <= SceneTableArray::kLast; ++i) {
        const SceneRecord& r = (*t.table)(i);
        if (r.isEmpty()) continue;
        out += "{\"index\":" + std::to_string(i);
        for (const MemberInfo& m : members) {
            if (m.type == MemberType::Integer) {
                int16_t v = r.*(m.integer);
                if (v != 0) out += std::string(",\"") + m.name + "\":" + std::to_string(v);
            } else if (!(r.*(m.text)).empty()) {
                out += std::string(",\"") + m.name + "\":";
                out += platform::jsonString(platform::toUtf8(r.*(m.text)));
            }
        }
        out += "}\n";
    }
    // What could be read is shown; an error met on the way (records past 1000) still makes the status 1.
    const bool error = t.clipped || t.report.overflow;
    // The output is written before error is looked at, so a clipped or overflowing input still
    // prints its records.
    return writeOut("", out) && !error ? 0 : 1;
}

// Lists only stored flags that are not 0, so an empty output means all of them are off. A file of
// unexpected size brings a warning but does not change the status.
int flagsCommand(const std::string& sav) {
    platform::FileError error;
    auto bytes = platform::readFile(sav, platform::kFlagFileCap, &error);
    if (!bytes) {
        message(sav, "", true,
                error.missing ? "cannot read the flag file; the game creates it at its first exit" : error.text);
        return 1;
    }
    FlagArray flags{};
    decodeFlags(*bytes, flags);
    std::string out;
    for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k) {
        int16_t v = flags[size_t(k)];
        if (v == 0) continue;
        // Flag 12 prints as "12 on" when it holds -1; holding 1 it prints as "12 1" followed by
        // the remark.
        out += std::to_string(k) + (v == -1 ? " on" : " " + std::to_string(v) + " (neither on nor off: passes no test)") + "\n";
    }
    if (bytes->size() != kFlagFileSize)
        message(sav, "", false,
                "the file has " + std::to_string(bytes->size()) + " bytes, not " + std::to_string(kFlagFileSize) +
                    (bytes->size() < kFlagFileSize ? "; the missing flags read as off" : "; the bytes after them are kept"));
    return writeOut("", out) ? 0 : 1;
}

// Changes one flag by decoding the whole file, setting the entry and encoding it again. flag is
// used as an index without a check, so the caller must pass one that lies inside FlagArray.
int flagsSetCommand(const std::string& sav, int flag, bool on) {
    platform::FileError error;
    std::optional<std::vector<uint8_t>> read = platform::readFile(sav, platform::kFlagFileCap, &error);
    // Mended: a device node given as the flag file was replaced by a regular file, and one that could not be
    // read lost the bytes after its flags; only a missing file starts from nothing.
    if (!read && !error.missing) {
        message(sav, "", true, error.text + "; nothing was changed");
        return 1;
    }
    // A missing file becomes an empty byte list, so the other flags keep the zeros they are
    // initialised with and the new file has at most this one flag on.
    std::vector<uint8_t> old = read.value_or(std::vector<uint8_t>{});
    FlagArray flags{};
    decodeFlags(old, flags);
    flags[size_t(flag)] = on ? -1 : 0;
    // The old bytes go to encodeFlags along with the flags, so that what follows the flags in an
    // existing file is carried over.
    return writeOut(platform::nativePath(sav), [&] {
               auto b = encodeFlags(flags, old);
               return std::string(b.begin(), b.end());
           }())
               ? 0
               : 1;
}

}  // namespace scn
