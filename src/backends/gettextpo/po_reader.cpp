// PO files through libgettextpo, gettext's own parser: the same syntax msgfmt and the editors accept, errors
// named by line, fuzzy flags and obsolete entries told apart.

#include <gettext-po.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/translation.h"

namespace platform {

namespace {

// The library's error handlers are plain functions without a user pointer; one read at a time collects
// into this.
std::mutex gReadMutex;
std::vector<std::string>* gProblems = nullptr;
const std::string* gPath = nullptr;
// The library wants a fatal error's handler not to return; it jumps back out of the read instead (the
// library's own frames are C, and the handler's strings are gone before the jump).
std::jmp_buf gFatal;

// One diagnostic a line: the library's own line breaks become blanks.
std::string oneLine(const char* text) {
    std::string out = text ? text : "?";
    for (char& c : out)
        if (c == '\n') c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string where(const char* filename, size_t line) {
    std::string out = filename ? filename : *gPath;
    if (line != size_t(-1) && line != 0) out += ":" + std::to_string(line);
    return out;
}

void onError(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text) {
    {
        const char* kind = severity == PO_SEVERITY_WARNING ? "warning" : "error";
        gProblems->push_back(where(filename, line) + ": " + kind + ": " + oneLine(text));
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(gFatal, 1);
}

void onError2(int severity, po_message_t, const char* filename1, size_t line1, size_t, int, const char* text1,
              po_message_t, const char* filename2, size_t line2, size_t, int, const char* text2) {
    {
        const char* kind = severity == PO_SEVERITY_WARNING ? "warning" : "error";
        gProblems->push_back(where(filename1, line1) + ": " + kind + ": " + oneLine(text1) + " (" +
                             where(filename2, line2) + ": " + oneLine(text2) + ")");
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(gFatal, 1);
}

po_file_t readGuarded(const char* path, po_xerror_handler* handler) {
    if (setjmp(gFatal) != 0) return nullptr;
    return po_file_read(path, handler);
}

}  // namespace

std::optional<TranslationFile> readPoFile(const std::string& path, std::vector<std::string>& problems) {
    std::lock_guard lock(gReadMutex);
    if (FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        problems.push_back(path + ": cannot be read");
        return std::nullopt;
    }
    gProblems = &problems;
    gPath = &path;
    po_xerror_handler handler{onError, onError2};
    po_file_t file = readGuarded(path.c_str(), &handler);
    gProblems = nullptr;
    gPath = nullptr;
    if (!file) {
        problems.push_back(path + ": cannot be read as a PO file");
        return std::nullopt;
    }
    TranslationFile out;
    if (const char* header = po_file_domain_header(file, nullptr)) out.header = header;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (po_message_t message = po_next_message(it)) {
        if (po_message_is_obsolete(message)) continue;
        const char* context = po_message_msgctxt(message);
        const char* msgid = po_message_msgid(message);
        if (!context && msgid && !*msgid) continue;  // the header
        TranslationEntry entry;
        entry.context = context ? context : "";
        entry.msgid = msgid ? msgid : "";
        // A plural entry shows its first form: the game's texts have no counts.
        const char* msgstr = po_message_msgid_plural(message) ? po_message_msgstr_plural(message, 0)
                                                              : po_message_msgstr(message);
        entry.msgstr = msgstr ? msgstr : "";
        entry.fuzzy = po_message_is_fuzzy(message) != 0;
        out.entries.push_back(std::move(entry));
    }
    po_message_iterator_free(it);
    po_file_free(file);
    return out;
}

}  // namespace platform
