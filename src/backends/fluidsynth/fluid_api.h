#pragma once
// FluidSynth, opened when the first soundfont is loaded rather than when the program starts: its library
// and the ones it needs take about 13 ms to map and initialise, which would otherwise come before the
// first frame.

#include <fluidsynth.h>

namespace platform::fluid {

struct Api {
    decltype(&::fluid_set_log_function) set_log_function;
    decltype(&::new_fluid_settings) new_settings;
    decltype(&::delete_fluid_settings) delete_settings;
    decltype(&::fluid_settings_setstr) settings_setstr;
    decltype(&::fluid_settings_setnum) settings_setnum;
    decltype(&::fluid_settings_setint) settings_setint;
    decltype(&::new_fluid_synth) new_synth;
    decltype(&::delete_fluid_synth) delete_synth;
    decltype(&::fluid_synth_sfload) synth_sfload;
    decltype(&::new_fluid_defsfloader) new_defsfloader;
    decltype(&::fluid_sfloader_set_callbacks) sfloader_set_callbacks;
    decltype(&::fluid_synth_add_sfloader) synth_add_sfloader;
    decltype(&::fluid_synth_write_float) synth_write_float;
    decltype(&::fluid_synth_all_sounds_off) synth_all_sounds_off;
    decltype(&::fluid_synth_get_active_voice_count) synth_get_active_voice_count;
    decltype(&::fluid_synth_get_voicelist) synth_get_voicelist;
    decltype(&::fluid_voice_get_id) voice_get_id;
    decltype(&::fluid_voice_get_channel) voice_get_channel;
    decltype(&::fluid_synth_get_gen) synth_get_gen;
    decltype(&::fluid_voice_is_on) voice_is_on;
    decltype(&::fluid_voice_is_sustained) voice_is_sustained;
    decltype(&::fluid_voice_is_sostenuto) voice_is_sostenuto;
    decltype(&::fluid_voice_gen_get) voice_gen_get;
    decltype(&::fluid_voice_gen_set) voice_gen_set;
    decltype(&::fluid_voice_update_param) voice_update_param;
    decltype(&::new_fluid_player) new_player;
    decltype(&::delete_fluid_player) delete_player;
    decltype(&::fluid_player_add_mem) player_add_mem;
    decltype(&::fluid_player_play) player_play;
    decltype(&::fluid_player_stop) player_stop;
    decltype(&::fluid_player_get_status) player_get_status;
};

// Opens the library on first use (thread-safe); nullptr, with the reason in *why, when it cannot be had.
const Api* api(const char** why = nullptr);

// The table, where the library is known to be open: a synthesizer exists, or api() has said so.
inline const Api& fluidsynth() { return *api(); }

}  // namespace platform::fluid
