#pragma once
// Tells when a file of a folder has been written: inotify on the folder, read by a thread of its own that
// sleeps until the kernel has news, so nothing is polled. Editors save in place or write a new file and
// rename it over the old one; both are seen.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class FileWatch {
public:
    // changed runs on the watch's thread each time a file named name (any case of ASCII letters) in folder
    // has been written and closed, or moved there. ok() is false (and error() says why) when the
    // folder cannot be watched.
    FileWatch(const std::string& folder, const std::string& name, std::function<void()> changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool ok() const;
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
