/*
 * Opens the FluidSynth shared library at run time and fills a table of pointers to its functions.
 * load() tries the versioned name, then the plain one, and binds the symbols; api() keeps the
 * outcome in a static and hands out the table only when the whole binding succeeded. A failure is
 * kept too, so later calls give the same null and reason without trying again.
 */
#include "backends/fluidsynth/fluid_api.h"

#include <dlfcn.h>

#include "backends/library_symbol.h"

namespace platform::fluid {

namespace {

// The reason is null exactly when ok is true; otherwise it points to a string literal, which a
// caller may keep.
struct Loaded {
    Api api{};
    bool ok = false;
    const char* why = nullptr;
};

Loaded load() {
    Loaded l;
    // Global, so that the OpenMP runtime it brings is found by name (see the soundfont loader).
    void* lib = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_GLOBAL);
    // The plain name carries no major version, so what it opens may lack functions bound below.
    if (!lib) lib = dlopen("libfluidsynth.so", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        l.why = "libfluidsynth.so.3 is not installed (package libfluidsynth3)";
        return l;
    }
    Api& a = l.api;
    // The chain stops at the first symbol that fails, and the pointers after it stay null from
    // api{}. On success lib stays open, since the pointers hold only while the library is mapped.
    l.ok = bindSymbol(lib, "fluid_set_log_function", a.set_log_function) && bindSymbol(lib, "new_fluid_settings", a.new_settings) &&
           bindSymbol(lib, "delete_fluid_settings", a.delete_settings) &&
           bindSymbol(lib, "fluid_settings_setstr", a.settings_setstr) &&
           bindSymbol(lib, "fluid_settings_setnum", a.settings_setnum) &&
           bindSymbol(lib, "fluid_settings_setint", a.settings_setint) && bindSymbol(lib, "new_fluid_synth", a.new_synth) &&
           bindSymbol(lib, "delete_fluid_synth", a.delete_synth) && bindSymbol(lib, "fluid_synth_sfload", a.synth_sfload) &&
           bindSymbol(lib, "new_fluid_defsfloader", a.new_defsfloader) &&
           bindSymbol(lib, "fluid_sfloader_set_callbacks", a.sfloader_set_callbacks) &&
           bindSymbol(lib, "fluid_synth_add_sfloader", a.synth_add_sfloader) &&
           bindSymbol(lib, "fluid_synth_write_float", a.synth_write_float) &&
           bindSymbol(lib, "fluid_synth_all_sounds_off", a.synth_all_sounds_off) &&
           bindSymbol(lib, "fluid_synth_get_active_voice_count", a.synth_get_active_voice_count) &&
           bindSymbol(lib, "fluid_synth_get_voicelist", a.synth_get_voicelist) &&
           bindSymbol(lib, "fluid_voice_get_id", a.voice_get_id) && bindSymbol(lib, "fluid_voice_is_on", a.voice_is_on) &&
           bindSymbol(lib, "fluid_voice_get_channel", a.voice_get_channel) &&
           bindSymbol(lib, "fluid_synth_get_gen", a.synth_get_gen) &&
           bindSymbol(lib, "fluid_voice_is_sustained", a.voice_is_sustained) &&
           bindSymbol(lib, "fluid_voice_is_sostenuto", a.voice_is_sostenuto) &&
           bindSymbol(lib, "fluid_voice_gen_get", a.voice_gen_get) && bindSymbol(lib, "fluid_voice_gen_set", a.voice_gen_set) &&
           bindSymbol(lib, "fluid_voice_update_param", a.voice_update_param) &&
           bindSymbol(lib, "new_fluid_player", a.new_player) && bindSymbol(lib, "delete_fluid_player", a.delete_player) &&
           bindSymbol(lib, "fluid_player_add_mem", a.player_add_mem) && bindSymbol(lib, "fluid_player_play", a.player_play) &&
           bindSymbol(lib, "fluid_player_stop", a.player_stop) && bindSymbol(lib, "fluid_player_get_status", a.player_get_status);
    if (!l.ok) l.why = "libfluidsynth.so.3 lacks functions this program needs (FluidSynth 2.x is required)";
    return l;
}

}  // namespace

const Api* api(const char** why) {
    static const Loaded loaded = load();
    // Written on success as well, as null, so no earlier reason lingers in the caller's variable.
    if (why) *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace platform::fluid
