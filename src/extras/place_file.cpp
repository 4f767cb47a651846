/*
 * Turns a Place into key = value text and back, and keeps that text in a file. Saving checks the
 * names, builds the text and replaces the file; loading reads a bounded number of bytes, has the
 * caller's INI parser split them into entries, and checks each entry before a Place is handed out.
 * The writer and the parser share one set of keys, so a key added to one has to be added to the
 * other, and to the list of required keys if it must be present.
 */
#include "extras/place_file.h"

#include <charconv>
#include <set>

#include "platform/files/ini.h"

namespace extras {

namespace {

constexpr int kFormat = 1;

// The whole text must be the number: "12x" and "" fail, and so does "+5", as from_chars takes no
// plus sign. out may already be overwritten when the range check fails, so it counts only when the
// result is true.
bool isNumber(const std::string& text, int low, int high, int& out) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc{} && stop == end && out >= low && out <= high;
}

// A name as a record gives it: bounded, one line, no control character.
bool isName(const std::string& text) {
    if (text.size() > kPlaceNameBytes) return false;
    // Read as unsigned so that the bytes of UTF-8 characters, 0x80 and up, pass; as signed chars
    // they would be negative and fall below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

// Nothing is checked here: a line end inside a name would start a new line of the file, which is
// why writePlace tests the names first.
std::string placeText(const Place& place) {
    std::string out = "# Where the game was left; morvane --continue shows it again.\n";
    out += "place = " + std::to_string(kFormat) + "\n";
    out += "label = " + place.label + "\n";
    out += "offset = " + std::to_string(place.offset) + "\n";
    out += "record = " + std::to_string(place.record) + "\n";
    out += std::string("instant = ") + (place.instant ? "true" : "false") + "\n";
    out += std::string("marker = ") + (place.marker ? "true" : "false") + "\n";
    out += "picture = " + place.picture + "\n";
    out += "ground = " + place.ground + "\n";
    // Written for this ground alone, because parsePlace refuses a wiped line beside any other.
    if (place.ground == "wiped") out += "wiped = " + place.wiped + "\n";
    for (const Place::Sprite& sprite : place.sprites)
        out += "sprite = " + sprite.name + "|" + std::to_string(sprite.x) + "\n";
    out += "music = " + std::to_string(place.music) + "\n";
    return out;
}

std::optional<Place> parsePlace(const std::string& text, platform::IniParser parseIni, std::string* why) {
    // Lets each check below leave with one return; why may be null, and then the reason is
    // dropped.
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const platform::IniText ini = parseIni(text);
    if (!ini.badLines.empty()) return refuse("line " + std::to_string(ini.badLines.front()) + " is no key = value");
    Place place;
    std::set<std::string> seen;
    int format = 0;
    for (const platform::IniEntry& e : ini.entries) {
        const std::string at = "line " + std::to_string(e.line) + ": ";
        if (!e.section.empty()) return refuse(at + "a place has no sections");
        // sprite is the one key that may repeat, a line for each sprite; for the others a second
        // line is refused rather than overriding the first.
        if (e.key != "sprite" && !seen.insert(e.key).second) return refuse(at + e.key + " is given twice");
        if (!isName(e.value)) return refuse(at + "the " + e.key + " is too long or holds a control character");
        const auto number = [&](int low, int high, int& out) {
            return isNumber(e.value, low, high, out);
        };
        bool ok = true;
        // Low and high are both the format number, so a file of another format is refused like any
        // value out of range.
        if (e.key == "place") ok = number(kFormat, kFormat, format);
        else if (e.key == "label") place.label = e.value;
        else if (e.key == "offset") ok = number(0, 1001, place.offset);
        else if (e.key == "record") ok = number(0, 1001, place.record);
        else if (e.key == "instant" || e.key == "marker") {
            ok = e.value == "true" || e.value == "false";
            (e.key == "instant" ? place.instant : place.marker) = e.value == "true";
        } else if (e.key == "picture") place.picture = e.value;
        else if (e.key == "ground") {
            ok = e.value == "picture" || e.value == "black" || e.value == "wiped";
            place.ground = e.value;
        } else if (e.key == "wiped") place.wiped = e.value;
        else if (e.key == "sprite") {
            // Split at the last bar, since a name may hold one itself: "A|B|120" is the sprite A|B
            // at 120. A bar at the very start would mean an empty name and is refused.
            const size_t bar = e.value.rfind('|');
            Place::Sprite sprite;
            ok = bar != std::string::npos && bar > 0 && isNumber(e.value.substr(bar + 1), -32768, 32767, sprite.x);
            sprite.name = e.value.substr(0, bar == std::string::npos ? 0 : bar);
            // Tested before the push: with eight sprites kept, a ninth sound one ends the parse.
            if (ok && place.sprites.size() == kPlaceSprites)
                return refuse(at + "more than " + std::to_string(kPlaceSprites) + " sprites");
            place.sprites.push_back(std::move(sprite));
        } else if (e.key == "music") {
            // Track numbers run from 2, and 0 means none, which leaves 1 as the gap in the range.
            ok = number(0, 10, place.music) && place.music != 1;
        } else {
            return refuse(at + "unknown key " + e.key);
        }
        if (!ok) return refuse(at + "the " + e.key + " \"" + e.value + "\" is not one a place can have");
    }
    // sprite and wiped are left out, as a place may have neither. A key given with an empty value
    // counts as present.
    for (const char* key : {"place", "label", "offset", "record", "instant", "marker", "picture", "ground", "music"})
        if (!seen.count(key)) return refuse(std::string("the ") + key + " is missing");
    // A set counts a key 0 or 1 times, so this compares two yes-or-no answers: ground = black with
    // a wiped line fails, and so does ground = wiped without one.
    if ((place.ground == "wiped") != seen.count("wiped"))
        return refuse("a wiped picture belongs with ground = wiped and only there");
    return place;
}

std::optional<Place> readPlace(const std::string& path, platform::IniParser parseIni, std::string* why) {
    platform::FileError error;
    const auto bytes = platform::readFile(path, kPlaceFileCap, &error);
    if (!bytes) {
        if (why) *why = error.text;
        return std::nullopt;
    }
    // Kept apart from why so that the parser's reason can be wrapped; a file that could not be
    // read gives its own error unwrapped.
    std::string reason;
    auto place = parsePlace(std::string(bytes->begin(), bytes->end()), parseIni, &reason);
    if (!place && why) *why = "it is damaged (" + reason + ")";
    return place;
}

bool writePlace(const std::string& path, const Place& place, std::string* error) {
    // wiped is checked whatever the ground is, even when placeText would leave it out.
    std::vector<const std::string*> names{&place.label, &place.picture, &place.wiped};
    for (const Place::Sprite& sprite : place.sprites) names.push_back(&sprite.name);
    for (const std::string* name : names)
        if (!isName(*name)) {
            if (error) *error = "the name \"" + name->substr(0, 40) + "...\" is too long for a place file";
            return false;
        }
    const std::string text = placeText(place);
    const std::string folder = path.substr(0, path.rfind('/'));
    // The folder comes first, and when it cannot be made the file is not touched; error then comes
    // from the step that failed.
    return platform::makeFolders(folder, error) &&
           platform::replaceFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

bool forgetPlace(const std::string& path, std::string* error) {
    // What isRegularFile turns down is left alone and counts as success.
    if (!platform::isRegularFile(path) || platform::removeFile(path)) return true;
    if (error) *error = "cannot remove " + path;
    return false;
}

}  // namespace extras
