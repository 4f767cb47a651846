// morvane-demo-gen FOLDER: writes the demo game's pictures, music and sound effects into FOLDER.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "music.h"
#include "platform/diagnostics.h"
#include "pictures.h"
#include "sound.h"

namespace {

// A failed open already puts the stream in a failed state and makes the write do nothing, so the
// single test after the write catches both cases. An existing file is replaced.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) platform::diagnostic("cannot write " + path);
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvane-demo-gen FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        bool ok = true;
        for (const demo::Piece& piece : demo::composeAll()) {
            // The non-short-circuiting &= lets a failed file lower the exit status to 1 while the
            // remaining files are still attempted. An exception, by contrast, ends the run at
            // once.
            ok &= writeFile(folder + "/" + piece.file, piece.bytes);
            std::printf("%s  %.0f s\n", piece.file.c_str(), piece.seconds);
        }
        ok &= writeFile(folder + "/spon.wav", demo::synthSpon());
        ok &= writeFile(folder + "/ga-n.wav", demo::synthGaan());
        int pictures = demo::writeAllPictures(folder);
        // A negative count stands for failure here; zero pictures still passes.
        ok &= pictures >= 0;
        std::printf("%d pictures\n", pictures);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        platform::diagnostic(std::string("demo generator: ") + e.what());
        return 1;
    }
}
