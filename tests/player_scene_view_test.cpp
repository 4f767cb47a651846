// The scene view as the steps leave it, followed from the records they act on: what the place kept at exit
// and --start's arrival are told in, and that putting it on the window again gives the very pixels the steps
// left; the record shown again as its step left it.

#include <gtest/gtest.h>

#include <functional>

#include "player/scene_view.h"
#include "player_fixture.h"

using namespace morvane;
using player_test::PlayerTest;
using Ground = SceneView::Ground;

namespace {

SceneRecord picture(std::u16string grp) {
    SceneRecord r;
    r.Grp = std::move(grp);
    return r;
}
SceneRecord screen(std::u16string gcls, std::u16string grp = u"") {
    SceneRecord r;
    r.Gcls = std::move(gcls);
    r.Grp = std::move(grp);
    return r;
}
SceneRecord sprite(std::u16string chr) {
    SceneRecord r;
    r.ChrOn = -1;
    r.Chr = std::move(chr);
    return r;
}
SceneRecord music(std::u16string midi) {
    SceneRecord r;
    r.MidiOn = -1;
    r.Midi = std::move(midi);
    return r;
}
SceneRecord clearing() {
    SceneRecord r;
    r.ChrGclsOn = -1;
    return r;
}

// The view after records 2, 3, ... of `records` were acted on in turn, from a view with a picture A.quv.
SceneView followed(const std::vector<SceneRecord>& records) {
    SceneTableArray table;
    SceneView view;
    view.picture = u"A.quv";
    for (size_t i = 0; i < records.size(); ++i) {
        table(int(i) + 2) = records[i];
        followStep(view, table, int(i) + 2);
    }
    return view;
}

}  // namespace

TEST(SceneView, FollowsWhatEachStepLeaves) {
    const SpriteShown s10{u"S", 10}, s50{u"S", 50}, t10{u"T", 10};
    struct Case {
        const char* name;
        std::vector<SceneRecord> records;
        std::u16string picture;
        Ground ground;
        std::u16string wiped;
        std::vector<SpriteShown> sprites;
        int music;
    } cases[] = {
        {"a record without pictures", {SceneRecord{}}, u"A.quv", Ground::Picture, u"", {}, 0},
        {"a picture takes the sprites away", {sprite(u"S|10"), picture(u"B.quv")}, u"B.quv", Ground::Picture, u"", {}, 0},
        {"sprites in the order drawn", {sprite(u"S|10"), sprite(u"T|10"), sprite(u"S|50")}, u"A.quv",
         Ground::Picture, u"", {s10, t10, s50}, 0},
        {"a sprite drawn again counts at its latest place", {sprite(u"S|10"), sprite(u"T|10"), sprite(u"S|10")},
         u"A.quv", Ground::Picture, u"", {t10, s10}, 0},
        {"a sprite without a number for x is not drawn", {sprite(u"S|far")}, u"A.quv", Ground::Picture, u"", {}, 0},
        {"a clearing takes them away", {sprite(u"S|10"), clearing()}, u"A.quv", Ground::Picture, u"", {}, 0},
        {"a fade-out keeps the loaded picture under black", {sprite(u"S|10"), screen(u"1")}, u"A.quv",
         Ground::Black, u"", {}, 0},
        {"sprites over the black", {screen(u"1"), sprite(u"S|10")}, u"A.quv", Ground::Black, u"", {s10}, 0},
        {"a clearing after a fade-out brings the picture back", {screen(u"1"), clearing()}, u"A.quv",
         Ground::Picture, u"", {}, 0},
        {"a wipe-in draws over the loaded picture", {sprite(u"S|10"), screen(u"2", u"B.quv")}, u"A.quv",
         Ground::Wiped, u"B.quv", {}, 0},
        {"screen command 0 takes the picture", {screen(u"0")}, u"", Ground::Picture, u"", {}, 0},
        {"a screen command that is no number goes on", {screen(u"x", u"B.quv")}, u"B.quv", Ground::Picture, u"",
         {}, 0},
        {"the last track started", {music(u"3"), SceneRecord{}, music(u"7")}, u"A.quv", Ground::Picture, u"", {}, 7},
        {"a number outside 2 to 10 starts none", {music(u"5"), music(u"1"), music(u"11")}, u"A.quv",
         Ground::Picture, u"", {}, 5},
    };
    for (const Case& c : cases) {
        const SceneView view = followed(c.records);
        EXPECT_EQ(platform::toUtf8(view.picture), platform::toUtf8(c.picture)) << c.name;
        EXPECT_EQ(view.ground, c.ground) << c.name;
        EXPECT_EQ(platform::toUtf8(view.wiped), platform::toUtf8(c.wiped)) << c.name;
        EXPECT_EQ(view.sprites, c.sprites) << c.name;
        EXPECT_EQ(view.music, c.music) << c.name;
    }
}

