// Seeds of the translation targets: small catalogues of each layout, and the shapes of the worst cases at
// the size the runs reach (16 MiB): an MO file whose messages all point at one long string, and PO files of
// a hundred thousand short entries and of megabytes of source references (in lines of 40 KB).
#include <string>

#include "seeds.h"

namespace seeds {

namespace {

const char* const kHeader = "Content-Type: text/plain; charset=UTF-8\nLanguage: en\n";

// An MO file of (original, translation) pairs in the given byte order; the translations of all but the
// first may share the first one's string.
Bytes mo(bool little, const std::vector<std::pair<std::string, std::string>>& messages, bool shared = false) {
    Bytes out;
    auto word = [&](uint32_t v) { little ? le32(out, v) : be32(out, v); };
    const auto n = uint32_t(messages.size());
    word(0x950412de), word(0), word(n), word(28), word(28 + 8 * n), word(0), word(0);
    std::string strings;
    const uint32_t base = 28 + 16 * n;
    uint32_t firstTranslation = 0;
    for (int table = 0; table < 2; ++table)
        for (uint32_t i = 0; i < n; ++i) {
            const std::string& s = table ? messages[i].second : messages[i].first;
            if (table && i == 0) firstTranslation = base + uint32_t(strings.size());
            word(uint32_t(s.size()));
            word(table && i > 0 && shared ? firstTranslation : base + uint32_t(strings.size()));
            if (!(table && i > 0 && shared)) strings += s + '\0';
        }
    text(out, strings);
    return out;
}

std::string po(const std::string& body) {
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: en\\n\"\n\n" + body;
}

}  // namespace

void writeTranslationMoSeeds(Folder& out) {
    const std::vector<std::pair<std::string, std::string>> small = {
        {"", kHeader}, {std::string("record 2") + '\4' + "九月", "September"}, {"窓", "Window"}};
    out.add("small-le.mo", mo(true, small));
    out.add("small-be.mo", mo(false, small));
    std::vector<std::pair<std::string, std::string>> many = {{"", kHeader}};
    for (int i = 0; i < 20000; ++i) many.push_back({"m" + std::to_string(100000 + i), std::string(i ? 0 : 15u << 20, 'x')});
    out.add("shared-16M.mo", mo(true, many, true));
}

void writeTranslationPoSeeds(Folder& out) {
    out.add("small.po", po("msgctxt \"record 2\"\nmsgid \"九月\"\nmsgstr \"September\"\n\n#, fuzzy\nmsgid \"窓\"\n"
                           "msgstr \"Window\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n"));
    out.add("errors.po", po("msgid \"a\nmsgstr \"b\"\n\nmsgid \"c\"\n\nmsgctxt \"x\"\n"));
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "msgid \"t" + std::to_string(i) + "\"\nmsgstr \"x\"\n\n";
    out.add("many.po", po(many));
    std::string references = "#:";
    for (int i = 0; references.size() < (16u << 20) - 100; ++i)
        references += (i % 4000 == 3999 ? "\n#: a" : " a") + std::to_string(i);
    out.add("references-16M.po", po(references + "\nmsgid \"a\"\nmsgstr \"b\"\n"));
}

}  // namespace seeds
