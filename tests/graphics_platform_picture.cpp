// Picture decoding by content, the case-insensitive file lookup, and the writers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <unistd.h>

#include "platform/picture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// A BMP file with a BITMAPINFOHEADER, built byte by byte: palette colours as 0x00RRGGBB, pixel data
// exactly as it is stored (bottom row first, rows padded, or the RLE stream).
Bytes bmp(int width, int height, int bits, int compression, std::initializer_list<Pixel> palette, Bytes data) {
    Bytes b;
    uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
    b.push_back('B');
    b.push_back('M');
    le32(b, offset + uint32_t(data.size()));
    le32(b, 0);
    le32(b, offset);
    le32(b, 40);
    le32(b, uint32_t(width));
    le32(b, uint32_t(height));
    le16(b, 1);
    le16(b, uint32_t(bits));
    le32(b, uint32_t(compression));
    le32(b, uint32_t(data.size()));
    le32(b, 2835);
    le32(b, 2835);
    le32(b, uint32_t(palette.size()));
    le32(b, 0);
    for (Pixel p : palette) {
        b.push_back(blue(p));
        b.push_back(green(p));
        b.push_back(red(p));
        b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

constexpr Pixel K = 0x000000, W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;

struct BmpCase {
    const char* what;
    Bytes file;
    int width, height;
    std::vector<Pixel> topDown;  // expected pixels, top row first
};

std::vector<BmpCase> bmpCases() {
    const std::initializer_list<Pixel> six = {K, W, R, G, B, Y};
    return {
        {"1-bit", bmp(3, 2, 1, 0, {K, R}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}), 3, 2, {K, R, K, R, K, R}},
        {"4-bit", bmp(3, 2, 4, 0, six, {0x23, 0x40, 0, 0, 0x51, 0x00, 0, 0}), 3, 2, {Y, W, K, R, G, B}},
        {"8-bit", bmp(3, 2, 8, 0, six, {2, 3, 4, 0, 5, 1, 0, 0}), 3, 2, {Y, W, K, R, G, B}},
        {"24-bit",
         bmp(2, 2, 24, 0, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, /**/ 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}), 2, 2,
         {B, W, R, G}},
        // Bottom row: a run of four 1s; top row: three literal pixels (padded to a word) and a run of one 5.
        {"RLE8", bmp(4, 2, 8, 1, six, {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 5, 0, 1}), 4, 2, {R, G, B, Y, W, W, W, W}},
        // Bottom row: a run of four alternating 1, 2; top row: four literal pixels 3, 4, 5, 0.
        {"RLE4", bmp(4, 2, 4, 2, six, {4, 0x12, 0, 0, 0, 4, 0x34, 0x50, 0, 1}), 4, 2, {G, B, Y, K, W, R, W, R}},
    };
}

TEST(PictureDecode, BmpDepthsAndRunLengthEncodings) {
    for (const auto& c : bmpCases()) {
        std::string why;
        Picture p = decodePicture(c.file.data(), c.file.size(), &why);
        ASSERT_TRUE(p) << c.what << ": " << why;
        ASSERT_EQ(p->width(), c.width) << c.what;
        ASSERT_EQ(p->height(), c.height) << c.what;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(p->at(x, y), c.topDown[size_t(y * c.width + x)]) << c.what << " at " << x << "," << y;
    }
}

// One white pixel: screen 1 x 1 with a two-colour table, a graphic control extension, one image.
Bytes gif(uint8_t imageWidth) {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
            0x21, 0xF9, 4, 1, 0, 0, 0, 0,
            0x2C, 0, 0, 0, 0, imageWidth, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

TEST(PictureDecode, Gif) {
    Bytes good = gif(1);
    Picture p = decodePicture(good.data(), good.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 1);
    EXPECT_EQ(p->at(0, 0), W);
    // An image wider than its screen is refused before the decoder sees it.
    Bytes outside = gif(200);
    std::string why;
    EXPECT_EQ(decodePicture(outside.data(), outside.size(), &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST(PictureDecode, BadInputGivesNoPictureAndAReason) {
    Bytes noise = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    Bytes truncated = bmpCases()[3].file;
    truncated.resize(30);  // inside the info header
    // A header that claims 100000 x 100000 pixels in a file of a few bytes.
    Bytes huge = bmp(100000, 100000, 24, 0, {}, {0, 0, 0, 0});
    for (const Bytes* bytes : {&noise, &truncated, &huge}) {
        std::string why;
        EXPECT_EQ(decodePicture(bytes->data(), bytes->size(), &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_EQ(decodePicture(nullptr, 0, &why), nullptr);
}

// A scratch folder that the test makes its current directory, as the game's is.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("morvane_pictures_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static Surface sample() {
        Surface s(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) s.set(x, y, rgb(uint8_t(x * 60), uint8_t(y * 100), uint8_t(x * y * 20)));
        return s;
    }
    static void expectSame(const Surface& a, const Surface& b) {
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        EXPECT_EQ(a.pixels(), b.pixels());
    }
    fs::path old_, dir_;
};

TEST_F(PictureFiles, PngAndBmp24RoundTripWhateverTheExtension) {
    Surface s = sample();
    ASSERT_TRUE(writePng(s, "Sky.QUV"));
    ASSERT_TRUE(writeBmp24(s, "ground.quv"));
    std::string why;
    Picture png = loadPictureFile("sky.quv", &why);  // another letter case than on disk
    ASSERT_TRUE(png) << why;
    expectSame(*png, s);
    Picture bmp24 = loadPictureFile("GROUND.quv", &why);
    ASSERT_TRUE(bmp24) << why;
    expectSame(*bmp24, s);
}

TEST_F(PictureFiles, Bmp4MapsToTheNearestPaletteColour) {
    std::array<Pixel, 16> palette{};
    palette[1] = 0xFF0000;
    palette[2] = 0x0000FF;
    Surface s(3, 1);
    s.set(0, 0, 0xF01010);  // near red
    s.set(1, 0, 0x1010E0);  // near blue
    s.set(2, 0, 0x202020);  // near black
    ASSERT_TRUE(writeBmp4(s, "p.bmp", palette));
    Picture p = loadPictureFile("p.bmp");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->at(0, 0), 0xFF0000u);
    EXPECT_EQ(p->at(1, 0), 0x0000FFu);
    EXPECT_EQ(p->at(2, 0), 0x000000u);
    EXPECT_EQ(fs::file_size("p.bmp"), 14u + 40u + 64u + 4u);
}

TEST_F(PictureFiles, MissingOrTruncatedFileGivesNoPicture) {
    std::string why;
    EXPECT_EQ(loadPictureFile("none.quv", &why), nullptr);
    EXPECT_NE(why.find("none.quv"), std::string::npos);

    ASSERT_TRUE(writePng(sample(), "cut.quv"));
    fs::resize_file("cut.quv", fs::file_size("cut.quv") / 2);
    why.clear();
    EXPECT_EQ(loadPictureFile("cut.quv", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
