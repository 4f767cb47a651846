#pragma once
// The tests' own set of adapters (the program's is built in src/app): the installed fonts, a picture cache of
// each host's own over the libraries' decoders, the PNG writer and the program's audio services.
// The CP932 codec is installed for the whole test program (test_adapters.cpp).

#include <memory>

#include "app/adapter_set.h"
#include "backends/adapters.h"
#include "platform/window/services.h"

namespace testing_support {

// The program's audio services: the tests hear what the player would.
inline platform::AudioServices audioAdapters() { return morvane::audioServices(); }

inline platform::ToolkitServices adapters() {
    platform::ToolkitServices services;
    services.fonts = &platform::systemFonts();
    services.pictures = std::make_shared<platform::PictureCache>(platform::codecs::libraryDecoders());
    services.audio = audioAdapters();
    services.writePng = platform::writePng;
    return services;
}

// The decoders the program hands its pictures, and one file loaded through a cache of its own.
inline const platform::PictureDecoders kLibraryDecoders = platform::codecs::libraryDecoders();
inline platform::Picture loadPictureFile(const std::string& utf8Name, std::string* error = nullptr) {
    platform::PictureCache cache(kLibraryDecoders);
    return cache.load(utf8Name, error);
}

}  // namespace testing_support
