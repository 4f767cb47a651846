// po-extract and po-check: the gettext template of every text a game shows, and the check of a translation
// against the game.

#include "app/adapter_set.h"
#include "tools/scn_translation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

bool loadGameTable(const std::string& dirArg, LoadedTable& t) {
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
    auto escape = [](std::string_view part) {
        std::string out;
        for (unsigned char c : part) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char octal[8];
                    std::snprintf(octal, sizeof octal, "\\%03o", c);
                    out += octal;
                } else {
                    out += char(c);
                }
            }
        }
        return "\"" + out + "\"";
    };
    const size_t newline = text.find('\n');
    if (newline == std::string::npos || newline + 1 == text.size()) return escape(text);
    std::string out = "\"\"";
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size() - 1) + 1;
        out += "\n" + escape(std::string_view(text).substr(from, end - from));
        from = end;
    }
    return out;
}

// A comment line for each line of text.
std::string poComment(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out += "#. " + line + "\n";
    return out;
}

// The lines of the text window that a record's text fills, typed by the game's own typewriter under the
// translation and its language; the window holds `fits` of them.
struct WindowFill {
    int lines = 0;
    int fits = 0;
};

class TextWindowProbe {
public:
    TextWindowProbe(const LoadedTable& t, std::shared_ptr<const extras::Translation> translation)
        : form_(host_, morvane::GamePaths{}) {
        host_.setTextLanguage(translation->language());
        form_.extras().setTranslation(std::move(translation));
        form_.placeControls();
        for (int i = SceneTableArray::kFirst; i <= SceneTableArray::kLast; ++i) form_.SceneTable(i) = (*t.table)(i);
        platform::PictureBox& window = form_.Picture1;
        window.CurrentX = window.CurrentY = 0;
        window.EndLine();
        lineHeight_ = std::max(1, int(window.CurrentY));
        window.CurrentY = 0;
    }

    WindowFill fill(int16_t record) {
        platform::PictureBox& window = form_.Picture1;
        window.Cls();
        window.CurrentX = window.CurrentY = 0;
        form_.Snum = int16_t(record + 1);
        form_.CharPos = 1;
        form_.TypingPos = 0;
        double lowest = 0;
        // One character a tick; the typewriter ends itself past the text's end.
        for (size_t n = 0; form_.CharPos >= 1 && n <= form_.recordText(record).size() + 1; ++n) {
            form_.Timer1_Timer();
            if (form_.CharPos >= 1) lowest = std::max(lowest, window.CurrentY);
        }
        return {int(lowest) / lineHeight_ + 1, window.ScaleHeight() / lineHeight_};
    }

    // Whether the record's choices, fitted to their translated captions as the window fits them, reach below
    // the text window. Captions laid out as the original's keep their fixed lines.
    bool choicesOverflow(int16_t record) {
        if (platform::laidOutAsOriginal(host_.textLanguage())) return false;
        const SceneRecord& r = form_.SceneTable(record);
        const std::u16string* choices[] = {&r.Select1, &r.Select2, &r.Select3};
        platform::Label* labels[] = {&form_.Label2, &form_.Label3, &form_.Label4};
        form_.placeControls();
        for (int k = 0; k < 3; ++k)
            labels[k]->setCaption(morvane::translated(form_.extras().translation(), morvane::choiceContext(form_.SceneTable, record, k + 1),
                                                      morvane::splitAtBar(*choices[k]).caption));
        morvane::fitChoicesToText(form_);
        int bottom = 0;
        for (const platform::Label* label : labels)
            if (!label->caption().empty()) bottom = std::max(bottom, label->top() + label->height());
        return bottom > form_.Picture1.clientHeight();
    }

private:
    platform::HeadlessHost host_{false, {}, morvane::toolkitServices()};
    morvane::frmTextLoad form_;
    int lineHeight_ = 1;
};

}  // namespace

std::vector<ShownMessage> shownMessages(const LoadedTable& t) {
    std::vector<ShownMessage> out;
    const SceneTableArray& table = *t.table;
    const int last = std::min<int>(t.SceneMax, SceneTableArray::kLast);
    std::string before;  // the text shown last, in the table's order
    for (int i = 0; i <= last; ++i) {
        const SceneRecord& r = table(i);
        const int16_t n = int16_t(i);
        // A jump is made before the record's choices or text would show: the target's show instead.
        if (r.GotoOn == -1) continue;
        const morvane::RecordPlay play = morvane::playOf(r);
        if (play.choices) {
            const std::u16string* choices[] = {&r.Select1, &r.Select2, &r.Select3};
            for (int k = 0; k < 3; ++k) {
                if (choices[k]->empty()) continue;
                const std::u16string caption = morvane::splitAtBar(*choices[k]).caption;
                if (caption.empty()) continue;
                out.push_back({morvane::choiceContext(table, n, k + 1), u8(caption), before, n, true});
            }
        } else if (play.text && !r.Text.empty()) {
            out.push_back({morvane::recordContext(table, n), u8(r.Text), before, n, false});
            before = u8(r.Text);
        }
    }
    for (const morvane::FixedText& fixed : morvane::fixedTexts())
        out.push_back({fixed.context, u8(fixed.text), "", -1, false});
    return out;
}

