/*
 * Runs a callback when one named file in a folder has been saved. The constructor sets up an
 * inotify watch and a stop pipe, then starts a thread that sleeps in poll on both and calls back
 * when an event carries the name. The destructor writes to the pipe and joins the thread before it
 * closes the descriptors, since the thread reaches them through a reference to Impl.
 */
#include "platform/files/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace platform {

namespace {

bool sameName(const char* a, const std::string& b) {
    if (std::strlen(a) != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

struct FileWatch::Impl {
    int inotify = -1;
    int stop[2] = {-1, -1};  // a byte on stop[1] ends the thread
    std::string error;
    std::thread thread;
};

FileWatch::FileWatch(const std::string& folder, const std::string& name, std::function<void()> changed)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (d.inotify < 0 || pipe2(d.stop, O_CLOEXEC) != 0) {
        d.error = std::string("cannot watch files: ") + std::strerror(errno);
        return;
    }
    if (inotify_add_watch(d.inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        d.error = "cannot watch " + folder + ": " + std::strerror(errno);
        return;
    }
    // The callback runs on this thread, so it must not destroy the watch: the destructor would
    // join the thread it runs on.
    d.thread = std::thread([&d, name, changed = std::move(changed)] {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{d.inotify, POLLIN, 0}, {d.stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            const ssize_t n = read(d.inotify, buffer, sizeof buffer);
            if (n <= 0) continue;
            bool hit = false;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len && sameName(e->name, name)) hit = true;
                // Records vary in length: the name follows the fixed part, and len counts its
                // padding too.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
            // Several matching events in one read make one call.
            if (hit) changed();
        }
    });
}

FileWatch::~FileWatch() {
    Impl& d = *impl_;
    if (d.thread.joinable()) {
        const char byte = 0;
        (void)!write(d.stop[1], &byte, 1);
        d.thread.join();
    }
    // A constructor that gave up early leaves some of these at -1.
    for (int fd : {d.inotify, d.stop[0], d.stop[1]})
        if (fd >= 0) close(fd);
}

bool FileWatch::ok() const { return impl_->error.empty(); }
const std::string& FileWatch::error() const { return impl_->error; }

}  // namespace platform
