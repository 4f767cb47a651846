/*
 * Reads a text script into the scene table, one "KEY:value" line at a time. parseScriptBytes picks
 * the charset and hands the lines to parseScript, which looks each key up in kKeywords and lets
 * apply() set the switch and store the text in the current record. A "*" line stores the label and
 * moves on to the next record, with Snum as the running index. Problems collect in the ParseReport
 * with their line numbers; only running out of records ends the reading early.
 */
#include "scenario/script_parser.h"

#include <initializer_list>

#include "platform/text/text_codec.h"

namespace morvane {

namespace TextLoad {

std::u16string CutToken(std::u16string& text, std::u16string sep) {
    size_t found = text.find(sep);  // an empty sep is found at the start, as the original's search did
    if (found == std::u16string::npos) {
        std::u16string whole = std::move(text);
        text.clear();
        return whole;
    }
    std::u16string before = text.substr(0, found);
    // Drops one unit after the cut, the length of the ":" used here: "GRP:a:b" returns "GRP" and
    // leaves "a:b".
    text.erase(0, found + 1);
    return before;
}

}  // namespace TextLoad

bool isScriptBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

std::u16string trimBlanks(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isScriptBlank(text[b])) ++b;
    while (e > b && isScriptBlank(text[e - 1])) --e;
    return std::u16string(text.substr(b, e - b));
}

std::u16string upperCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        else if (c >= u'\uFF41' && c <= u'\uFF5A') c = char16_t(c - 0xFF41 + 0xFF21);
    }
    return out;
}

// Compares the last four units with the extension, ignoring case. With PicExt ".BMP", "sky.bmp"
// comes back unchanged, lower case included, while "sky" becomes "SKY.BMP".
std::u16string pictureName(std::u16string v, const std::u16string& PicExt) {
    std::u16string tail = v.size() > 4 ? v.substr(v.size() - 4) : v;
    if (upperCase(tail) == upperCase(PicExt)) return v;
    return upperCase(v) + PicExt;
}

namespace {

// Member positions in file order, as in sceneRecordMembers().
enum Member : int {
    // These values index both the member list and memberLines, so they must change together with
    // sceneRecordMembers().
    mLabel = 0, mTextOn, mText, mGrp, mGotoLabel, mGotoOn, mGcls, mChrGclsOn, mCg, mSelect1, mSelect2, mSelect3,
    mSelectOn, mSelect1Label, mSelect2Label, mSelect3Label, mChr, mReserved, mChrOn, mMidi, mMidiOn, mWave, mWaveOn,
    mFlag, mFlagOn, mEndOn
};

// Keys are matched whole, so the order here is only the order in which the decompiler writes them.
const ScriptKeyword kKeywords[] = {
    {u"GRP", -1, mGrp, StoredAs::Picture},
    {u"CG", -1, mCg, StoredAs::Picture},
    {u"GCLS", -1, mGcls, StoredAs::Kept},
    {u"CHRGCLS", mChrGclsOn, -1, StoredAs::Kept},
    {u"CHR", mChrOn, mChr, StoredAs::Upper},
    {u"MIDI", mMidiOn, mMidi, StoredAs::Upper},
    {u"WAVE", mWaveOn, mWave, StoredAs::Kept},
    {u"TEXT", mTextOn, mText, StoredAs::Kept},
    {u"SELECT1", mSelectOn, mSelect1, StoredAs::Upper},
    {u"SELECT2", mSelectOn, mSelect2, StoredAs::Upper},
    {u"SELECT3", mSelectOn, mSelect3, StoredAs::Upper},
    {u"FLAG", mFlagOn, mFlag, StoredAs::Upper},
    {u"GOTO", mGotoOn, mGotoLabel, StoredAs::Upper},
    {u"END", mEndOn, -1, StoredAs::Kept},
    {u"*", -1, mLabel, StoredAs::Upper},
};

// Case matters in this comparison, so the caller has to upper-case the key first; the pointer
// stays valid because the table is static.
const ScriptKeyword* findKeyword(const std::u16string& key) {
    for (const ScriptKeyword& k : kKeywords)
        if (k.key == key) return &k;
    return nullptr;
}

// on must name an Integer member and value a String one, since the other pointer of each entry is
// null. The switch goes on even when the value is empty, and SELECT1 to SELECT3 share one.
void apply(const ScriptKeyword& k, SceneRecord& r, const std::u16string& value, const std::u16string& PicExt) {
    const auto& members = sceneRecordMembers();
    if (k.on >= 0) r.*(members[size_t(k.on)].integer) = -1;
    if (k.value >= 0) r.*(members[size_t(k.value)].text) = storedValue(k.stored, value, PicExt);
}

}  // namespace

