// Seeds of the settings file target: every setting, and lines it skips.
#include "seeds.h"

namespace seeds {

void writeSettingsFileSeeds(Folder& out) {
    out.add("all.conf", std::string_view("# every setting\nscale = 2\nfullscreen = yes\nsoundfont = a.sf2\nmute = no\n"
                                         "music-volume = 50\nsound-volume = 100\ntext-hook = stdout\n"
                                         "translation = en\ntimer-clock = exact\n"));
    out.add("bad.conf", std::string_view("[section]\nscale = 99999999999\nvolume = 3\nmute\n= x\n"));
}

}  // namespace seeds
