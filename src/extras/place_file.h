#pragma once
// The place where a player left the game, kept per game in the user's data folder for `morvane --continue`:
// the record on screen named as its passage's label and its offset from where a jump to it lands, the text
// mode, and what the scene view showed and which track played. A text file of key = value lines (UTF-8):
//
//   place = 1              the format
//   label = FOREST         the passage ("" before the first label)
//   offset = 3             the record's offset from the record a jump to the label lands on
//   record = 27            its number when saved (said in messages; the label and offset find it)
//   instant = false        the text mode
//   marker = true          the "▼" blinks (a typed line was complete, or is made so)
//   picture = bg03.quv     the scene view's loaded picture (empty: none)
//   ground = picture|black|wiped   what the view shows under its sprites
//   wiped = bg04.quv       for ground = wiped: the picture the wipe-in drew
//   sprite = GIRL|120      a sprite drawn over it (as CHR names it), the latest last; at most 8
//   music = 5              the scene track, 2 to 10; 0 none
//
// It is untrusted input: read bounded, and refused whole, with why, when anything in it is off.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/ini.h"

namespace extras {

struct Place {
    std::string label;
    int offset = 0;
    int record = 0;
    bool instant = false;
    bool marker = false;
    std::string picture;
    std::string ground = "picture";  // picture, black or wiped
    std::string wiped;
    struct Sprite {
        std::string name;
        int x = 0;
        bool operator==(const Sprite&) const = default;
    };
    std::vector<Sprite> sprites;
    int music = 0;
    bool operator==(const Place&) const = default;
};

// The bounds a place file is held to: the file, a name in it, the sprites.
inline constexpr platform::FileCap kPlaceFileCap{16u << 10, "a place file"};
inline constexpr size_t kPlaceNameBytes = 160;  // a line of the file stays within the INI reader's 200 bytes
inline constexpr size_t kPlaceSprites = 8;

std::string placeText(const Place& place);
// nullopt, and why in *why, for a text that is not a whole, sound place.
std::optional<Place> parsePlace(const std::string& text, platform::IniParser parseIni, std::string* why);

// Read from path: nullopt and why (the file is missing, too large, damaged) in *why.
std::optional<Place> readPlace(const std::string& path, platform::IniParser parseIni, std::string* why);
// Written atomically (the old file stays whole when anything fails), its folder made when missing. A name
// longer than kPlaceNameBytes is not written (the old file stays).
bool writePlace(const std::string& path, const Place& place, std::string* error);
// No place kept: the story was played to its end. A file that is not there is no failure.
bool forgetPlace(const std::string& path, std::string* error);

}  // namespace extras
