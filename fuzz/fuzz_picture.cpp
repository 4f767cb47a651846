// Arbitrary bytes as a picture file: decoding either fails with a reason or yields a well-formed surface.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backends/adapters.h"
#include "platform/picture/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    platform::Picture picture = platform::decodePicture(platform::codecs::libraryDecoders(), data, size, &why);
    if (picture) {
        if (picture->empty() ||
            picture->pixels().size() != size_t(picture->width()) * size_t(picture->height()))
            std::abort();
        for (platform::Pixel p : picture->pixels())
            if (p >> 24) std::abort();  // the top byte stays clear for the raster operations
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
