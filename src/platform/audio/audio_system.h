#pragma once
// All sound of the program: the media-control interpreter, a MIDI synthesizer, wave playback and the
// mixer that puts them into one 44.1 kHz stereo stream, sent to the audio device, recorded in virtual
// time for tests, or dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/audio/synthesizer.h"  // soundfontSearchPath

namespace platform {

class AudioSink;
class Mixer;
struct WaveClip;

struct AudioOptions {
    enum class Output { Device, Silent, Recording };
    AudioOptions() = default;
    AudioOptions(Output out, std::string font = {}) : output(out), soundfont(std::move(font)) {}
    Output output = Output::Device;
    std::string soundfont;  // empty: search the usual places
    // Where the game's pieces lie, so that only the instruments they use are loaded; empty: the program folder.
    std::string musicFolder;
    // Wait for startLoading before opening the audio device, mapping FluidSynth and reading the
    // soundfont: a program that wants its window up first keeps the dynamic loader (which FluidSynth's
    // libraries hold for about 10 ms) to itself and does not wait for a sound server.
    bool loadLater = false;
    // The music's and the wave effects' volume, 0 (silent) to 100 (as rendered).
    int musicVolume = 100;
    int soundVolume = 100;
};

// What sound needs of the libraries, handed over by whoever builds the audio system (the program's
// composition root, a test): the toolkit itself reads no soundfont, decodes no wave and opens no device.
struct AudioServices {
    // Loads the synthesizer, blocking (see loadSynthesizer in the adapters); unset or nullptr: no music.
    std::function<std::unique_ptr<Synthesizer>(const std::string& soundfont, const std::string& musicFolder)>
        loadSynthesizer;
    // The sink for the output asked for, taking the mixer's stream; unset or nullptr: the toolkit's own
    // (the recording, or no output).
    std::function<std::unique_ptr<AudioSink>(AudioOptions::Output, Mixer&)> makeSink;
    // Decodes a wave file's bytes for the mixer; nullptr: no wave file opens.
    std::optional<WaveClip> (*decodeWave)(const uint8_t* data, size_t size) = nullptr;
};

// The sink the toolkit has without a library: the recording for Recording, no output otherwise.
std::unique_ptr<AudioSink> makeOwnAudioSink(AudioOptions::Output output, Mixer& mixer);

class AudioSystem {
public:
    explicit AudioSystem(const AudioOptions& options, AudioServices services = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    MediaControl& media();
    // The music's and the wave effects' volume, 0 ... 100, from now on.
    void setVolumes(int music, int sound);

    // Recording: renders ms of virtual time into the recording (waiting for the soundfont first when
    // music is waiting for it, so that a recording does not depend on how fast the disk is).
    // The other outputs ignore it.
    void advance(uint32_t ms);
    // Interleaved stereo at 44.1 kHz, 16-bit, from the start of the recording.
    const std::vector<int16_t>& recording() const;
    bool writeRecordingWav(const std::string& path) const;
    // Recording: from now on the recording goes to a wave file at path as it is rendered, not kept
    // (false when the file cannot be made); finishRecording() closes it, true when all of it was written.
    bool streamRecordingTo(const std::string& path);
    bool finishRecording();

    // Opens the audio device and starts loading the soundfont in the background, when loadLater held them
    // back; later calls do nothing. Until then, and when no device opens, pieces play without sound.
    void startLoading();
    // Blocks until the soundfont has been loaded or given up on (tests).
    void waitUntilReady();
    // The output actually in use (Device falls back to Silent when no audio device opens, which with
    // loadLater is known only after startLoading).
    AudioOptions::Output output() const;
    // Whether MIDI can sound: a soundfont was found and loaded. Blocks like waitUntilReady.
    bool musicAvailable();

private:
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioSink> sink_;      // takes the mixer's stream
    std::unique_ptr<MediaControl> media_;  // its devices play in the mixer
    std::once_flag started_;
};

}  // namespace platform
