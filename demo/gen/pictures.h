#pragma once
// The demo's pictures: backgrounds, character sprites, the opening and the staff-roll pages.

#include <string>

#include "canvas.h"

namespace demo {

enum class Face { Calm, Smile, Surprised };
enum class Who { Saya, Doctor, Morvane };

// A bust-up character on a transparent 180 x 276 canvas.
Canvas drawCharacter(Who who, Face face);

// Scenes, drawn into any size: the design space is 400 x 280 and scales to the canvas.
void drawSchool(Canvas& c, bool dusk);
void drawInfirmary(Canvas& c);
void drawRiverside(Canvas& c);
void drawForest(Canvas& c);
void drawCinema(Canvas& c);
void drawStarHill(Canvas& c);
void drawDream(Canvas& c);
// Scattered stars over [0, width) x [0, yMax); light particles in a box.
void stars(Canvas& c, int count, uint32_t seed, float width, float yMax, float brightness);
void motes(Canvas& c, int count, uint32_t seed, float x0, float y0, float x1, float y1, Rgb col, float size);
// Darkens the lower right where the staff roll prints its lines.
void calmCreditArea(Canvas& c);

// The opening, at 634 x 436.
Canvas drawTitleFrame(int frame);  // 1 ... 13
Canvas drawOpeningPicture();       // hoge
Canvas drawOpeningFigure();        // hoge2, transparent
Canvas drawTitleLettering();       // moji, transparent
Canvas drawBrooch();               // the CG picture, 120 x 120

// Writes every picture of the game into the folder; returns the number of files written.
int writeAllPictures(const std::string& folder);

}  // namespace demo