std::string potText(const std::vector<ShownMessage>& messages, const std::string& gameName) {
    std::string out =
        "# The text " + gameName + " shows, to translate (morvane-scn po-extract).\n"
        "# Each record's text and choices have the context \"record N · LABEL\" (\"· choice K\" for a choice),\n"
        "# N the record and LABEL the passage it is in; the comment above an entry is the text shown before it.\n"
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
        out += "msgctxt " + poString(m.context) + "\n";
        out += "msgid " + poString(m.msgid) + "\n";
        out += "msgstr \"\"\n";
    }
    return out;
}

int poExtractCommand(const std::string& gameDir, const std::string& output) {
    LoadedTable t;
    if (!loadGameTable(gameDir, t)) return 1;
    std::string name = gameDir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const std::string pot = potText(shownMessages(t), name);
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

int poCheckCommand(const std::string& gameDir, const std::string& poFile) {
    LoadedTable t;
    if (!loadGameTable(gameDir, t)) return 1;
    std::vector<std::string> problems;
    auto loaded = extras::loadTranslation(poFile, problems);
    bool failed = false;
    for (const std::string& p : problems) {
        std::fprintf(stderr, "%s\n", p.c_str());
        failed = failed || p.find(": error: ") != std::string::npos;
    }
    if (!loaded) return 1;
    auto translation = std::make_shared<const extras::Translation>(std::move(*loaded));

    const std::vector<ShownMessage> messages = shownMessages(t);
    std::set<std::pair<std::string, std::string>> inGame;
    std::map<std::string, std::vector<const ShownMessage*>> byId;
    for (const ShownMessage& m : messages) {
        inGame.insert({m.context, m.msgid});
        byId[m.msgid].push_back(&m);
    }
    auto entryName = [](const std::string& context, const std::string& msgid) {
        std::string id = msgid.size() > 60 ? msgid.substr(0, 57) + "..." : msgid;
        std::replace(id.begin(), id.end(), '\n', ' ');
        return (context.empty() ? std::string() : "[" + context + "] ") + "\"" + id + "\"";
    };
    auto say = [&](const char* kind, const std::string& what) {
        std::fprintf(stderr, "%s: %s: %s\n", poFile.c_str(), kind, what.c_str());
    };

    int unknown = 0, untranslated = 0, fuzzy = 0, overflowing = 0;
    std::map<std::pair<std::string, std::string>, const extras::TranslationEntry*> entries;
    for (const extras::TranslationEntry& e : translation->entries()) {
        entries[{e.context, e.msgid}] = &e;
        if (inGame.count({e.context, e.msgid})) continue;
        ++unknown;
        auto same = byId.find(e.msgid);
        if (same == byId.end())
            say("warning", entryName(e.context, e.msgid) + " is not a text of the game; it is ignored");
        else
            say("warning", entryName(e.context, e.msgid) + ": the game has no such context; the text is found at " +
                               same->second.front()->context + " (the translation stands in where no entry of " +
                               "that context is)");
    }

    TextWindowProbe probe(t, translation);
    std::set<int> choiceRecordsSeen;
    for (const ShownMessage& m : messages) {
        auto found = entries.find({m.context, m.msgid});
        const extras::TranslationEntry* e = found == entries.end() ? nullptr : found->second;
        if (e && e->fuzzy) {
            ++fuzzy;
            say("note", entryName(m.context, m.msgid) + " is fuzzy: the original is shown");
        } else if (!translation->find(m.context, m.msgid)) {
            ++untranslated;
            say("note", entryName(m.context, m.msgid) + " is not translated: the original is shown");
        }
        if (m.isChoice && translation->find(m.context, m.msgid) && choiceRecordsSeen.insert(m.record).second &&
            probe.choicesOverflow(int16_t(m.record))) {
            ++overflowing;
            const std::string record = m.context.substr(0, m.context.rfind(" · choice "));
            say("warning", "[" + record + "]: the translated choices take more lines than the text window shows; " +
                               "the last are cut at the window's bottom");
        }
        if (m.record >= 0 && !m.isChoice && translation->find(m.context, m.msgid)) {
            const WindowFill fill = probe.fill(int16_t(m.record));
            if (fill.lines > fill.fits) {
                ++overflowing;
                say("warning", entryName(m.context, m.msgid) + ": the translation fills " +
                                   std::to_string(fill.lines) + " lines of the text window, which shows " +
                                   std::to_string(fill.fits) + "; the rest is cut at the window's bottom");
            }
        }
    }
    std::printf("%s: %zu texts in the game, %d translated, %d untranslated, %d fuzzy, %d not in the game, "
                "%d overflowing the text window\n",
                poFile.c_str(), messages.size(), int(messages.size()) - untranslated - fuzzy, untranslated, fuzzy,
                unknown, overflowing);
    return failed ? 1 : 0;
}

}  // namespace scn
