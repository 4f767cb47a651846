#pragma once
// The text script: one command per line, KEY: value; a "*" line closes a block and labels it.
//
// Choices made here: lines are decoded from CP932 (a bad byte reads as U+FFFD, so any bytes, the
// compiled file included, parse without harm), or from UTF-8 where scriptReadingOf says so; lines end at CR LF, a lone LF or a lone CR; trimming
// removes the ASCII space, the tab and the ideographic space U+3000; upper-casing turns a-z and the
// full-width ａ-ｚ into capitals, as the original's upper-casing did on the Japanese system it was made
// for, so a key or label typed in full-width letters still matches.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "scenario/scene_record.h"
#include "scenario/script_text.h"

namespace morvane {

namespace TextLoad {
// Returns the text before the first occurrence of sep and leaves in text everything after it. Exactly
// one character is dropped at that position (a longer sep leaves its tail at the front of text). No
// occurrence: returns the whole text and leaves text empty.
std::u16string CutToken(std::u16string& text, std::u16string sep);
}  // namespace TextLoad

// The blanks and letters as the parser and the flag command treat them.
bool isScriptBlank(char16_t c);
std::u16string trimBlanks(std::u16string_view text);
std::u16string upperCase(std::u16string_view text);

// The value of a CG or GRP line as stored: kept when its last four characters are PicExt (without regard
// to case), else upper-cased with PicExt appended. The empty value gives PicExt alone.
std::u16string pictureName(std::u16string v, const std::u16string& PicExt);

// How a keyword's value is stored: trimmed with its case kept, trimmed and upper-cased, or by pictureName.
enum class StoredAs { Kept, Upper, Picture };

// A keyword and the record members its line sets, as indexes into sceneRecordMembers(), -1 for none.
struct ScriptKeyword {
    std::u16string_view key;
    int on;           // the switch it sets to -1
    int value;        // the member that takes the value
    StoredAs stored;  // how (unused without a value member)
};

// Every keyword, in the order the decompiler writes a block: "*", which closes it, last; keywords that
// share a switch stand together.
std::span<const ScriptKeyword> scriptKeywords();

// The value of a keyword's line as the parser stores it.
std::u16string storedValue(StoredAs stored, std::u16string_view value, const std::u16string& PicExt);

// Where each record's values came from, for messages that point at FILE:LINE. Line numbers are 1-based;
// 0 means no line set it.
struct RecordSource {
    int firstLine = 0;                  // first line with a keyword in the block
    std::array<int, 26> memberLines{};  // per member, in file order; Label's is its "*" line
};

struct ParseReport {
    int lines = 0;                     // lines read
    bool overflow = false;             // the script goes on past record 1000
    int overflowLine = 0;              // first line with a keyword that had no record left
    int invalidTextLine = 0;           // first line with bytes that are not CP932 (0: none)
    std::vector<RecordSource> records; // indexed by record 0 ... SceneMax
    // Lines whose key no keyword has (the parser skips them, as it skips comments): the line, its key as
    // matched (trimmed, upper-cased) and whether a ":" followed it. The tools tell typos from comments.
    struct UnknownKey {
        int line;
        std::u16string key;
        bool colon;
    };
    std::vector<UnknownKey> unknownKeys;
    // Lines that give a keyword's value again in the same block: the later value replaces the earlier one.
    struct RepeatedKey {
        int line;
        int earlier;  // the line whose value it replaces
        std::u16string key;
    };
    std::vector<RepeatedKey> repeatedKeys;

    // One line for standard error, or empty when there is nothing worth saying.
    std::string describe(const std::string& fileName) const;
};

// Reads the script into table over what it holds (records are never cleared); leaves SceneMax at the
// index of the record after the last "*" line and Snum at 1. Reading stops when the "*" line that closes
// record 1000 has been read: SceneMax is then 1000 and the report says whether any command was left out.
ParseReport parseScript(platform::LineSource& source, SceneTableArray& table, int16_t& SceneMax, int16_t& Snum,
                        const std::u16string& PicExt, ScriptCharset charset = ScriptCharset::Cp932);

// The same for a script's bytes, read as scriptReadingOf says; reading, when given, is told how.
ParseReport parseScriptBytes(std::string_view bytes, SceneTableArray& table, int16_t& SceneMax, int16_t& Snum,
                             const std::u16string& PicExt, ScriptReading* reading = nullptr);

}  // namespace morvane
