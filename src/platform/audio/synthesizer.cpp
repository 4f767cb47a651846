/*
 * Builds the ordered list of soundfont paths to try: a non-empty requested path first, then four
 * fixed system locations, none checked for existence here.
 */
#include "platform/audio/synthesizer.h"

namespace platform {

std::vector<std::string> soundfontSearchPath(const std::string& requested) {
    std::vector<std::string> paths;
    if (!requested.empty()) paths.push_back(requested);
    for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                          "/usr/share/soundfonts/default.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        paths.emplace_back(p);
    return paths;
}

}  // namespace platform
