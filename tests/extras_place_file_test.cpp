// The place file: what is written reads back the same, and a file that is damaged, too large or not a place
// is refused whole with why.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/adapters.h"
#include "extras/place_file.h"
#include "test_support.h"

using extras::Place;

namespace {

// Writes a place to a file and reads it back, then spoils its text one line at a time and expects
// each result to be refused with a reason. aPlace is the sample both halves share. The refusal
// cases search its written text for lines such as "offset = 3" and "music = 4", so changing a
// value here means changing those strings too. Reading takes the ini parser as an argument, and
// the tests pass the platform's.
Place aPlace() {
    Place place;
    place.label = "FOREST_GO";
    place.offset = 3;
    place.record = 44;
    place.instant = true;
    place.marker = true;
    place.picture = "FOREST.quv";
    place.ground = "wiped";
    // Spaces and characters outside ASCII have to come back unchanged.
    place.wiped = "森 の 奥.quv";
    // -32768 is the lowest value of a 16-bit integer and must be accepted; 40000, past the
    // highest, is among the refusals below.
    place.sprites = {{"SAYA1", 20}, {"SAYA2", -32768}};
    place.music = 4;
    return place;
}

}  // namespace

TEST(PlaceFile, ReadsBackWhatItWrites) {
    testing_support::TempGameDir dir;
    const std::string path = dir.file("data/morvane/0123/place.ini");  // its folders are made
    std::string error;
    ASSERT_TRUE(extras::writePlace(path, aPlace(), &error)) << error;
    std::string why;
    const auto read = extras::readPlace(path, platform::parseIni, &why);
    ASSERT_TRUE(read) << why;
    // Compares whole places, so a field lost on the way fails without a check of its own.
    EXPECT_EQ(*read, aPlace());
    // Before the first label, and with nothing on the view.
    Place bare;
    // With no label to count from, the offset and the record are the same number.
    bare.offset = bare.record = 7;
    ASSERT_TRUE(extras::writePlace(path, bare, &error)) << error;
    EXPECT_EQ(extras::readPlace(path, platform::parseIni, &why), bare);
    // Gone once the story is over; forgetting none is no failure.
    // A name the file cannot hold is not written, and the place before stays.
    Place overlong = aPlace();
    // One byte over the limit, the shortest name that must be refused.
    overlong.picture = std::string(extras::kPlaceNameBytes + 1, 'A');
    EXPECT_FALSE(extras::writePlace(path, overlong, &error));
    // The refused write must leave the earlier file whole, so bare is still what is read.
    EXPECT_EQ(extras::readPlace(path, platform::parseIni, &why), bare);
    EXPECT_TRUE(extras::forgetPlace(path, &error));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file is already gone, and forgetting it again still succeeds.
    EXPECT_TRUE(extras::forgetPlace(path, &error));
    EXPECT_FALSE(extras::readPlace(path, platform::parseIni, &why));
    EXPECT_NE(why.find("does not exist"), std::string::npos) << why;
}

TEST(PlaceFile, RefusesWhatIsNotASoundPlace) {
    const std::string good = extras::placeText(aPlace());
    // Works on a copy, so each case differs from the good text in one place only.
    const auto replaced = [&good](const std::string& line, const std::string& by) {
        std::string text = good;
        const size_t at = text.find(line);
        // The line has to be in the good text: replace throws std::out_of_range when given npos.
        EXPECT_NE(at, std::string::npos) << line;
        return text.replace(at, line.size(), by);
    };
    struct Case {
        const char* name;
        std::string text;
        // A fragment the reason must contain, so that a case refused on some other ground does not
        // pass.
        const char* why;
    } cases[] = {
        {"empty", "", "missing"},
        {"cut short", good.substr(0, good.find("instant")), "missing"},
        {"another format", replaced("place = 1", "place = 2"), "place"},
        {"a key given twice", good + "music = 5\n", "twice"},
        {"an unknown key", good + "score = 3\n", "unknown key"},
        {"a section", "[x]\n" + good, "sections"},
        {"a line of no key", replaced("music = 4", "music"), "key = value"},
        {"an offset that is no number", replaced("offset = 3", "offset = 3x"), "offset"},
        {"an offset past the table", replaced("offset = 3", "offset = 5000"), "offset"},
        {"a negative record", replaced("record = 44", "record = -1"), "record"},
        {"a text mode of neither", replaced("instant = true", "instant = maybe"), "instant"},
        {"a track that is none", replaced("music = 4", "music = 1"), "music"},
        {"a track past 10", replaced("music = 4", "music = 11"), "music"},
        {"a ground of none", replaced("ground = wiped", "ground = grey"), "ground"},
        {"a wiped picture without its ground", replaced("ground = wiped", "ground = picture"), "wiped"},
        {"a sprite without x", replaced("sprite = SAYA1|20", "sprite = SAYA1"), "sprite"},
        {"a sprite x past an Integer", replaced("sprite = SAYA1|20", "sprite = SAYA1|40000"), "sprite"},
        {"a control character", replaced("picture = FOREST.quv", "picture = FOR\x01" "EST.quv"), "control"},
        {"a name too long", replaced("picture = FOREST.quv", "picture = " + std::string(extras::kPlaceNameBytes + 1, 'A')), "too long"},
        {"too many sprites", good + [] {
             std::string more;
             // The sample already has two sprites, so these eight make ten.
             for (int i = 0; i < 8; ++i) more += "sprite = S|" + std::to_string(i) + "\n";
             return more;
         }(), "sprites"},
    };
    for (const Case& c : cases) {
        std::string why;
        // Parses the text directly, without a file, so only the content can be the cause.
        EXPECT_FALSE(extras::parsePlace(c.text, platform::parseIni, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

TEST(PlaceFile, IsReadBounded) {
    testing_support::TempGameDir dir;
    const std::string path = dir.file("place.ini");
    // The filler alone is as long as the cap, so with the good text before it the file is too long
    // by the length of that text.
    std::ofstream(path) << extras::placeText(aPlace()) << std::string(extras::kPlaceFileCap.bytes, '#');
    std::string why;
    EXPECT_FALSE(extras::readPlace(path, platform::parseIni, &why));
    // The reason has to name the limit, which shows that the size was refused and not the filler's
    // content.
    EXPECT_NE(why.find("may have at most"), std::string::npos) << why;
}
