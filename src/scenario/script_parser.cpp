#include "scenario/script_parser.h"

#include <initializer_list>

#include "platform/text_codec.h"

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

std::u16string pictureName(std::u16string v, const std::u16string& PicExt) {
    std::u16string tail = v.size() > 4 ? v.substr(v.size() - 4) : v;
    if (upperCase(tail) == upperCase(PicExt)) return v;
    return upperCase(v) + PicExt;
}

namespace {

// Member positions in file order, for the source lines.
enum Member : int {
    mLabel = 0, mTextOn, mText, mGrp, mGotoLabel, mGotoOn, mGcls, mChrGclsOn, mCg, mSelect1, mSelect2, mSelect3,
    mSelectOn, mSelect1Label, mSelect2Label, mSelect3Label, mChr, mReserved, mChrOn, mMidi, mMidiOn, mWave, mWaveOn,
    mFlag, mFlagOn, mEndOn
};

using Apply = void (*)(SceneRecord&, const std::u16string& value, const std::u16string& PicExt);

struct Keyword {
    std::u16string_view key;
    Apply apply;
    std::initializer_list<int> members;
};

// In the order the keys are compared; the first that matches applies.
const Keyword kKeywords[] = {
    {u"*", [](SceneRecord& r, const std::u16string& v, const std::u16string&) { r.Label = trimBlanks(upperCase(v)); },
     {mLabel}},
    {u"TEXT",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.TextOn = -1;
         r.Text = trimBlanks(v);
     },
     {mTextOn, mText}},
    {u"CG", [](SceneRecord& r, const std::u16string& v, const std::u16string& e) { r.Cg = pictureName(trimBlanks(v), e); },
     {mCg}},
    {u"GRP",
     [](SceneRecord& r, const std::u16string& v, const std::u16string& e) { r.Grp = pictureName(trimBlanks(v), e); },
     {mGrp}},
    {u"FLAG",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.FlagOn = -1;
         r.Flag = trimBlanks(upperCase(v));
     },
     {mFlagOn, mFlag}},
    {u"GOTO",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.GotoOn = -1;
         r.GotoLabel = trimBlanks(upperCase(v));
     },
     {mGotoOn, mGotoLabel}},
    {u"GCLS", [](SceneRecord& r, const std::u16string& v, const std::u16string&) { r.Gcls = trimBlanks(v); }, {mGcls}},
    {u"CHRGCLS", [](SceneRecord& r, const std::u16string&, const std::u16string&) { r.ChrGclsOn = -1; }, {mChrGclsOn}},
    {u"SELECT1",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.Select1 = trimBlanks(upperCase(v));
         r.SelectOn = -1;
     },
     {mSelect1, mSelectOn}},
    {u"SELECT2",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.Select2 = trimBlanks(upperCase(v));
         r.SelectOn = -1;
     },
     {mSelect2, mSelectOn}},
    {u"SELECT3",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.Select3 = trimBlanks(upperCase(v));
         r.SelectOn = -1;
     },
     {mSelect3, mSelectOn}},
    {u"CHR",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.ChrOn = -1;
         r.Chr = trimBlanks(upperCase(v));
     },
     {mChrOn, mChr}},
    {u"MIDI",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.MidiOn = -1;
         r.Midi = trimBlanks(upperCase(v));
     },
     {mMidiOn, mMidi}},
    {u"WAVE",
     [](SceneRecord& r, const std::u16string& v, const std::u16string&) {
         r.WaveOn = -1;
         r.Wave = trimBlanks(v);
     },
     {mWaveOn, mWave}},
    {u"END", [](SceneRecord& r, const std::u16string&, const std::u16string&) { r.EndOn = -1; }, {mEndOn}},
};

const Keyword* findKeyword(const std::u16string& key) {
    for (const Keyword& k : kKeywords)
        if (k.key == key) return &k;
    return nullptr;
}

}  // namespace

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
                        const std::u16string& PicExt) {
    ParseReport report;
    Snum = 0;
    report.records.emplace_back();
    bool full = false;  // the "*" line closing record 1000 has been read
    while (std::optional<std::string> raw = source.next()) {
        int lineNo = ++report.lines;
        std::u16string line = trimBlanks(platform::fromCp932(*raw));
        std::u16string key = trimBlanks(upperCase(TextLoad::CutToken(line, u":")));
        const Keyword* keyword = findKeyword(key);
        if (!keyword) continue;
        if (full) {
            // Mended: the table ends at record 1000; the original went on writing past it.
            report.overflow = true;
            report.overflowLine = lineNo;
            break;
        }
        if (!report.invalidTextLine && platform::hasInvalidCp932(*raw)) report.invalidTextLine = lineNo;
        keyword->apply(table(Snum), line, PicExt);
        RecordSource& where = report.records[size_t(Snum)];
        if (!where.firstLine) where.firstLine = lineNo;
        for (int m : keyword->members) where.memberLines[size_t(m)] = lineNo;
        if (keyword->key == u"*") {
            if (Snum == SceneTableArray::kLast) {
                full = true;
                continue;
            }
            ++Snum;
            report.records.emplace_back();
        }
    }
    SceneMax = Snum;
    Snum = 1;
    return report;
}

}  // namespace morvane
