#pragma once
// Diagnostics: one line each on standard error, prefixed with the program's name. The game itself still
// tells the player nothing; these lines are for whoever started it (and for the tests).

#include <cstdarg>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// "morvane" unless the program says otherwise (the scenario tools are "morvane-scn").
void setDiagnosticName(std::string name);
const std::string& diagnosticName();

// "NAME: line\n", written whole so that lines of two threads never interleave.
void diagnostic(std::string_view line);
// The same with printf formatting.
void diagnosticf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Says something once per key (a file name, say), however often it happens. Safe across threads.
class OncePerKey {
public:
    // True the first time a key is seen.
    bool first(const std::string& key);

private:
    std::mutex mutex_;
    std::set<std::string> seen_;
};

}  // namespace platform
