// morvane-scn new: a starting folder that plays from the opening to the staff roll, every file the player names
// there as a plain placeholder that shows what it stands for (its size, where a sprite shows), to be replaced.

#include "tools/scn_new.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "platform/picture/picture.h"
#include "platform/surface/surface.h"
#include "platform/text/text_codec.h"
#include "tools/scn_tools.h"

namespace scn {

namespace {

using platform::Pixel;
using platform::rgb;
using platform::Surface;

constexpr int kFullWidth = 634, kFullHeight = 436;   // the opening and the staff roll: the whole client area
constexpr int kSceneWidth = 400, kSceneHeight = 280; // a scene picture: the scene view in the game
constexpr Pixel kWhite = rgb(255, 255, 255), kBlack = rgb(0, 0, 0);

// The script: three records (a scene, a sprite, the end marker), each key explained where it is used, and
// record 0, which the rounds after the first begin with, on the same scene.
const char16_t* kScript =
    u"; A new Morvane game, made by morvane-scn new: docs/authoring.md explains every key.\r\n"
    u"; After a change: morvane-scn compile 3rd.scn -o 3RD.SCN, then morvane-scn check .\r\n"
    u"; Record 0 is played only when a round starts again after the staff roll; the first starts at record 1.\r\n"
    u"GRP: room\r\n"
    u"*\r\n"
    u"; Record 1: the scene picture room.quv (400 x 280), music 2 (bgm02.hmx) and a text.\r\n"
    u"GRP: room\r\n"
    u"MIDI: 2\r\n"
    u"TEXT: ここから物語がはじまる。クリックで次の場面へ進む。\r\n"
    u"*\r\n"
    u"; Record 2: the sprite hero.quv with its silhouette mhero.quv, 140 pixels from the left; sound effect 1.\r\n"
    u"CHR: hero|140\r\n"
    u"WAVE: 1\r\n"
    u"TEXT: 主人公が現れた。この絵も音も、同じ名前の自分のファイルに置き換える。\r\n"
    u"*\r\n"
    u"; Record 3: the end marker. The window fades out, the staff roll plays, then the opening again.\r\n"
    u"END: 1\r\n"
    u"*\r\n";

// A picture of colour with a lighter band of `band` (0 ... 1) of its width, so that frames tell apart.
Surface plain(int width, int height, Pixel colour, Pixel bandColour = 0, double band = 0) {
    Surface s(width, height, colour);
    if (band > 0) s.fillRect(0, height - height / 8, int(width * band), height / 8, bandColour);
    return s;
}

// A sprite pair of one shape: the picture (its colours inside, white outside) and its silhouette (white
// inside, black outside). inside(x, y) says where the sprite is.
template <typename Inside>
bool writeSprite(const std::string& dir, const std::string& name, const std::string& silhouetteName, int width,
                 int height, Pixel colour, Inside inside) {
    Surface picture(width, height, kWhite), silhouette(width, height, kBlack);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inside(x, y)) {
                picture.row(y)[x] = colour;
                silhouette.row(y)[x] = kWhite;
            }
    std::array<Pixel, 16> blackAndWhite{};
    blackAndWhite.fill(kBlack);
    blackAndWhite[15] = kWhite;
    return platform::writeBmp24(picture, dir + "/" + name + ".quv") &&
           platform::writeBmp4(silhouette, dir + "/" + silhouetteName + ".quv", blackAndWhite);
}

// A standard MIDI file of one track: a few notes of an arpeggio from `root`, so each piece sounds apart.
std::vector<uint8_t> placeholderMidi(int root) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00};  // piano
    for (int step = 0; step < 8; ++step) {
        const uint8_t note = uint8_t(root + (step % 4 == 1 ? 4 : step % 4 == 2 ? 7 : step % 4 == 3 ? 12 : 0));
        track.insert(track.end(), {0x00, 0x90, note, 0x50, 0x60, 0x80, note, 0x00});  // a quarter of 96 ticks
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const uint32_t n = uint32_t(track.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// A short tone as a sound effect.
std::vector<int16_t> placeholderSound(double hertz) {
    std::vector<int16_t> stereo;
    const int frames = 44100 / 5;
    for (int i = 0; i < frames; ++i) {
        const double fade = 1.0 - double(i) / frames;
        const auto v = int16_t(std::lround(8000 * fade * std::sin(2 * M_PI * hertz * i / 44100.0)));
        stereo.push_back(v);
        stereo.push_back(v);
    }
    return stereo;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (platform::replaceFileAtomically(path, bytes, &error)) return true;
    message(path, "", true, "cannot be written: " + error);
    return false;
}

}  // namespace

int newCommand(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::path folder(platform::nativePath(dir));
    if (std::filesystem::exists(folder, ec) &&
        (!std::filesystem::is_directory(folder, ec) || !std::filesystem::is_empty(folder, ec))) {
        message(dir, "", true, "is there already and not an empty folder; name a new one");
        return 1;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        message(dir, "", true, "cannot be made: " + ec.message());
        return 1;
    }
    const std::string d = folder.string();
    bool ok = true;
    auto picture = [&](const std::string& name, const Surface& s) {
        ok = (platform::writeBmp24(s, d + "/" + name + ".quv") || (message(d + "/" + name + ".quv", "", true, "cannot be written"), false)) && ok;
    };
    // The opening: thirteen title frames (the band grows frame by frame), the opening picture and its two sprites.
    for (int frame = 1; frame <= 13; ++frame)
        picture("title0" + std::to_string(frame),
                plain(kFullWidth, kFullHeight, rgb(20, 24, 60), rgb(120, 160, 255), frame / 13.0));
    picture("hoge", plain(kFullWidth, kFullHeight, rgb(40, 70, 130)));
    ok = writeSprite(d, "hoge2", "Mhoge2", kFullWidth, kFullHeight, rgb(230, 200, 90),
                     [](int x, int y) { return x >= 117 && x < 517 && y >= 60 && y < 180; }) && ok;
    ok = writeSprite(d, "moji", "mmoji", kFullWidth, kFullHeight, rgb(250, 250, 250),
                     [](int x, int y) { return x >= 217 && x < 417 && y >= 300 && y < 330; }) && ok;
    // The staff roll's four pictures; its names are printed in the lower part.
    const std::pair<const char*, Pixel> roll[] = {
        {"docter", rgb(60, 30, 30)}, {"mori", rgb(20, 60, 30)}, {"school", rgb(30, 40, 70)}, {"movie", rgb(50, 40, 20)}};
    for (const auto& [name, colour] : roll) picture(name, plain(kFullWidth, kFullHeight, colour));
    // The story's scene and sprite.
    Surface room = plain(kSceneWidth, kSceneHeight, rgb(200, 190, 160));
    room.fillRect(0, 200, kSceneWidth, 80, rgb(120, 90, 60));  // the floor
    picture("room", room);
    ok = writeSprite(d, "hero", "mhero", 120, 240, rgb(60, 120, 200), [](int x, int y) {
             const int dx = x - 60, dy = y - 40;
             return dx * dx + dy * dy < 30 * 30 || (x >= 25 && x < 95 && y >= 75);  // a head and a body
         }) && ok;
    // Music 1 ... 10 and the two sound effects.
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "bgm%02d.hmx", n);
        ok = writeBytes(d + "/" + name, placeholderMidi(48 + 2 * n)) && ok;
    }
    ok = platform::writeWaveFile(d + "/spon.wav", placeholderSound(880)) && ok;
    ok = platform::writeWaveFile(d + "/ga-n.wav", placeholderSound(220)) && ok;
    // The script, in CP932 as the player reads it, and its compiled form.
    const auto script = platform::toCp932(kScript);
    ok = script && writeBytes(d + "/3rd.scn", std::vector<uint8_t>(script->begin(), script->end())) && ok;
    if (!ok) return 1;
    if (compileCommand(d + "/3rd.scn", d + "/3RD.SCN", ScriptEncoding::Cp932, false) != 0) return 1;
    std::printf("%s: a new game of three records; play it with: morvane %s\n", dir.c_str(), dir.c_str());
    return 0;
}

}  // namespace scn
