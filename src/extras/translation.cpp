/*
 * Turns a gettext catalogue, PO or MO, into a lookup from an original text to the one shown in its
 * place. localeCandidates gives language names from the environment, findTranslationFile tries
 * such names against a folder, and loadTranslation reads the file found, converts it to UTF-8 and
 * builds a Translation. Failures in reading and parsing add a line to the caller's problems and
 * give nullopt, so a catalogue is taken whole or not at all. poEntryPlaces and poQuoted stand
 * apart from that path: they work on PO text itself, by line and literal.
 */
#include "extras/translation.h"


#include <cstdint>

#include "platform/files/files.h"
#include "platform/text/text_codec.h"

namespace extras {

using platform::FileError;
using platform::fromUtf8;
using platform::kTranslationCap;
using platform::readFile;
using platform::toUtf8;

namespace {

// Joined with EOT as MO files join them. The separator is there for an empty context too, so a
// msgid alone never equals a key.
std::string key(std::string_view context, std::string_view msgid) {
    std::string k(context);
    k += '\4';
    k += msgid;
    return k;
}

// The carriage return counts as a blank so that lines ending in CR LF parse like the others. A
// line of blanks returns early, as substr would throw on npos.
std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// ASCII letters only, whatever the locale, and the length stays the same: headerCharset uses a
// position found in the result on the string before it.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool isUtf8Name(const std::string& charset) { return charset == "UTF-8" || charset == "UTF8"; }

// At least the messages of a PO file: each has a msgid keyword (comments and texts may hold the word too).
size_t poMessageCount(std::string_view text) {
    size_t count = 0;
    // msgid_plural belongs to a message already counted, so it adds 0.
    for (size_t at = text.find("msgid"); at != std::string_view::npos; at = text.find("msgid", at + 5))
        count += text.compare(at, 12, "msgid_plural") != 0;
    return count;
}

// The contents of a PO string literal that begins at s[0] == '"'.
std::string poUnquoted(std::string_view s) {
    std::string out;
    // Starts after the opening quote and ends at the first unescaped one; what follows it on the
    // line is ignored. A literal without its closing quote runs to the end, and a lone backslash
    // there is kept.
    for (size_t i = 1; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default:
            if (c >= '0' && c <= '7') {
                int value = 0;
                // One to three octal digits: "\101" gives 1, 8, then 65, the letter A. The loop
                // stops one past the last digit, so i steps back for the outer loop's own
                // increment.
                for (int k = 0; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k, ++i) value = value * 8 + (s[i] - '0');
                --i;
                out += char(value);
            } else {
                out += c;
            }
        }
    }
    return out;
}

}  // namespace

// One pass over the lines, gathering an entry in current until the next one begins. Comments are
// skipped, and with them obsolete entries ("#~"). The header, having an empty msgid, comes out as
// an entry like the others.
std::vector<PoEntryPlace> poEntryPlaces(std::string_view text) {
    std::vector<PoEntryPlace> out;
    PoEntryPlace current;
    bool open = false, haveId = false;
    std::string* field = nullptr;  // what a string line continues
    // Ends the entry being gathered. One that never got its msgid, such as a msgctxt alone, is
    // discarded.
    auto close = [&] {
        if (open && haveId) out.push_back(std::move(current));
        current = PoEntryPlace{};
        open = haveId = false;
        field = nullptr;
    };
    int lineNo = 0;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string_view line = trimmed(text.substr(from, end - from));
        from = end + 1;
        ++lineNo;
        auto keyword = [&](std::string_view word) {
            // The character after the word must be a blank, a tab or a quote; otherwise "msgid"
            // would also match "msgid_plural", and "msgstr" would match "msgstr[1]".
            return line.substr(0, word.size()) == word && line.size() > word.size() &&
                   (line[word.size()] == ' ' || line[word.size()] == '\t' || line[word.size()] == '"');
        };
        auto literal = [&](std::string_view word) { return poUnquoted(trimmed(line.substr(word.size()))); };
        if (line.empty() || line[0] == '#') {
            // A string line after a blank or comment line continues nothing and is passed over;
            // the entry itself stays open.
            field = nullptr;
        } else if (line[0] == '"') {
            if (field) {
                *field += poUnquoted(line);
                if (field == &current.context) ++current.contextLineCount;
            }
        } else if (keyword("msgctxt")) {
            // A context comes before its msgid, so it always begins a new entry.
            close();
            open = current.hasContext = true;
            current.line = current.contextLine = lineNo;
            current.contextLineCount = 1;
            current.context = literal("msgctxt");
            field = &current.context;
        } else if (keyword("msgid")) {
            // Only a msgctxt still waiting for its msgid keeps the entry open. A second msgid, or
            // one without a context, begins a new entry.
            if (haveId || !current.hasContext) close();
            // After a msgctxt the entry is already open and keeps that earlier line as its start.
            if (!open) current.line = lineNo;
            open = haveId = true;
            current.msgid = literal("msgid");
            field = &current.msgid;
        } else if (keyword("msgstr") || keyword("msgstr[0]")) {
            // Of plural forms only the first is kept, as parseMo does.
            current.msgstr = literal(keyword("msgstr") ? "msgstr" : "msgstr[0]");
            field = &current.msgstr;
        } else {
            // Without this, the string lines under these keywords would be added to the field
            // before them.
            field = nullptr;  // msgid_plural, further plural forms
        }
    }
    // No keyword follows the last entry to end it.
    close();
    return out;
}