TEST(SceneView, KeepsTheLatestSprites) {
    std::vector<SceneRecord> records;
    for (int x = 0; x < int(kMostSpritesKept) + 3; ++x) records.push_back(sprite(u"S|" + platform::fromUtf8(std::to_string(x))));
    const SceneView view = followed(records);
    ASSERT_EQ(view.sprites.size(), kMostSpritesKept);
    EXPECT_EQ(view.sprites.front().x, 3);
    EXPECT_EQ(view.sprites.back().x, int(kMostSpritesKept) + 2);
}

TEST(SceneView, FirstRecordOfARoundSetsThePictureEvenWhenEmpty) {
    SceneTableArray table;
    SceneView view;
    view.picture = u"A.quv";
    view.sprites.push_back({u"S", 1});
    followStep(view, table, 1);
    EXPECT_EQ(view, SceneView{});
}

// A story with a choice at record 3: X (label at 4) sets the forest, Y (label at 8) goes on in the room
// picture record 2 set. In the table, record 7 before Y sets another picture, which no path to Y passes.
TEST(SceneView, ArrivalWalksTheStoryNotTheTable) {
    SceneTableArray table;
    table(2) = picture(u"ROOM.quv");
    table(2).MidiOn = -1, table(2).Midi = u"3";
    player_test::setChoices(table(3), u"x|X", u"y|Y", u"");
    table(4).Label = u"X";
    table(5) = picture(u"FOREST.quv");
    table(6) = sprite(u"S|30");
    table(7) = picture(u"OTHER.quv");
    table(7).GotoOn = -1, table(7).GotoLabel = u"END_HERE";
    table(8).Label = u"Y";
    table(9) = sprite(u"T|40");
    table(11).Label = u"END_HERE";
    table(12).EndOn = -1;
    std::array<int16_t, 256> flags{};
    bool walked = false;
    SceneView view = viewOnArrival(table, 12, 9, flags, &walked);
    EXPECT_TRUE(walked);
    EXPECT_EQ(platform::toUtf8(view.picture), "ROOM.quv");
    EXPECT_TRUE(view.sprites.empty());
    EXPECT_EQ(view.music, 3);
    // Down the first branch, with its sprite.
    view = viewOnArrival(table, 12, 7, flags, &walked);
    EXPECT_TRUE(walked);
    EXPECT_EQ(platform::toUtf8(view.picture), "FOREST.quv");
    EXPECT_EQ(view.sprites, (std::vector<SpriteShown>{{u"S", 30}}));
    // Behind a flag test that these flags fail: the records before it in the table.
    table(10).Label = u"HIDDEN";
    table(9).FlagOn = -1, table(9).Flag = u"20|ON|HIDDEN";
    table(9).GotoOn = -1, table(9).GotoLabel = u"END_HERE";
    view = viewOnArrival(table, 12, 11, flags, &walked);
    EXPECT_FALSE(walked);
    EXPECT_EQ(platform::toUtf8(view.picture), "OTHER.quv");
    flags[20] = -1;
    view = viewOnArrival(table, 12, 11, flags, &walked);
    EXPECT_TRUE(walked);
    EXPECT_EQ(platform::toUtf8(view.picture), "ROOM.quv");
    // The first records of a round: nothing shown yet.
    EXPECT_EQ(viewOnArrival(table, 12, 1, flags, &walked), SceneView{});
    EXPECT_EQ(viewOnArrival(table, 12, 0, flags, &walked), SceneView{});
}

