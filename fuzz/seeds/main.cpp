// morvane-fuzz-seeds FOLDER: writes FOLDER/<target>/ for every fuzz target, a few small valid inputs
// each, so that even a ten-second run starts inside the formats instead of at their first byte.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "seeds.h"

namespace seeds {

Folder::Folder(const std::filesystem::path& root, const std::string& target) : path_(root / target) {
    std::filesystem::create_directories(path_);
}

void Folder::add(const std::string& name, const Bytes& bytes) {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) fail("cannot write " + (path_ / name).string());
    ++count_;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "morvane-fuzz-seeds: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace seeds

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvane-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    try {
        // Written afresh: a seed that the generator no longer makes must not linger.
        std::filesystem::remove_all(root);
        struct Target {
            const char* name;
            void (*write)(seeds::Folder&);
        };
        const Target targets[] = {
            {"fuzz_picture", seeds::writePictureSeeds},
            {"fuzz_media_files", seeds::writeMediaFileSeeds},
            {"fuzz_soundfont", seeds::writeSoundfontSeeds},
            {"fuzz_media_commands", seeds::writeMediaCommandSeeds},
            {"fuzz_scenario_file", seeds::writeScenarioFileSeeds},
            {"fuzz_script", seeds::writeScriptSeeds},
            {"fuzz_flag_file", seeds::writeFlagFileSeeds},
            {"fuzz_flag_command", seeds::writeFlagCommandSeeds},
            {"fuzz_translation_mo", seeds::writeTranslationMoSeeds},
            {"fuzz_translation_po", seeds::writeTranslationPoSeeds},
            {"fuzz_settings_file", seeds::writeSettingsFileSeeds},
        };
        for (const Target& t : targets) {
            seeds::Folder folder(root, t.name);
            t.write(folder);
            std::printf("%s: %d seeds\n", t.name, folder.count());
        }
        return 0;
    } catch (const std::exception& e) {
        seeds::fail(e.what());
    }
}
