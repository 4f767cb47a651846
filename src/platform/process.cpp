#include "platform/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

bool programOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

void startDetached(const char* program, const std::string& argument) {
    pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execlp(program, program, argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

void endProcessNow(int code) { _exit(code); }

}  // namespace platform
