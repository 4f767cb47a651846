// PO files through libgettextpo, gettext's own parser: the same syntax msgfmt and the editors accept, errors
// named by line, fuzzy flags and obsolete entries told apart. The library (and libunistring, which it
// brings) is opened when the first PO file is read: most launches read none, and mapping them would come
// before the first frame.

#include <dlfcn.h>
#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <string>

#include "backends/library_symbol.h"
#include "backends/adapters.h"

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
std::string gReadName;     // the name the library reads the text by, told as gPath
size_t gUntold = 0;        // problems past kShownPoProblems, counted only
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
    std::string out = filename && filename != gReadName ? filename : *gPath;
    if (line != size_t(-1) && line != 0) out += ":" + std::to_string(line);
    return out;
}

// Mended: a file of 60 000 syntax errors printed 59 999 lines before the game started; past the first few
// they are only counted.
bool told() {
    if (gProblems->size() < kShownPoProblems) return true;
    ++gUntold;
    return false;
}

void onError(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text) {
    if (told()) {
        const char* kind = severity == PO_SEVERITY_WARNING ? "warning" : "error";
        gProblems->push_back(where(filename, line) + ": " + kind + ": " + oneLine(text));
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(gFatal, 1);
}

void onError2(int severity, po_message_t, const char* filename1, size_t line1, size_t, int, const char* text1,
              po_message_t, const char* filename2, size_t line2, size_t, int, const char* text2) {
    if (told()) {
        const char* kind = severity == PO_SEVERITY_WARNING ? "warning" : "error";
        gProblems->push_back(where(filename1, line1) + ": " + kind + ": " + oneLine(text1) + " (" +
                             where(filename2, line2) + ": " + oneLine(text2) + ")");
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(gFatal, 1);
}

// What the library parses: the text with its comment lines emptied, line breaks kept so that problems are
// told at the file's own lines. The flag lines ("#,", which say fuzzy) stay. The player needs no comment,
// and the library keeps each one: a few megabytes of source references ("#: a1 a2 ...") took it minutes
// (it looks each up among the message's others), millions of "#." lines fifteen times the file's size.
// Mended: a hostile PO file's comments hung the start or took hundreds of megabytes.
std::string withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \t\r");
        const bool comment = first != std::string_view::npos && line[first] == '#' &&
                             (first + 1 >= line.size() || line[first + 1] != ',');
        if (!comment) out += line;
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

po_file_t readGuarded(const PoApi& po, const char* path, po_xerror_handler* handler) {
    if (setjmp(gFatal) != 0) return nullptr;
    return po.file_read(path, handler);
}

}  // namespace

std::optional<TranslationFile> readPoFile(const std::string& path, std::string_view text,
                                          std::vector<std::string>& problems) {
    std::lock_guard lock(gReadMutex);
    std::string missing;
    const PoApi* api = poApi(missing);
    if (!api) {
        problems.push_back(path + ": cannot be read: " + missing);
        return std::nullopt;
    }
    const PoApi& po = *api;
    // The library reads only files by name: it reads the text from a file in memory.
    const int fd = memfd_create("po", MFD_CLOEXEC);
    const std::string parsed = withoutComments(text);
    bool written = fd >= 0;
    for (size_t at = 0; written && at < parsed.size();) {
        const ssize_t n = ::write(fd, parsed.data() + at, parsed.size() - at);
        written = n > 0;
        at += written ? size_t(n) : 0;
    }
    if (!written) {
        if (fd >= 0) ::close(fd);
        problems.push_back(path + ": cannot be read (no memory file for it)");
        return std::nullopt;
    }
    const size_t toldBefore = problems.size();
    gProblems = &problems;
    gPath = &path;
    gReadName = "/proc/self/fd/" + std::to_string(fd);
    gUntold = 0;
    po_xerror_handler handler{onError, onError2};
    po_file_t file = readGuarded(po, gReadName.c_str(), &handler);
    ::close(fd);
    gProblems = nullptr;
    gPath = nullptr;
    if (gUntold > 0)
        problems.push_back(path + ": " + std::to_string(gUntold) + " more problems not told (the first " +
                           std::to_string(problems.size() - toldBefore) + " are above)");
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
