#pragma once
// Translations of the shown text as gettext catalogues: a PO file (read through libgettextpo, which names
// syntax errors by line and keeps fuzzy flags) or a compiled MO file (read by its documented layout). The
// scenario files are never touched; the game looks each shown text up here as it shows it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace extras {

// One message of a catalogue, in UTF-8 once loaded.
struct TranslationEntry {
    std::string context;  // msgctxt; empty when the entry has none
    std::string msgid;
    std::string msgstr;
    bool fuzzy = false;
};

// A catalogue as read, in the charset it was written in.
struct TranslationFile {
    std::string header;  // the msgstr of the empty msgid: "Name: value" lines
    std::vector<TranslationEntry> entries;
};

// A header field ("Language", "Content-Type", ...), trimmed; empty when absent.
std::string headerField(std::string_view header, std::string_view name);
// The charset of a header's Content-Type, upper-cased; "UTF-8" when none or the template's "CHARSET".
std::string headerCharset(std::string_view header);

// The most messages a catalogue may hold: the game has at most 1002 records, each a text and up to three
// choices, so a real catalogue has a few thousand. Past it (or past kTranslationCap bytes) a catalogue is
// refused in one line before it is parsed, so that neither gettext's parser nor the lookup tables take
// more than a small multiple of the file.
inline constexpr size_t kTranslationEntries = 100000;
// A PO file's syntax problems told at most, the rest counted in one line after them.
inline constexpr size_t kShownPoProblems = 20;

// What a catalogue is read with beyond our own MO reader, over the libraries: handed in by whoever composes
// the program (src/app's adapter set, the tests' own). Left unset, a PO file or a charset other than UTF-8
// is refused with a reason.
struct CatalogueReaders {
    // Reads the text of the PO file path. Each problem goes to problems as "FILE:LINE: message"; the parser
    // resumes after a syntax error, so the entries around it are kept. nullopt when the file cannot be read
    // at all (also said there). Past kShownPoProblems problems, one line counts the rest.
    std::optional<TranslationFile> (*readPo)(const std::string& path, std::string_view text,
                                             std::vector<std::string>& problems) = nullptr;
    // Text in charset to UTF-8; nullopt when the charset is unknown or the text is not in it.
    std::optional<std::string> (*toUtf8)(std::string_view text, const std::string& charset) = nullptr;
};
// Reads an MO file (either byte order). nullopt, with a problem, when it is cut short or not an MO file.
std::optional<TranslationFile> readMoFile(const std::string& path, std::vector<std::string>& problems);
std::optional<TranslationFile> parseMo(std::string_view bytes, const std::string& path,
                                       std::vector<std::string>& problems);

// Where a message of a PO file stands in its text, read from the text itself (gettext's parser does not say):
// its context, msgid and first msgstr as written (unescaped, in the file's charset), the line of its first
// keyword, and the lines its msgctxt keyword and strings take. Obsolete ("#~") messages are left out.
struct PoEntryPlace {
    std::string context, msgid, msgstr;
    bool hasContext = false;
    int line = 0;                             // msgctxt's line, else msgid's
    int contextLine = 0, contextLineCount = 0;  // 0 when it has no msgctxt
};
std::vector<PoEntryPlace> poEntryPlaces(std::string_view text);
// A PO string literal of text, on one line.
std::string poQuoted(std::string_view text);


class Translation {
public:
    Translation() = default;
    Translation(std::vector<TranslationEntry> entries, std::string language, std::string path);

    // The translation of msgid in context, or nullptr when it has none to show (missing, fuzzy, empty). An
    // entry with this msgid under another context stands in when the context is not in the catalogue at all
    // and all such entries agree, so a catalogue still fits a scenario whose records have moved.
    // An entry under former (the context a catalogue made before gave the text) comes next to one under context.
    const std::string* find(std::string_view context, std::string_view msgid, std::string_view former = {}) const;
    // The entry of msgid under context itself; nullptr when there is none.
    const TranslationEntry* entry(std::string_view context, std::string_view msgid) const;
    // What to show: the translation, else the original itself.
    std::u16string shown(std::string_view context, std::u16string_view original, std::string_view former = {}) const;

    const std::vector<TranslationEntry>& entries() const { return entries_; }
    const std::string& language() const { return language_; }
    const std::string& path() const { return path_; }

private:
    std::vector<TranslationEntry> entries_;
    std::string language_;
    std::string path_;
    std::unordered_map<std::string, size_t> byKey_;              // context '\4' msgid -> entry
    // msgid -> the entry of its one translation; kAmbiguous when its translated entries differ.
    static constexpr size_t kAmbiguous = size_t(-1);
    std::unordered_map<std::string, size_t> byId_;
};

// Reads FILE (MO by its magic number, else PO) and brings it to UTF-8 by its header's charset. problems gets
// every line worth telling; nullopt when the file cannot be used (unreadable, past the bounds above, damaged,
// or a charset that cannot be converted), the last problem then saying why. The language is the header's
// Language, else the file's name without its extension.
std::optional<Translation> loadTranslation(const std::string& path, std::vector<std::string>& problems,
                                         const CatalogueReaders& readers);

// The locale names a gettext program would try for its messages, most wanted first: LANGUAGE's colon list
// (only when the locale is not C), then the first set of LC_ALL, LC_MESSAGES and LANG. Each name comes
// without its codeset, then with its territory dropped as well ("ja_JP.UTF-8" gives "ja_JP", "ja"). None for
// the C or POSIX locale.
std::vector<std::string> localeCandidates(const std::function<const char*(const char*)>& getenv);
// translations/NAME.po (or .mo) in folder for the first candidate that has one; empty when none.
std::string findTranslationFile(const std::string& folder, const std::vector<std::string>& candidates);

}  // namespace extras