// The reverse of poUnquoted, which gives the same bytes back. The whole text becomes one literal
// on one line, its line breaks written as \n.
std::string poQuoted(std::string_view text) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as negative and fall under the
    // control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                // Always three digits, so that a digit following in the text is not read as part
                // of the escape: 0x1b becomes \033.
                const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + (c >> 3 & 7)), char('0' + (c & 7)), 0};
                out += octal;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// The value of the first "name: value" line whose name matches, trimmed; empty when there is none,
// which a caller cannot tell from an empty value.
std::string headerField(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const size_t end = header.find('\n');
        const std::string_view line = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)).size() != name.size()) continue;
        const std::string_view field = trimmed(line.substr(0, colon));
        bool same = true;
        // Setting bit 0x20 makes ASCII letters lower case and leaves the hyphen as it is. The
        // lengths were found equal above, so field[i] stays in range.
        for (size_t i = 0; i < name.size(); ++i) same = same && (field[i] | 0x20) == (name[i] | 0x20);
        if (same) return std::string(trimmed(line.substr(colon + 1)));
    }
    return {};
}

std::string headerCharset(std::string_view header) {
    const std::string type = headerField(header, "Content-Type");
    const size_t at = upper(type).find("CHARSET=");
    if (at == std::string::npos) return "UTF-8";
    std::string charset(trimmed(std::string_view(type).substr(at + 8)));
    charset = charset.substr(0, charset.find_first_of("; "));
    charset = upper(charset);
    // CHARSET is the placeholder a PO template carries until someone fills it in, so it counts as
    // no charset given. "text/plain; charset=euc-jp" gives EUC-JP.
    return charset.empty() || charset == "CHARSET" ? "UTF-8" : charset;
}

// The layout of an MO file: a magic number, a revision, the count N, then the offsets of two tables of N
// (length, offset) pairs, originals sorted and their translations. An original with a context is
// "context\4msgid"; plural forms follow a NUL, of which the first form is kept.
std::optional<TranslationFile> parseMo(std::string_view bytes, const std::string& path,
                                       std::vector<std::string>& problems) {
    auto refuse = [&](const std::string& why) -> std::optional<TranslationFile> {
        problems.push_back(path + ": " + why);
        return std::nullopt;
    };
    // The words read unchecked below, at 8, 12 and 16, end at byte 20.
    if (bytes.size() < 20) return refuse("too short for an MO file");
    auto byte = [&](size_t at) { return uint32_t(uint8_t(bytes[at])); };
    const uint32_t magic = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    // The magic number is put together low byte first, so it comes out right for a little-endian
    // file and with its bytes reversed for a big-endian one.
    const bool little = magic == 0x950412deU;
    if (!little && magic != 0xde120495U) return refuse("not an MO file (its magic number is wrong)");
    auto word = [&](size_t at) -> std::optional<uint32_t> {
        // Compared by subtraction, after the check that at is within the file, so that an offset
        // near the top of the range cannot wrap round.
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        return little ? byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24
                      : byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
    auto text = [&](uint32_t table, uint32_t n) -> std::optional<std::string_view> {
        // Each table entry takes 8 bytes, the length and then the offset; widened to size_t before
        // the sum.
        const auto length = word(size_t(table) + size_t(n) * 8), offset = word(size_t(table) + size_t(n) * 8 + 4);
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) return std::nullopt;
        return bytes.substr(*offset, *length);
    };
    const uint32_t count = *word(8), originals = *word(12), translations = *word(16);
    // Mended: entries pointing at overlapping strings made a file of a few megabytes copy gigabytes and end the
    // game. The strings msgfmt writes lie side by side, so what is kept of them is never more than the file;
    // a file that points more at its bytes than it holds is refused. So is a count the tables cannot hold.
    if (uint64_t(count) * 16 > bytes.size()) return refuse("damaged: it counts more messages than it can hold");
    if (count > kTranslationEntries + 1)  // the header is a message of its own
        return refuse(std::to_string(count) + " messages; a translation may have at most " +
                      std::to_string(kTranslationEntries) + " messages");
    uint64_t kept = 0;
    TranslationFile file;
    for (uint32_t n = 0; n < count; ++n) {
        const auto original = text(originals, n), translation = text(translations, n);
        if (!original || !translation) return refuse("cut short or damaged at message " + std::to_string(n + 1));
        // Added up before anything is copied. The lengths leave out the closing NULs, so strings
        // lying side by side stay below the file's size.
        kept += original->size() + translation->size();
        if (kept > bytes.size())
            return refuse("damaged: its messages share their bytes (they come to more than the file holds)");
        // Cuts off the plural original; without a NUL, find gives npos and the whole string stays.
        std::string_view id = original->substr(0, original->find('\0'));
        TranslationEntry entry;
        if (const size_t eot = id.find('\4'); eot != std::string_view::npos) {
            entry.context = std::string(id.substr(0, eot));
            id = id.substr(eot + 1);
        }
        entry.msgid = std::string(id);
        entry.msgstr = std::string(translation->substr(0, translation->find('\0')));
        if (entry.msgid.empty() && entry.context.empty())
            file.header = entry.msgstr;
        else
            file.entries.push_back(std::move(entry));
    }
    return file;
}

