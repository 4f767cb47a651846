// Build-time helper: writes the window icon as the hicolor PNGs of the desktop entry, each size a whole
// multiple of the 32 x 32 art, pixel for pixel (the art is pixel art; smoothing would only blur it).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/adapters.h"
#include "platform/picture/picture.h"
#include "platform/surface/surface.h"
#include "shell/assets.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvane-make-icons OUTPUT_PREFIX SIZE...\n");
        return 2;
    }
    const platform::Surface art = morvane::windowIcon();
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < art.width() || size % art.width() != 0) {
            std::fprintf(stderr, "morvane-make-icons: %s is not a multiple of %d\n", argv[i], art.width());
            return 2;
        }
        const int factor = size / art.width();
        platform::Surface icon(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) icon.set(x, y, art.row(y / factor)[x / factor]);
        const std::string path = std::string(argv[1]) + std::to_string(size) + ".png";
        if (!platform::writePng(icon, path)) {
            std::fprintf(stderr, "morvane-make-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
