// Translation catalogues: the lookup by context and msgid, PO files read through libgettextpo (errors by
// line, the rest kept), charsets, MO files and the locale names tried.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/adapter_set.h"
#include "extras/translation.h"

namespace {

using extras::Translation;
using extras::TranslationEntry;

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/morvane-po-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path;
};

const char* kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: en\\n\"\n\n";

TEST(TranslationLookup, ByContextThenByAnUnambiguousMsgidAndNeverAFuzzyOrEmptyEntry) {
    const Translation t({{"record 2", "一", "One", false},
                         {"record 3", "二", "Two", true},      // fuzzy
                         {"record 4", "三", "", false},        // not translated
                         {"record 5", "四", "Four", false},
                         {"record 9", "四", "Four", false},    // the same translation twice
                         {"record 6", "五", "Five", false},
                         {"record 7", "五", "V", false}},      // two that differ
                        "en", "en.po");
    struct Case {
        const char* context;
        const char* msgid;
        const char* shown;  // nullptr: the original
    };
    const Case cases[] = {
        {"record 2", "一", "One"},
        {"record 3", "二", nullptr},
        {"record 4", "三", nullptr},
        {"record 12", "一", "One"},   // the record moved: its msgid alone still finds it
        {"record 12", "四", "Four"},  // found twice, alike
        {"record 12", "五", nullptr}, // found twice, not alike
        {"record 12", "二", nullptr}, // the only entry is fuzzy
        {"record 2", "六", nullptr},
    };
    for (const Case& c : cases) {
        const std::string* found = t.find(c.context, c.msgid);
        SCOPED_TRACE(std::string(c.context) + " " + c.msgid);
        if (c.shown) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, c.shown);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    EXPECT_EQ(t.shown("record 3", u"二"), u"二");
    EXPECT_EQ(t.shown("record 2", u"一"), u"One");
}

TEST(TranslationPo, ASyntaxErrorIsNamedByFileAndLineAndTheEntriesAroundItAreKept) {
    TempFolder dir;
    const std::string file = dir.write("en.po", std::string(kHeader) +
                                                    "msgctxt \"record 2\"\nmsgid \"一\"\nmsgstr \"One\"\n\n"
                                                    "msgid \"二\"\nmsgstr \"Two\n\n"  // the quote is not closed
                                                    "#, fuzzy\nmsgid \"三\"\nmsgstr \"Three\"\n\n"
                                                    "msgid \"四\"\nmsgstr \"Four\"\n");
    std::vector<std::string> problems;
    const auto t = extras::loadTranslation(file, problems, morvane::catalogueReaders());
    ASSERT_TRUE(t);
    ASSERT_FALSE(problems.empty());
    // Line 12, where msgfmt names it too: the string ran to the end of line 11.
    EXPECT_EQ(problems[0].rfind(file + ":12: error: end-of-line within string", 0), 0u) << problems[0];
    EXPECT_EQ(t->language(), "en");
    ASSERT_NE(t->find("record 2", "一"), nullptr);
    EXPECT_EQ(*t->find("record 2", "一"), "One");
    EXPECT_EQ(t->find("", "三"), nullptr);  // fuzzy: the original shows
    ASSERT_NE(t->find("", "四"), nullptr);
    EXPECT_EQ(*t->find("", "四"), "Four");
}

TEST(TranslationPo, ALegacyCharsetIsConvertedAndAnUnknownOneRefused) {
    TempFolder dir;
    auto po = [](const std::string& charset, const std::string& msgstr) {
        return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset +
               "\\n\"\n\nmsgid \"café\"\nmsgstr \"" + msgstr + "\"\n";
    };
    std::vector<std::string> problems;
    // "café" and "déjà" in ISO-8859-1: é is 0xE9, à 0xE0.
    const auto latin = extras::loadTranslation(dir.write("fr.po", po("ISO-8859-1", "d\xe9j\xe0")), problems, morvane::catalogueReaders());
    ASSERT_TRUE(latin);
    ASSERT_EQ(latin->entries().size(), 1u);
    EXPECT_EQ(latin->entries()[0].msgstr, "déjà");
    EXPECT_EQ(latin->language(), "fr");  // no Language field: the file's name

    problems.clear();
    EXPECT_FALSE(extras::loadTranslation(dir.write("xx.po", po("NO-SUCH-CHARSET", "x")), problems, morvane::catalogueReaders()));
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.back().find("NO-SUCH-CHARSET cannot be converted to UTF-8"), std::string::npos)
        << problems.back();
}

