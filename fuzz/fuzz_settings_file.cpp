// Arbitrary bytes as the settings file: every line is taken, or said to be skipped, and the options that
// come out are within their ranges.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("morvane.conf", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (size_t at = 0; at < size;) {
        const ssize_t n = ::write(fd, data + at, size - at);
        if (n <= 0) std::abort();
        at += size_t(n);
    }
    morvane::Options options;
    morvane::applySettingsFile("/proc/self/fd/" + std::to_string(fd), options);
    ::close(fd);
    for (int volume : {options.musicVolume, options.soundVolume})
        if (volume < -1 || volume > 100) std::abort();
    if (options.scale < 0) std::abort();
    return 0;
}
