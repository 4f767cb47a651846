// Which picture goes into which file, and in which format.
#include "pictures.h"

#include "platform/diagnostics.h"
#include "platform/picture/picture.h"

namespace demo {

namespace {

using platform::Pixel;
using Palette = std::array<Pixel, 16>;

// Takes at most sixteen colours, as nothing checks the index. List position becomes palette index,
// and unused entries stay at their default value.
Palette paletteOf(std::initializer_list<uint32_t> colours) {
    Palette p{};
    size_t i = 0;
    for (uint32_t c : colours) p[i++] = Pixel(c);
    return p;
}

// Night blues for the starry hill, kept to sixteen colours.
const Palette kNightPalette = paletteOf({0x000000, 0x05080E, 0x060A24, 0x0C1440, 0x0E1230, 0x142030, 0x142052,
                                         0x24306A, 0x3A2A6A, 0x6A4A7A, 0x5A6AA8, 0x8A9AD8, 0xD8E0FF, 0xFFFFFF,
                                         0xFFF2D0, 0xFFB868});
const Palette kVelvetPalette = paletteOf({0x0E0A1A, 0x1E1636, 0x2E2250, 0x3A2A5A, 0x1A3AC0, 0x2A5AD8, 0x4A82EC,
                                          0x6AAAF4, 0x9AE8FF, 0xD8DCE8, 0xFFFFFF, 0xFFF0B0, 0xC8A050, 0x8A6A2A,
                                          0x4A6AB0, 0x12102A});

// Collects results across all pictures: a failed write is reported and remembered in ok, but the
// remaining files are still attempted.
struct Writer {
    std::string folder;
    int count = 0;
    bool ok = true;
    void check(bool written, const std::string& name) {
        if (!written) {
            platform::diagnostic("cannot write " + folder + "/" + name);
            ok = false;
        }
        // Counts attempts, including failed ones, so the number is only meaningful while ok is
        // true.
        ++count;
    }
    void bmp24(const Canvas& c, const std::string& name) {
        check(platform::writeBmp24(c.toSurface(), folder + "/" + name), name);
    }
    // Dithering and file must use the same palette, because the pixels are matched to its colours
    // and the file carries its table.
    void bmp4(const Canvas& c, const std::string& name, const Palette& p) {
        check(platform::writeBmp4(ditherToPalette(c, p), folder + "/" + name, p), name);
    }
    // Colours as a 24-bit file, the silhouette as a 16-colour one.
    void sprite(const Canvas& figure, const std::string& andName, const std::string& orName, float outline) {
        // Both files come from one call so that picture and silhouette share the same outline.
        // They are checked separately, and a sprite therefore counts as two.
        SpritePair pair = makeSprite(figure, outline);
        check(platform::writeBmp24(pair.andImage, folder + "/" + andName), andName);
        check(platform::writeBmp4(pair.orImage, folder + "/" + orName, vgaPalette()), orName);
    }
};

}  // namespace

// Returns the number of files written, or -1 if any write failed; a full run gives 42. That is 18
// for the opening, 8 for backgrounds and brooch, 12 for the characters and 4 for the staff roll.
int writeAllPictures(const std::string& folder) {
    Writer w{folder};

    // The opening.
    for (int frame = 1; frame <= 13; ++frame)
        w.bmp24(drawTitleFrame(frame), "title0" + std::to_string(frame) + ".quv");
    w.bmp24(drawOpeningPicture(), "hoge.quv");
    w.sprite(drawOpeningFigure(), "hoge2.quv", "Mhoge2.quv", 1.0f);
    w.sprite(drawTitleLettering(), "moji.quv", "mmoji.quv", 1.0f);

    // Backgrounds of the scene view.
    auto scene = [&](void (*draw)(Canvas&), const std::string& name) {
        Canvas c(400, 280);
        draw(c);
        w.bmp24(c, name);
    };
    // The helper takes a plain function pointer, so drawSchool, which needs a second argument, is
    // wrapped in a lambda; it must not capture anything or it would not convert.
    scene([](Canvas& c) { drawSchool(c, false); }, "GAKKO.quv");
    scene(drawInfirmary, "HOKEN.quv");
    scene(drawRiverside, "Riverside.quv");
    scene(drawForest, "FOREST.quv");
    scene(drawCinema, "EIGAKAN.quv");
    scene(drawDream, "YUME.quv");
    {
        // Drawn outside the helper because that one saves 24-bit files, and this picture is stored
        // with its own sixteen colours.
        Canvas c(400, 280);
        drawStarHill(c);
        w.bmp4(c, "HOSHIZORA.quv", kNightPalette);
    }
    w.bmp4(drawBrooch(), "BROOCH.quv", kVelvetPalette);

    // Characters.
    const struct {
        // One row yields two files: "SAYA1" becomes SAYA1.quv for the colours and mSAYA1.quv for
        // the silhouette.
        Who who;
        Face face;
        const char* name;
    } people[] = {{Who::Saya, Face::Calm, "SAYA1"},       {Who::Saya, Face::Smile, "SAYA2"},
                  {Who::Saya, Face::Surprised, "SAYA3"},  {Who::Doctor, Face::Calm, "DOCTOR1"},
                  {Who::Doctor, Face::Smile, "DOCTOR2"},  {Who::Morvane, Face::Calm, "MORVANE1"}};
    for (const auto& p : people)
        w.sprite(drawCharacter(p.who, p.face), std::string(p.name) + ".quv", "m" + std::string(p.name) + ".quv",
                 0.45f);

    // Staff-roll pages, with room for the credits at the lower right.
    auto page = [&](void (*draw)(Canvas&), const std::string& name) {
        Canvas c(634, 436);
        draw(c);
        // Has to follow draw(), since it works on the finished picture.
        calmCreditArea(c);
        w.bmp24(c, name);
    };
    page(drawInfirmary, "docter.quv");
    page(drawForest, "mori.quv");
    page([](Canvas& c) { drawSchool(c, true); }, "school.quv");
    page(drawCinema, "movie.quv");
    return w.ok ? w.count : -1;
}

}  // namespace demo