class SceneViewShown : public PlayerTest {
public:
    void writeFiles() {
        writePicture("A.quv", 400, 280, platform::rgb(200, 40, 40));
        writePicture("B.quv", 300, 200, platform::rgb(40, 200, 40));
        // A sprite with a silhouette on its left half and a shadow on its right.
        platform::Surface andImage(40, 60, platform::rgb(255, 255, 255)), orImage(40, 60, platform::rgb(0, 0, 0));
        andImage.fillRect(0, 0, 20, 60, platform::rgb(20, 20, 220));
        andImage.fillRect(20, 0, 20, 30, platform::rgb(128, 128, 128));
        orImage.fillRect(0, 0, 20, 60, platform::rgb(255, 255, 255));
        game->write("S.quv", andImage);
        game->write("mS.quv", orImage);
    }
    // Steps from record 2 until Snum passes `last`, each to its end (typed, faded).
    void playTo(int last) {
        f().Snum = 2;
        while (f().Snum <= last) {
            f().NextScene();
            typeAll();
            for (int guard = 0; f().FadeMode != kFadeIdle && guard < 100; ++guard) f().Timer2_Timer();
        }
    }
};

TEST_F(SceneViewShown, GivesThePixelsTheStepsLeft) {
    const std::vector<SceneRecord> records = {picture(u"A.quv"), sprite(u"S|10"), sprite(u"S|200"), screen(u"1"),
                                              sprite(u"S|0"),    screen(u"2", u"B.quv"), sprite(u"S|370"),
                                              clearing(),        music(u"6")};
    for (size_t upTo = 0; upTo < records.size(); ++upTo) {
        restart();
        writeFiles();
        for (size_t i = 0; i <= upTo; ++i) record(int(i) + 2) = records[i];
        playTo(int(upTo) + 2);
        const platform::Surface left = f().MainPicture.backBuffer();
        SceneView view;
        for (size_t i = 0; i <= upTo; ++i) followStep(view, f().SceneTable, int(i) + 2);

        restart();
        writeFiles();
        media();
        showSceneView(f(), view);
        EXPECT_TRUE(f().MainPicture.backBuffer().pixels() == left.pixels()) << "after record " << upTo + 2;
        const std::vector<std::string> sent = media();
        EXPECT_EQ(player_test::sent(sent, "play 6"), upTo + 2 >= 10) << "after record " << upTo + 2;
    }
}

TEST_F(SceneViewShown, ShowsTheRecordAsItsStepLeftIt) {
    text(5, u"そこにいた。");
    showPlacedRecord(f(), 5, false);
    EXPECT_EQ(f().Snum, 6);
    EXPECT_EQ(f().CharPos, -1);  // typed whole: the marker blinks next
    EXPECT_EQ(f().FadeMode, kFadeIdle);

    restart();
    choices(7, u"はい|A", u"いいえ|B", u"");
    showPlacedRecord(f(), 7, true);
    EXPECT_EQ(f().Snum, 7);
    EXPECT_EQ(f().ChoiceWait, -1);
    EXPECT_EQ(platform::toUtf8(f().Label3.caption()), "いいえ");
    EXPECT_FALSE(f().Label4.enabled());
    EXPECT_EQ(f().CharPos, -1);  // the marker of the line before blinks on

    restart();
    f().mnuTxtSpeed.checked = true;
    text(5, u"そこにいた。");
    record(5).FlagOn = -1, record(5).Flag = u"12|ON";
    record(5).MidiOn = -1, record(5).Midi = u"4";
    media();
    showPlacedRecord(f(), 5, true);
    EXPECT_EQ(platform::toUtf8(f().Label5.caption()), "そこにいた。");
    EXPECT_EQ(f().CharPos, 0);
    EXPECT_EQ(f().Flags[12], 0);  // none of its commands again
    EXPECT_TRUE(media().empty());
}