namespace {

// An MO file as its documented layout has it: magic, revision, count, the two tables, then the strings.
std::string mo(bool little, const std::vector<std::pair<std::string, std::string>>& messages) {
    std::string out;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(little ? v >> (8 * i) : v >> (8 * (3 - i)));
    };
    const uint32_t n = uint32_t(messages.size());
    word(0x950412de);
    word(0);
    word(n);
    word(28);
    word(28 + 8 * n);
    word(0);
    word(0);
    uint32_t at = 28 + 16 * n;
    std::string strings;
    for (int table = 0; table < 2; ++table)
        for (const auto& m : messages) {
            const std::string& s = table ? m.second : m.first;
            word(uint32_t(s.size()));
            word(at + uint32_t(strings.size()));
            strings += s + '\0';
        }
    return out + strings;
}

}  // namespace

TEST(TranslationMo, ContextsAndBothByteOrdersAndACutFileIsRefused) {
    const std::vector<std::pair<std::string, std::string>> messages = {
        {"", "Content-Type: text/plain; charset=UTF-8\nLanguage: de\n"},
        {std::string("record 2") + '\4' + "一", "Eins"},
        {"窓", "Fenster"},
    };
    for (bool little : {true, false}) {
        std::vector<std::string> problems;
        const auto file = extras::parseMo(mo(little, messages), "de.mo", problems);
        ASSERT_TRUE(file) << (problems.empty() ? "" : problems[0]);
        EXPECT_EQ(extras::headerField(file->header, "language"), "de");
        ASSERT_EQ(file->entries.size(), 2u);
        EXPECT_EQ(file->entries[0].context, "record 2");
        EXPECT_EQ(file->entries[0].msgid, "一");
        EXPECT_EQ(file->entries[0].msgstr, "Eins");
        EXPECT_EQ(file->entries[1].context, "");
        EXPECT_EQ(file->entries[1].msgstr, "Fenster");
    }
    std::vector<std::string> problems;
    const std::string whole = mo(true, messages);
    EXPECT_FALSE(extras::parseMo(whole.substr(0, whole.size() - 10), "cut.mo", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cut short"), std::string::npos) << problems[0];
}

// A file that points at more than it holds is refused by its own size, before anything is copied.
TEST(TranslationMo, MessagesThatShareTheirBytesOrTooManyAreRefused) {
    std::vector<std::pair<std::string, std::string>> messages = {{"", "Language: de\n"}};
    for (int i = 0; i < 100; ++i) messages.push_back({"m" + std::to_string(1000 + i), std::string(200, 'x')});
    const std::string fine = mo(true, messages);
    auto set = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
        return s;
    };
    // Every translation points at the first one's string and the file ends after it: 20 KB from 2.5 KB.
    const size_t first = fine.find(std::string(200, 'x'));
    std::string shared = fine.substr(0, first + 201);
    for (size_t n = 1; n < messages.size(); ++n)
        shared = set(shared, 28 + 8 * messages.size() + 8 * n + 4, uint32_t(first));
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"shared", shared, "share their bytes"},
        {"a count past its tables", set(fine, 8, 1u << 20), "counts more messages than it can hold"},
        {"more messages than a translation may have", set(fine + std::string(1700000, '\0'), 8, 100002),
         "100002 messages; a translation may have at most 100000"},
    };
    std::vector<std::string> problems;
    ASSERT_TRUE(extras::parseMo(fine, "fine.mo", problems));
    for (const auto& c : cases) {
        problems.clear();
        EXPECT_FALSE(extras::parseMo(c.bytes, "x.mo", problems)) << c.what;
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << c.what << ": " << problems[0];
    }
}

TEST(TranslationLocale, TheNamesTriedAreGettextsFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, {"ja_JP", "ja"}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}}, {"de_DE", "de"}},
        {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "en_GB.UTF-8"}}, {"en_GB", "en"}},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:en_GB"}}, {"fr", "en_GB", "en", "de_DE", "de"}},
        {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, {}},  // LANGUAGE counts only when the locale is not C
        {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, {}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const auto names = extras::localeCandidates([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(names, c.names) << (c.env.count("LANG") ? c.env.at("LANG") : "");
    }
    TempFolder dir;
    dir.write("translations/de.po", kHeader);
    EXPECT_EQ(extras::findTranslationFile(dir.path, {"de_DE", "de"}), dir.path + "/translations/de.po");
    EXPECT_EQ(extras::findTranslationFile(dir.path, {"fr"}), "");
}

}  // namespace
