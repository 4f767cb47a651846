#pragma once
// What the adapter room offers whoever composes a program (src/app, the tests, the benchmarks): each
// service over the library it speaks to, handed to the toolkit through the toolkit's own interfaces. The
// toolkit never calls these by name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_sink.h"
#include "platform/files/ini.h"
#include "platform/audio/synthesizer.h"
#include "platform/audio/wave_data.h"
#include "platform/picture/picture_codecs.h"
#include "platform/text/font.h"
#include "platform/text/text_codec.h"
#include "platform/net/websocket_server.h"
#include "platform/window/folder_chooser.h"
#include "extras/translation.h"

namespace platform {

class Mixer;

// Loads the synthesizer with the first soundfont of soundfontSearchPath(requested) that loads, keeping
// the instruments the pieces in musicFolder select (empty: the current folder). Blocks, for seconds with
// a large soundfont. nullptr, after one line on standard error, when there is no synthesizer library or
// no soundfont loads.
std::unique_ptr<Synthesizer> loadSynthesizer(const std::string& requested, const std::string& musicFolder);

// The audio device through SDL's audio part, taking the stream of mixer (which outlives it).
std::unique_ptr<AudioSink> openAudioDevice(Mixer& mixer);

// Wave files through SDL's wave reader (PCM 8/16-bit, mono or stereo, any rate, ADPCM), converted to the
// mixer's rate: a WaveDecoder.
std::optional<WaveClip> decodeWave(const uint8_t* data, size_t size);

// The fonts installed on the machine, through fontconfig and FreeType; shared by every user in the process.
FontSource& systemFonts();
// Starts reading the font configuration in the background, so that the first text drawn does not wait.
void warmUpFonts();

// CP932 through glibc's iconv (not SHIFT_JIS, which maps 0x5C and 0x7E to other characters and lacks the
// NEC and IBM rows).
const Cp932Codec& iconvCp932();

// The desktop's folder chooser: its portal over libdbus (opened when first asked), else zenity, else
// kdialog: a FolderAsker.
FolderChoice askForFolder(const std::string& title, const std::string& parentWindow);

// The text hook's websocket server over libwebsockets (opened at begin()), on a thread of its own that
// begins at begin(); returns at once. Whatever fails there (the library missing, the address taken) is said
// once on standard error; messages are then dropped.
std::unique_ptr<WebSocketServer> startWebSocketServer(const WebSocketServerSettings& settings);

// INI text through inih: an IniParser.
IniText parseIni(const std::string& text);

// A surface as an RGB PNG file, through libpng: a PngWriter.
bool writePng(const Surface& s, const std::string& path);

namespace codecs {

// PNG through libpng, reading from memory with its limits set.
Picture decodePng(const uint8_t* data, size_t size, std::string& why);
// The first image of a GIF through giflib (opened when a GIF first needs it).
Picture decodeGif(const uint8_t* data, size_t size, std::string& why);
// Run-length and OS/2 2.x BMPs through SDL's own reader; JPEG through SDL_image (opened when a JPEG first
// needs it). type is "BMP" or "JPG".
Picture decodeWithSdl(const uint8_t* data, size_t size, const char* type, std::string& why);

// The three above as the picture loader takes them.
inline PictureDecoders libraryDecoders() { return {decodePng, decodeGif, decodeWithSdl}; }

}  // namespace codecs

}  // namespace platform

namespace extras {

// PO files through gettext's own parser, libgettextpo (opened when the first is read): a
// CatalogueReaders::readPo. Past kShownPoProblems problems, one line counts the rest.
std::optional<TranslationFile> readPoFile(const std::string& path, std::string_view text,
                                          std::vector<std::string>& problems);
// Text in charset to UTF-8 through iconv: a CatalogueReaders::toUtf8.
std::optional<std::string> convertToUtf8(std::string_view text, const std::string& charset);

}  // namespace extras