std::span<const ScriptKeyword> scriptKeywords() { return kKeywords; }

std::u16string storedValue(StoredAs stored, std::u16string_view value, const std::u16string& PicExt) {
    switch (stored) {
    case StoredAs::Upper: return trimBlanks(upperCase(value));
    case StoredAs::Picture: return pictureName(trimBlanks(value), PicExt);
    case StoredAs::Kept: break;
    }
    return trimBlanks(value);
}

std::string ParseReport::describe(const std::string& fileName) const {
    std::string out;
    if (overflow)
        out = fileName + ":" + std::to_string(overflowLine) +
              ": the script has more blocks than records 0 ... 1000; reading stopped at record 1000";
    if (invalidTextLine) {
        if (!out.empty()) out += "; ";
        out += fileName + ":" + std::to_string(invalidTextLine) + ": bytes that are not CP932 read as U+FFFD";
    }
    return out;
}

ParseReport parseScript(platform::LineSource& source, SceneTableArray& table, int16_t& SceneMax, int16_t& Snum,
                        const std::u16string& PicExt, ScriptCharset charset) {
    const bool utf8 = charset == ScriptCharset::Utf8;
    ParseReport report;
    Snum = 0;
    report.records.emplace_back();
    bool full = false;  // the "*" line closing record 1000 has been read
    while (std::optional<std::string> raw = source.next()) {
        int lineNo = ++report.lines;
        std::u16string line = trimBlanks(utf8 ? platform::fromUtf8(*raw) : platform::fromCp932(*raw));
        // Has to be looked up before CutToken, which removes the colon and leaves the value in
        // line.
        const bool colon = line.find(u':') != std::u16string::npos;
        std::u16string key = trimBlanks(upperCase(TextLoad::CutToken(line, u":")));
        const ScriptKeyword* keyword = findKeyword(key);
        if (!keyword) {
            // Once the table is full, unknown and blank lines pass unreported; only a further
            // known key counts as overflow.
            if (!key.empty() && !full) report.unknownKeys.push_back({lineNo, std::move(key), colon});
            continue;
        }
        if (full) {
            // Mended: the table ends at record 1000; the original went on writing past it.
            report.overflow = true;
            report.overflowLine = lineNo;
            break;
        }
        if (!utf8 && !report.invalidTextLine && platform::hasInvalidCp932(*raw)) report.invalidTextLine = lineNo;
        // The record is not emptied first: members without a key in this block keep what the table
        // held.
        apply(*keyword, table(Snum), line, PicExt);
        RecordSource& where = report.records[size_t(Snum)];
        // Must come before the loop that overwrites memberLines, or each key with a value would
        // look repeated. The value member is tested rather than the switch, so SELECT1 followed by
        // SELECT2 is no repeat.
        if (keyword->value >= 0 && keyword->key != u"*" && where.memberLines[size_t(keyword->value)])
            report.repeatedKeys.push_back({lineNo, where.memberLines[size_t(keyword->value)], std::u16string(keyword->key)});
        if (!where.firstLine) where.firstLine = lineNo;
        for (int m : {keyword->on, keyword->value})
            if (m >= 0) where.memberLines[size_t(m)] = lineNo;
        if (keyword->key == u"*") {
            if (Snum == SceneTableArray::kLast) {
                full = true;
                continue;
            }
            ++Snum;
            report.records.emplace_back();
        }
    }
    // A closing "*" has already opened the next record, so two blocks that each end in one give
    // SceneMax 2, with nothing applied to record 2.
    SceneMax = Snum;
    Snum = 1;
    return report;
}

ParseReport parseScriptBytes(std::string_view bytes, SceneTableArray& table, int16_t& SceneMax, int16_t& Snum,
                             const std::u16string& PicExt, ScriptReading* reading) {
    // The charset is settled once from all the bytes; the skipped lead is cut off below so that it
    // does not become part of the first key.
    const ScriptReading how = scriptReadingOf(bytes);
    if (reading) *reading = how;
    platform::StringLineSource source(std::string(bytes.substr(how.skip)));
    return parseScript(source, table, SceneMax, Snum, PicExt, how.charset);
}

}  // namespace morvane
