/*
 * Looks programs up on PATH and starts them detached with a filtered environment. Names that
 * setOwnVariable records in one shared list are left out by childEnvironment, whose result
 * startDetached passes to execvpe.
 */
#include "platform/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

bool programOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        // The last directory has no colon after it: for "/bin", end becomes 4 and start 5, which
        // ends the loop.
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

namespace {
// The names setOwnVariable set: written before any thread starts, read after.
std::vector<std::string>& ownVariables() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

void setOwnVariable(const char* name, const char* value) {
    // A variable the user set is not recorded either, so started programs still inherit it.
    if (std::getenv(name)) return;
    if (setenv(name, value, 1) == 0) ownVariables().push_back(name);
}

std::vector<char*> childEnvironment() {
    std::vector<char*> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        bool own = false;
        // The '=' must follow the name directly, so that recording FOO does not also drop
        // FOOBAR=1.
        for (const std::string& name : ownVariables())
            own = own || (std::strncmp(*entry, name.c_str(), name.size()) == 0 && (*entry)[name.size()] == '=');
        if (!own) kept.push_back(*entry);
    }
    kept.push_back(nullptr);
    return kept;
}

void startDetached(const char* program, const std::string& argument) {
    // Made before the fork: the child only execs.
    std::vector<char*> environment = childEnvironment();
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = fork();
    if (child == 0) {
        // The first child exits at once, so the waitpid below is short and reaps it, while the
        // grandchild runs on.
        if (fork() == 0) {
            execvpe(program, arguments, environment.data());
            // Reached only when execvpe fails; _exit keeps the copied process from running the
            // parent's atexit handlers or flushing its stdio buffers again.
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

void endProcessNow(int code) { _exit(code); }

}  // namespace platform