std::optional<TranslationFile> readMoFile(const std::string& path, std::vector<std::string>& problems) {
    FileError error;
    const auto bytes = readFile(path, kTranslationCap, &error);
    if (!bytes) {
        problems.push_back(path + ": " + error.text);
        return std::nullopt;
    }
    // parseMo copies the strings it keeps, so the bytes may go when this returns.
    return parseMo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path, problems);
}

Translation::Translation(std::vector<TranslationEntry> entries, std::string language, std::string path)
    : entries_(std::move(entries)), language_(std::move(language)), path_(std::move(path)) {
    for (size_t n = 0; n < entries_.size(); ++n) {
        const TranslationEntry& e = entries_[n];
        // Fuzzy and empty entries are entered here too: find must see that they exist to stop at
        // them.
        byKey_.emplace(key(e.context, e.msgid), n);
        if (e.fuzzy || e.msgstr.empty()) continue;
        auto [it, added] = byId_.emplace(e.msgid, n);
        // Two contexts that both give "Ja" for "Yes" leave it usable without a context; a third
        // giving "Jawohl" makes it ambiguous, for good. kAmbiguous is tested first because it is
        // no index into entries_.
        if (!added && it->second != kAmbiguous && entries_[it->second].msgstr != e.msgstr) it->second = kAmbiguous;
    }
}

// The pointer is into entries_ and lasts no longer than this Translation; null when the pair is
// not there.
const TranslationEntry* Translation::entry(std::string_view context, std::string_view msgid) const {
    auto it = byKey_.find(key(context, msgid));
    return it == byKey_.end() ? nullptr : &entries_[it->second];
}

// Tries the context, then former if given, then the msgid alone where its translations agree. Null
// means that the original is to be shown.
const std::string* Translation::find(std::string_view context, std::string_view msgid, std::string_view former) const {
    const TranslationEntry* e = entry(context, msgid);
    if (!e && !former.empty()) e = entry(former, msgid);
    // An entry for this very context that is fuzzy or empty ends the search; a translation from
    // another context does not stand in for it.
    if (e) return e->fuzzy || e->msgstr.empty() ? nullptr : &e->msgstr;
    auto it = byId_.find(std::string(msgid));
    return it == byId_.end() || it->second == kAmbiguous ? nullptr : &entries_[it->second].msgstr;
}

std::u16string Translation::shown(std::string_view context, std::u16string_view original, std::string_view former) const {
    const std::string* found = find(context, toUtf8(original), former);
    return found ? fromUtf8(*found) : std::u16string(original);
}

