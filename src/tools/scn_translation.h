#pragma once
// morvane-scn po-extract and po-check.

#include <string>
#include <vector>

#include "tools/scn_tools.h"

namespace scn {

// A text the game shows, as the template holds it.
struct ShownMessage {
    std::string context;
    std::string msgid;
    std::string before;  // the text shown before it in the table's order, for the translator's comment
    int record = -1;     // -1 for the fixed texts
    int choice = 0;      // 1 ... 3 for a choice's caption
    std::string former;  // the context catalogues made before gave it
    std::string reference;  // "3rd.scn:LINE" of its line in the script, when the folder has the script
    bool isChoice() const { return choice > 0; }
};

// Every text the game shows: the records' texts and choices in the table's order, then the fixed texts.
std::vector<ShownMessage> shownMessages(const LoadedTable& table);
// The gettext template of them.
std::string potText(const std::vector<ShownMessage>& messages, const std::string& gameName);

// Writes the template of the game in gameDir to output (standard output for "" or "-").
int poExtractCommand(const std::string& gameDir, const std::string& output);
// Lists the translation's syntax errors, entries that are not in the game, untranslated and fuzzy entries
// and translations (texts, or a record's choices) that overflow the text window, each entry's finding at its
// line of the file. 1 when the file has errors or cannot be used. With migrate, rewrites instead the contexts
// of record numbers that catalogues made before carry into today's.
int poCheckCommand(const std::string& gameDir, const std::string& poFile, bool migrate);

}  // namespace scn
