#pragma once
// The fuzz input as a file in memory, for readers that take a file's name: "/proc/self/fd/N" names it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

struct MemoryFile {
    MemoryFile(const uint8_t* data, size_t size) : fd(memfd_create("fuzz", MFD_CLOEXEC)) {
        if (fd < 0) std::abort();
        for (size_t at = 0; at < size;) {
            const ssize_t n = ::write(fd, data + at, size - at);
            if (n <= 0) std::abort();
            at += size_t(n);
        }
    }
    ~MemoryFile() { ::close(fd); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
    int fd;
};