std::optional<Translation> loadTranslation(const std::string& path, std::vector<std::string>& problems,
                                         const CatalogueReaders& readers) {
    std::optional<TranslationFile> file;
    FileError error;
    const auto bytes = readFile(path, kTranslationCap, &error);
    if (!bytes) {
        problems.push_back(path + ": " + error.text);
        return std::nullopt;
    }
    auto magicAt = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        return bytes->size() >= 4 && (*bytes)[0] == a && (*bytes)[1] == b && (*bytes)[2] == c && (*bytes)[3] == d;
    };
    // The first bytes decide, not the file's extension; what is not MO is taken for PO.
    const bool mo = magicAt(0xde, 0x12, 0x04, 0x95) || magicAt(0x95, 0x04, 0x12, 0xde);
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (mo) {
        file = parseMo(text, path, problems);
    } else {
        // Mended: a PO file of a million short entries took 700 MB in gettext's parser before the window
        // opened; the entries are counted first.
        if (const size_t n = poMessageCount(text); n > kTranslationEntries + 1) {
            problems.push_back(path + ": " + std::to_string(n) + " msgid keywords; a translation may have at most " +
                               std::to_string(kTranslationEntries) + " messages");
            return std::nullopt;
        }
        if (!readers.readPo) {
            problems.push_back(path + ": this program reads no PO files; use an MO file (msgfmt)");
            return std::nullopt;
        }
        file = readers.readPo(path, text, problems);
    }
    if (!file) return std::nullopt;

    // Looked up in the header before its conversion, as the field names and the charset's name are
    // plain ASCII.
    const std::string charset = headerCharset(file->header);
    if (!isUtf8Name(charset)) {
        auto convert = [&](std::string& s) {
            auto converted = readers.toUtf8 ? readers.toUtf8(s, charset) : std::nullopt;
            if (converted) s = std::move(*converted);
            return converted.has_value();
        };
        // One string that fails refuses the whole file, since by then some of its strings are
        // converted and others not.
        bool ok = convert(file->header);
        for (TranslationEntry& e : file->entries)
            ok = convert(e.context) && convert(e.msgid) && convert(e.msgstr) && ok;
        if (!ok) {
            problems.push_back(path + ": its charset " + charset +
                               " cannot be converted to UTF-8 (unknown, or text not in it): save the file as UTF-8");
            return std::nullopt;
        }
    }
    // Without a Language field the file's name serves, up to its first dot:
    // "translations/pt_BR.po" gives pt_BR.
    std::string language = headerField(file->header, "Language");
    if (language.empty()) {
        const size_t slash = path.find_last_of('/');
        language = path.substr(slash == std::string::npos ? 0 : slash + 1);
        language = language.substr(0, language.find('.'));
    }
    return Translation(std::move(file->entries), std::move(language), path);
}

std::vector<std::string> localeCandidates(const std::function<const char*(const char*)>& getenv) {
    auto value = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale;
    // The first one set and not empty decides, in gettext's order.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty()) break;
    }
    // In the C locale nothing is translated, even with LANGUAGE set.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
    std::vector<std::string> names;
    const std::string language = value("LANGUAGE");
    // Empty parts, as in "de::fr", are skipped. The last part ends at the size, which puts from
    // past it and ends the loop.
    for (size_t from = 0; from <= language.size();) {
        const size_t colon = std::min(language.find(':', from), language.size());
        if (colon > from) names.push_back(language.substr(from, colon - from));
        from = colon + 1;
    }
    // After LANGUAGE's names, which take precedence: "de:fr" with pt_BR.UTF-8 gives de, fr, pt_BR,
    // pt.
    names.push_back(locale);
    std::vector<std::string> out;
    // A name that comes up again keeps its first, higher place.
    auto add = [&](std::string name) {
        if (name.empty() || name == "C" || name == "POSIX") return;
        for (const std::string& have : out)
            if (have == name) return;
        out.push_back(std::move(name));
    };
    for (const std::string& name : names) {
        // language[_territory][.codeset][@modifier]
        const size_t at = name.find('@');
        const std::string modifier = at == std::string::npos ? "" : name.substr(at);
        // From the most specific name to the least, without the codeset: "sr_RS.UTF-8@latin" gives
        // sr_RS@latin, sr_RS, sr@latin, sr.
        std::string base = name.substr(0, std::min(name.find('.'), at));
        if (!modifier.empty()) add(base + modifier);
        add(base);
        const size_t underscore = base.find('_');
        if (underscore != std::string::npos) {
            if (!modifier.empty()) add(base.substr(0, underscore) + modifier);
            add(base.substr(0, underscore));
        }
    }
    return out;
}

// The order of the candidates outranks the extension: pt_BR.mo is taken before pt.po, and for one
// name the PO file before the MO. Empty when none exists.
std::string findTranslationFile(const std::string& folder, const std::vector<std::string>& candidates) {
    for (const std::string& name : candidates)
        for (const char* ext : {".po", ".mo"}) {
            const std::string path = folder + "/translations/" + name + ext;
            if (platform::isRegularFile(path)) return path;
        }
    return {};
}

}  // namespace extras
