// The speech command: a program of the user's, started once with no shell between, reading our lines on its
// standard input.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/process.h"
#include "platform/files/files.h"
#include "platform/speech/speech_engine.h"


namespace platform {

// Splits a command into words by simple quoting rules and runs the result as a program that is fed
// lines through a pipe. commandWords() gives the argv that openSpeechCommand() takes, and
// SpeechCommand starts the program in its constructor. Each say() is one write that does not wait:
// a full pipe loses that line, any other error closes the pipe for good. After a failed start or a
// closed pipe, fd_ is -1 and lines are only counted.
std::optional<std::vector<std::string>> commandWords(std::string_view command, std::string* error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before looking at the character, so that an empty pair of quotes still makes a word:
        // say '' gives two words, the second empty.
        inWord = true;
        if (c == '\\') {
            if (++i == command.size()) return fail("a backslash at the end keeps no character");
            word += command[i];
        } else if (c == '\'') {
            const size_t end = command.find('\'', i + 1);
            if (end == std::string_view::npos) return fail("a ' is not closed");
            word.append(command.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == command.size()) return fail("a \" is not closed");
                if (command[i] == '"') break;
                // Within double quotes a backslash escapes only a quote or another backslash and
                // otherwise stays: "a\"b\n" gives a"b\n, its last backslash kept.
                if (command[i] == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                    ++i;
                word += command[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return fail("it names no program");
    return words;
}

namespace {

class SpeechCommand final : public SpeechEngine {
public:
    explicit SpeechCommand(std::vector<std::string> argv) : name_(argv.front()) {
        // A program that has ended must give a failed write, not end the game.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        // Close-on-exec keeps the write end out of the child; if it held one itself, it would not
        // see the end of its input when the game closes fd_. The dup2 copy on its standard input
        // is not marked and stays open.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            diagnostic("speech: no pipe for " + name_ + ": " + std::strerror(errno) + "; nothing is spoken");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        // What the program prints goes to the game's standard error and does not mix with its
        // standard output.
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> environment = platform::childEnvironment();
        // The error number is the return value, not errno, hence strerror(failed) below. The
        // pointers in args lead into argv, which lives to the end of the constructor.
        const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
        if (failed) {
            ::close(ends[1]);
            pid_ = -1;
            diagnostic("speech: cannot start " + name_ + ": " + std::strerror(failed) + "; nothing is spoken");
            return;
        }
        // Set only on success, and made non-blocking, so that a full pipe gives EAGAIN in say()
        // instead of halting the game.
        fd_ = ends[1];
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }

    ~SpeechCommand() override {
        // The program reads to the end of its input and finishes the last line in its own time.
        if (fd_ >= 0) ::close(fd_);
        // Collects the program if it has already ended, without waiting for one that is still
        // speaking.
        if (pid_ > 0) (void)::waitpid(pid_, nullptr, WNOHANG);
        if (dropped_ > 0) diagnostic("speech: " + std::to_string(dropped_) + " lines were dropped in all");
    }

    void say(const std::string& line, const std::string& language) override {
        (void)language;  // the program speaks in its own voice and language
        if (fd_ < 0) {
            ++dropped_;
            return;
        }
        const int error = writeLineWithoutWaiting(fd_, line + "\n");
        if (error == EAGAIN)
            drop(name_ + " does not read fast enough; lines that would wait are dropped");
        else if (error != 0)
            ended(error);
    }

    // A line handed to a program cannot be taken back: it speaks it to the end.
    void stop() override {}

private:
    void drop(const std::string& why) {
        ++dropped_;
        if (!dropSaid_) diagnostic("speech: " + why);
        dropSaid_ = true;
    }

    void ended(int error) {
        ::close(fd_);
        fd_ = -1;
        std::string how = std::strerror(error);
        int status = 0;
        // The pipe can break before the program has ended or can be collected; then the text of
        // the write error stands in for the exit status.
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            how = WIFEXITED(status) ? "it exited with status " + std::to_string(WEXITSTATUS(status))
                                    : "it was ended by signal " + std::to_string(WTERMSIG(status));
            // The number may be given to another process once it is collected, so the destructor
            // must not wait for it again.
            pid_ = -1;
        }
        // Allows one more message even if a slow reader was reported earlier, as the reason is now
        // a different one.
        dropSaid_ = false;
        drop(name_ + " no longer reads its input (" + how + "); lines are dropped");
    }

    std::string name_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int dropped_ = 0;
    bool dropSaid_ = false;
};

}  // namespace

std::unique_ptr<SpeechEngine> openSpeechCommand(std::vector<std::string> argv) {
    // The constructor takes argv.front(), which needs at least one word.
    if (argv.empty()) return nullptr;
    return std::make_unique<SpeechCommand>(std::move(argv));
}

}  // namespace platform
