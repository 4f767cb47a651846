// PO files through libgettextpo, gettext's own parser: the same syntax msgfmt and the editors accept, errors
// named by line, fuzzy flags and obsolete entries told apart. The library (and libunistring, which it
// brings) is opened when the first PO file is read: most launches read none, and mapping them would come
// before the first frame.

#include <dlfcn.h>
#include <gettext-po.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <string>

#include "backends/library_symbol.h"
#include "extras/translation.h"

namespace extras {

using platform::bindSymbol;

namespace {

// The functions of the library this reader calls; po_file_read is the header's name for po_file_read_v3.
struct PoApi {
    decltype(&::po_file_read) file_read;
    decltype(&::po_file_free) file_free;
    decltype(&::po_file_domain_header) file_domain_header;
    decltype(&::po_message_iterator) message_iterator;
    decltype(&::po_message_iterator_free) message_iterator_free;
    decltype(&::po_next_message) next_message;
    decltype(&::po_message_msgctxt) message_msgctxt;
    decltype(&::po_message_msgid) message_msgid;
    decltype(&::po_message_msgid_plural) message_msgid_plural;
    decltype(&::po_message_msgstr) message_msgstr;
    decltype(&::po_message_msgstr_plural) message_msgstr_plural;
    decltype(&::po_message_is_obsolete) message_is_obsolete;
    decltype(&::po_message_is_fuzzy) message_is_fuzzy;
};

struct LoadedPoApi {
    PoApi api{};
    std::string why;  // empty when the library is there
};

LoadedPoApi loadPoApi() {
    LoadedPoApi l;
    void* lib = dlopen("libgettextpo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        l.why = "libgettextpo.so.0, gettext's PO reader, is not installed (package libgettextpo0)";
        return l;
    }
    PoApi& a = l.api;
    const bool ok = bindSymbol(lib, "po_file_read_v3", a.file_read) && bindSymbol(lib, "po_file_free", a.file_free) &&
                    bindSymbol(lib, "po_file_domain_header", a.file_domain_header) &&
                    bindSymbol(lib, "po_message_iterator", a.message_iterator) &&
                    bindSymbol(lib, "po_message_iterator_free", a.message_iterator_free) &&
                    bindSymbol(lib, "po_next_message", a.next_message) &&
                    bindSymbol(lib, "po_message_msgctxt", a.message_msgctxt) &&
                    bindSymbol(lib, "po_message_msgid", a.message_msgid) &&
                    bindSymbol(lib, "po_message_msgid_plural", a.message_msgid_plural) &&
                    bindSymbol(lib, "po_message_msgstr", a.message_msgstr) &&
                    bindSymbol(lib, "po_message_msgstr_plural", a.message_msgstr_plural) &&
                    bindSymbol(lib, "po_message_is_obsolete", a.message_is_obsolete) &&
                    bindSymbol(lib, "po_message_is_fuzzy", a.message_is_fuzzy);
    if (!ok) l.why = "libgettextpo.so.0 lacks functions this program needs";
    return l;
}

// The library, opened on the first read (under the read lock); nullptr, with the reason, when it cannot be.
const PoApi* poApi(std::string& why) {
    static const LoadedPoApi loaded = loadPoApi();
    why = loaded.why;
    return loaded.why.empty() ? &loaded.api : nullptr;
}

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

po_file_t readGuarded(const PoApi& po, const char* path, po_xerror_handler* handler) {
    if (setjmp(gFatal) != 0) return nullptr;
    return po.file_read(path, handler);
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
    std::string missing;
    const PoApi* api = poApi(missing);
    if (!api) {
        problems.push_back(path + ": cannot be read: " + missing);
        return std::nullopt;
    }
    const PoApi& po = *api;
    gProblems = &problems;
    gPath = &path;
    po_xerror_handler handler{onError, onError2};
    po_file_t file = readGuarded(po, path.c_str(), &handler);
    gProblems = nullptr;
    gPath = nullptr;
    if (!file) {
        problems.push_back(path + ": cannot be read as a PO file");
        return std::nullopt;
    }
    TranslationFile out;
    if (const char* header = po.file_domain_header(file, nullptr)) out.header = header;
    po_message_iterator_t it = po.message_iterator(file, nullptr);
    while (po_message_t message = po.next_message(it)) {
        if (po.message_is_obsolete(message)) continue;
        const char* context = po.message_msgctxt(message);
        const char* msgid = po.message_msgid(message);
        if (!context && msgid && !*msgid) continue;  // the header
        TranslationEntry entry;
        entry.context = context ? context : "";
        entry.msgid = msgid ? msgid : "";
        // A plural entry shows its first form: the game's texts have no counts.
        const char* msgstr = po.message_msgid_plural(message) ? po.message_msgstr_plural(message, 0)
                                                              : po.message_msgstr(message);
        entry.msgstr = msgstr ? msgstr : "";
        entry.fuzzy = po.message_is_fuzzy(message) != 0;
        out.entries.push_back(std::move(entry));
    }
    po.message_iterator_free(it);
    po.file_free(file);
    return out;
}

}  // namespace extras
