#pragma once
// A forked child for tests whose fault changes the whole process (a file-size limit, another user, a
// signal) or may hang it: the body runs in the child, its standard error comes back through a pipe.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace testing_support {

struct ChildResult {
    int code = -1;  // exit code, or 128 + signal
    std::string stderrText;
};

// Runs body in a child; body returns the exit code. With alarmSeconds, an alarm ends a child that hangs
// (its code is then 128 + SIGALRM).
inline ChildResult inChild(const std::function<int()>& body, unsigned alarmSeconds = 0) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        if (alarmSeconds) alarm(alarmSeconds);
        int code = 99;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: exception: %s\n", e.what());
        }
        std::fflush(stderr);
        _exit(code);
    }
    close(fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.stderrText.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testing_support

// A check inside a child: says what failed on standard error and ends the body with code 1.
#define CHILD_CHECK(condition)                                                                 \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "child: check failed at line %d: %s\n", __LINE__, #condition); \
            return 1;                                                                          \
        }                                                                                      \
    } while (0)
