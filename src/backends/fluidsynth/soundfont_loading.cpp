#include "backends/fluidsynth/soundfont_loading.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "backends/fluidsynth/fluid_api.h"
#include "platform/files/files.h"

namespace platform {

namespace {

constexpr int kDrumBank = 128;

// Virtual files by the name FluidSynth is given; it opens them again whenever a preset's samples are
// first needed, from the thread that renders.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<const VirtualFile>>& registry() {
    static std::map<std::string, std::shared_ptr<const VirtualFile>> files;
    return files;
}
const char kVirtualPrefix[] = "morvane-soundfont-subset:";

// What FluidSynth reads through: a virtual file with its own position, or a real file.
struct Handle {
    std::shared_ptr<const VirtualFile> file;
    uint64_t position = 0;
    std::FILE* real = nullptr;
};

void* fluidOpen(const char* name) {
    std::string n = name ? name : "";
    if (n.rfind(kVirtualPrefix, 0) == 0) {
        std::lock_guard lock(registryMutex);
        auto it = registry().find(n);
        return it == registry().end() ? nullptr : new Handle{it->second};
    }
    // The checked open: a FIFO named as the soundfont must not hang the synthesizer's thread.
    int fd = openForReading(n, nullptr);
    std::FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f && fd >= 0) ::close(fd);
    return f ? new Handle{nullptr, 0, f} : nullptr;
}

int fluidRead(void* buffer, fluid_long_long_t count, void* handle) {
    auto* h = static_cast<Handle*>(handle);
    if (count < 0) return FLUID_FAILED;
    if (h->real) return std::fread(buffer, 1, size_t(count), h->real) == size_t(count) ? FLUID_OK : FLUID_FAILED;
    if (!h->file->read(h->position, buffer, size_t(count))) return FLUID_FAILED;
    h->position += uint64_t(count);
    return FLUID_OK;
}

