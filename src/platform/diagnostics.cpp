/*
 * Builds each message as one string, program name first, and hands it to stderr in a single write;
 * the printf variant formats its text, then takes the same path.
 */
#include "platform/diagnostics.h"

#include <cstdio>
#include <vector>

namespace platform {

namespace {

std::string& name() {
    static std::string n = "morvane";
    return n;
}

}  // namespace

void setDiagnosticName(std::string n) { name() = std::move(n); }
const std::string& diagnosticName() { return name(); }

void diagnostic(std::string_view line) {
    std::string whole = name();
    whole += ": ";
    whole += line;
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

void diagnosticf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up args, so the second pass needs this copy; for "ab" n is 2 and the buffer
    // 3, with the terminator left out of the printed view.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(n > 0 ? size_t(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    diagnostic(std::string_view(text.data(), n > 0 ? size_t(n) : 0));
}

bool OncePerKey::first(const std::string& key) {
    std::lock_guard lock(mutex_);
    return seen_.insert(key).second;
}

}  // namespace platform