int fluidSeek(void* handle, fluid_long_long_t offset, int origin) {
    auto* h = static_cast<Handle*>(handle);
    if (h->real) return fseeko(h->real, off_t(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(h->position) : int64_t(h->file->size());
    const int64_t to = base + int64_t(offset);
    if (to < 0 || uint64_t(to) > h->file->size()) return FLUID_FAILED;
    h->position = uint64_t(to);
    return FLUID_OK;
}

fluid_long_long_t fluidTell(void* handle) {
    auto* h = static_cast<Handle*>(handle);
    if (h->real) return fluid_long_long_t(ftello(h->real));
    return fluid_long_long_t(h->position);
}

int fluidClose(void* handle) {
    auto* h = static_cast<Handle*>(handle);
    if (h->real) std::fclose(h->real);
    delete h;
    return FLUID_OK;
}

}  // namespace

void SoundfontLoader::install(fluid_settings_t* settings, fluid_synth_t* synth) {
    fluid_sfloader_t* loader = fluid::fluidsynth().new_defsfloader(settings);
    if (!loader) return;
    fluid::fluidsynth().sfloader_set_callbacks(loader, fluidOpen, fluidRead, fluidSeek, fluidTell, fluidClose);
    // Added loaders are asked first; this one also opens real files, as the default one would.
    fluid::fluidsynth().synth_add_sfloader(synth, loader);
}

SoundfontLoader::~SoundfontLoader() {
    std::lock_guard lock(registryMutex);
    for (const auto& name : names_) registry().erase(name);
}

std::string soundfontOpenProblem(const std::string& path) {
    FileError error;
    uint64_t size = 0;
    int fd = openForReading(path, &error, false, &size);
    if (fd >= 0) {
        ::close(fd);
        if (size <= kSoundfontCap.bytes) return {};
        error.text = overCapText(path, size, kSoundfontCap);
    }
    if (error.missing) return "not found";
    if (error.errorNumber != 0 && error.errorNumber != ELOOP)
        return std::string("cannot be read: ") + std::strerror(error.errorNumber);
    // The sentence names the file first; the caller's message does that already.
    std::string text = error.text;
    if (text.compare(0, path.size() + 1, path + " ") == 0) text.erase(0, path.size() + 1);
    return text;
}

bool SoundfontLoader::load(fluid_synth_t* synth, const std::string& path, const MusicPrograms& programs,
                           std::string* why) {
    auto fail = [why](std::string problem) {
        if (why) *why = std::move(problem);
        return false;
    };
    // Mended: a damaged soundfont was reported as "not found or unreadable"; the message says which.
    if (std::string problem = soundfontOpenProblem(path); !problem.empty()) return fail(problem);
    std::string damage;
    file_ = SoundfontSubset::open(path, &damage);
    const bool wellFormed = file_.has_value();
    const auto keep = [&programs](int bank, int program) { return programs.keeps(bank, program); };
    if (file_ && loadPresets(synth, keep, programs, true)) {
        loaded_ = programs;
        return true;
    }
    file_.reset();
    if (fluid::fluidsynth().synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) return true;
    if (wellFormed) return fail("was refused by the synthesizer");
    // Damage the reader finds at an end: most likely a file cut short in copying.
    const bool cutShort = damage.find("past the end") != std::string::npos ||
                          damage.find("too short") != std::string::npos || damage.find("missing") != std::string::npos;
    return fail(std::string(cutShort ? "is cut short or damaged: " : "is damaged: ") + damage);
}

void SoundfontLoader::addMissing(fluid_synth_t* synth, const std::vector<uint8_t>& smf) {
    if (!file_) return;
    MusicPrograms wanted;
    wanted.addPiece(smf);
    // The programs not there, or not at every key the piece plays them at, go in again as a soundfont
    // above the others, at the keys of both; so do the drum kits for new drum keys. Program 0 is there at
    // every key.
    MusicPrograms next = loaded_;
    std::bitset<128> again;
    for (size_t program = 1; program < wanted.melodic.size(); ++program) {
        if (!wanted.melodic.test(program)) continue;
        const MusicPrograms::Keys keys = wanted.melodicKeys[program];
        if (loaded_.melodic.test(program) && (keys & ~loaded_.melodicKeys[program]).none()) continue;
        again.set(program);
        next.melodic.set(program);
        next.melodicKeys[program] |= keys;
    }
    const bool drumsAgain = (wanted.drumKeys & ~loaded_.drumKeys).any();
    next.drumKeys |= wanted.drumKeys;
    if (again.none() && !drumsAgain) return;
    const auto extra = [&again, drumsAgain](int bank, int program) {
        return bank == kDrumBank ? drumsAgain : program > 0 && program < int(again.size()) && again.test(size_t(program));
    };
    // Every channel looks its preset up again, so that one that plays on without a program change (the
    // drum channel, mostly) finds the new soundfont's; a note already sounding is not touched, and the
    // presets found are the same but for zones of more keys.
    if (loadPresets(synth, extra, next, true)) loaded_ = next;
}

bool SoundfontLoader::loadPresets(fluid_synth_t* synth, const std::function<bool(int, int)>& keep,
                                  const MusicPrograms& keys, bool resetPresets) {
    static std::atomic<unsigned> made{0};
    // A preset keeps only the zones of the keys the music plays it at: the zone tables the synthesizer
    // builds, and the samples it reads when a channel selects the preset, are of those alone.
    auto file = std::shared_ptr<const VirtualFile>(
        file_->build(keep, [&keys](int bank, int program) { return keys.keys(bank, program); }));
    const std::string name = kVirtualPrefix + std::to_string(made++);
    {
        std::lock_guard lock(registryMutex);
        registry()[name] = file;
    }
    names_.push_back(name);
    return fluid::fluidsynth().synth_sfload(synth, name.c_str(), resetPresets ? 1 : 0) != FLUID_FAILED;
}

bool SoundfontLoader::releaseMayBeModulated() const { return !file_ || file_->modulates(GEN_VOLENVRELEASE); }

}  // namespace platform
