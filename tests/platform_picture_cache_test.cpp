// Pictures decoded once and shared while their file is unchanged, within a bound; large BMPs read straight
// into their pixels.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "platform/window/controls.h"
#include "platform/picture/picture.h"
#include "platform/picture/picture_cache.h"
#include "platform/window/headless_host.h"
#include "test_support.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A w x h picture whose every pixel tells where it is and which picture it belongs to.
Surface pattern(int w, int h, int seed) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.row(y)[x] = rgb(uint8_t(x * 3 + seed), uint8_t(y * 5), uint8_t(x ^ y ^ seed));
    return s;
}

// The header of an uncompressed bottom-up 24-bit BMP; the rows are what the caller writes after it.
std::string bmp24Header(int w, int h) {
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u, image = stride * uint32_t(h);
    std::string b = "BM";
    auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(char(v >> (8 * i)));
    };
    le(54 + image, 4), le(0, 4), le(54, 4), le(40, 4), le(uint32_t(w), 4), le(uint32_t(h), 4), le(1, 2), le(24, 2);
    le(0, 4), le(image, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    return b;
}

// The pictures of a host of its own, whose window shows the boxes.
class PictureCache : public ::testing::Test {
protected:
    void SetUp() override { host.loop().setMainForm(form); }
    Picture loadPictureFile(const std::string& name) { return host.pictures().load(name); }
    void readPictureAhead(const std::string& name) { host.pictures().readAhead(name); }
    PictureCacheStats pictureCacheStats() { return host.pictures().stats(); }
    void setPictureCacheLimit(size_t bytes) { host.pictures().setLimit(bytes); }

    testing_support::TempGameDir dir_;
    HeadlessHost host{false, {}, testing_support::adapters()};
    Form form{"form"};
};

TEST_F(PictureCache, TheSameFileIsDecodedOnceAndSharedWhereverItIsShown) {
    ASSERT_TRUE(writeBmp24(pattern(40, 30, 1), "GAKKO.quv"));
    // A background the view shows and the next record names again, in another letter case.
    Picture first = loadPictureFile("gakko.quv");
    Picture again = loadPictureFile("GAKKO.quv");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(pictureCacheStats().decodes, 1u);
    EXPECT_EQ(pictureCacheStats().shared, 1u);

    // Two boxes show it; drawing on one reaches neither the picture nor the other box.
    PictureBox view("view"), master("master");
    for (PictureBox* box : {&view, &master}) {
        form.addChild(*box);
        box->setBorderStyle(BorderStyle::None);
        box->setBounds(0, 0, 40, 30);
        box->LoadPicture(u"GAKKO.quv");
    }
    EXPECT_EQ(pictureCacheStats().decodes, 1u);
    view.backBuffer().fillRect(0, 0, 10, 10, rgb(255, 0, 0));
    EXPECT_EQ(master.backBuffer().pixels(), first->pixels());
    EXPECT_EQ(first->pixels(), pattern(40, 30, 1).pixels());
    EXPECT_NE(view.backBuffer().at(0, 0), first->at(0, 0));
}

TEST_F(PictureCache, AFileWrittenSinceIsReadAgain) {
    ASSERT_TRUE(writeBmp24(pattern(8, 8, 1), "hoge.quv"));
    Picture before = loadPictureFile("hoge.quv");
    ASSERT_TRUE(before);
    // The same size, rewritten in place (as an editor saves it under --watch): only the time tells.
    ASSERT_TRUE(writeBmp24(pattern(8, 8, 2), "hoge.quv"));
    fs::last_write_time("hoge.quv", fs::last_write_time("hoge.quv") + std::chrono::seconds(2));
    Picture after = loadPictureFile("hoge.quv");
    ASSERT_TRUE(after);
    EXPECT_EQ(pictureCacheStats().decodes, 2u);
    EXPECT_EQ(after->pixels(), pattern(8, 8, 2).pixels());
    EXPECT_EQ(before->pixels(), pattern(8, 8, 1).pixels());
}

TEST_F(PictureCache, APictureReplacedInPlaceWithItsOldTimeIsReadAgain) {
    ASSERT_TRUE(writeBmp24(pattern(8, 8, 1), "hoge.quv"));
    const auto written = fs::last_write_time("hoge.quv");
    Picture before = loadPictureFile("hoge.quv");
    ASSERT_TRUE(before);
    // A tool writes a picture of the same size in place and gives it back its time to the nanosecond (cp -p,
    // rsync): only the change time, which the kernel sets at its clock's tick, tells.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(writeBmp24(pattern(8, 8, 2), "hoge.quv"));
    fs::last_write_time("hoge.quv", written);
    ASSERT_EQ(fs::last_write_time("hoge.quv"), written);
    Picture after = loadPictureFile("hoge.quv");
    ASSERT_TRUE(after);
    EXPECT_EQ(pictureCacheStats().decodes, 2u);
    EXPECT_EQ(after->pixels(), pattern(8, 8, 2).pixels());
}

// Pictures asked for again are kept once nobody holds them, the least recently used going first past the
// bound; a picture shown once is not kept, and one still held is shared whatever its size.
TEST_F(PictureCache, TheBoundHolds) {
    const size_t one = 64 * 64 * sizeof(Pixel);
    setPictureCacheLimit(2 * one);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(writeBmp24(pattern(64, 64, i), "p" + std::to_string(i) + ".quv"));
    for (int i = 0; i < 4; ++i)
        for (int twice = 0; twice < 2; ++twice) ASSERT_TRUE(loadPictureFile("p" + std::to_string(i) + ".quv"));
    EXPECT_EQ(pictureCacheStats().decodes, 8u);  // each let go of between its two loads
    EXPECT_EQ(pictureCacheStats().heldBytes, 2 * one);
    ASSERT_TRUE(loadPictureFile("p3.quv"));  // kept
    EXPECT_EQ(pictureCacheStats().decodes, 8u);
    ASSERT_TRUE(loadPictureFile("p0.quv"));  // let go of for p2 and p3
    EXPECT_EQ(pictureCacheStats().decodes, 9u);
    EXPECT_LE(pictureCacheStats().heldBytes, 2 * one);

    ASSERT_TRUE(writeBmp24(pattern(200, 100, 9), "big.quv"));
    Picture shown = loadPictureFile("big.quv");
    EXPECT_EQ(loadPictureFile("big.quv"), shown);
    EXPECT_EQ(loadPictureFile("big.quv"), shown);
    EXPECT_EQ(pictureCacheStats().decodes, 10u);
    EXPECT_LE(pictureCacheStats().heldBytes, 2 * one);

    ASSERT_TRUE(writeBmp24(pattern(64, 64, 7), "once.quv"));
    const size_t held = pictureCacheStats().heldBytes;
    ASSERT_TRUE(loadPictureFile("once.quv"));
    EXPECT_EQ(pictureCacheStats().heldBytes, held);
}

// A picture read ahead (the opening's first while the window is made) is the one its first load gets, and
// is kept no longer than that load: a title frame shown once is let go of as if it had been read then.
TEST_F(PictureCache, APictureReadAheadServesItsFirstLoadAndIsNotKeptAfterIt) {
    const size_t one = 40 * 30 * sizeof(Pixel);
    ASSERT_TRUE(writeBmp24(pattern(40, 30, 4), "title01.quv"));
    readPictureAhead("TITLE01.quv");
    readPictureAhead("title01.quv");  // already there: not read again
    readPictureAhead("missing.quv");  // nothing to read: nothing kept
    EXPECT_EQ(pictureCacheStats().decodes, 1u);
    EXPECT_EQ(pictureCacheStats().heldBytes, one);
    Picture shown = loadPictureFile("title01.quv");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels(), pattern(40, 30, 4).pixels());
    EXPECT_EQ(pictureCacheStats().decodes, 1u);
    EXPECT_EQ(pictureCacheStats().heldBytes, 0u);
    shown.reset();
    ASSERT_TRUE(loadPictureFile("title01.quv"));
    EXPECT_EQ(pictureCacheStats().decodes, 2u);

    // Past the bound, a picture read ahead goes as a kept one does.
    setPictureCacheLimit(one);
    ASSERT_TRUE(writeBmp24(pattern(40, 30, 5), "title02.quv"));
    ASSERT_TRUE(writeBmp24(pattern(40, 30, 6), "title03.quv"));
    readPictureAhead("title02.quv");
    readPictureAhead("title03.quv");
    EXPECT_EQ(pictureCacheStats().heldBytes, one);
    ASSERT_TRUE(loadPictureFile("title03.quv"));
    EXPECT_EQ(pictureCacheStats().decodes, 4u);
    EXPECT_EQ(pictureCacheStats().heldBytes, 0u);
}

// Rows are read from the file a window at a time: a picture larger than one window, whose rows straddle
// the windows' edges, decodes as it does from memory.
TEST_F(PictureCache, ALargeBmpReadFromItsFileIsTheSameAsFromMemory) {
    const Surface s = pattern(301, 1200, 3);  // 903 bytes a row padded to 904: no row ends on a window's edge
    ASSERT_TRUE(writeBmp24(s, "wide.quv"));
    std::ifstream in("wide.quv", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture fromFile = loadPictureFile("wide.quv");
    Picture fromMemory = decodePicture(testing_support::kLibraryDecoders, bytes.data(), bytes.size());
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromFile->pixels(), s.pixels());
    EXPECT_EQ(fromMemory->pixels(), s.pixels());
}

// A 4096 x 2048 background: the file is over the cap for files read whole, but is read into its pixels a
// window at a time, and taking it costs the process little more than its pixels (not the file, SDL's
// surface, a converted copy and a box's resized buffer on top).
TEST_F(PictureCache, ALargeBackgroundCostsItsPixelsOnly) {
    const int w = 4096, h = 2048;
    const size_t pixelBytes = size_t(w) * h * sizeof(Pixel);
    {
        std::ofstream out("large.quv", std::ios::binary);
        out << bmp24Header(w, h);
        std::string row(size_t(w) * 3, '\0');
        for (int x = 0; x < w; ++x) row[size_t(x) * 3 + 2] = char(x);  // red rises along each row
        for (int y = 0; y < h; ++y) out << row;
    }
    ASSERT_GT(fs::file_size("large.quv"), uint64_t(16u << 20));
    ASSERT_TRUE(writeBmp24(pattern(400, 280, 1), "small.quv"));
    testing_support::ChildResult result = testing_support::inChild([&] {
        // The box held the record before's picture.
        PictureBox master("Master");
        form.addChild(master);
        master.setAutoSize(true);
        master.LoadPicture(u"small.quv");
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        master.LoadPicture(u"large.quv");
        CHILD_CHECK(master.picture());
        CHILD_CHECK(master.picture()->width() == w && master.picture()->height() == h);
        CHILD_CHECK(master.picture()->at(200, 7) == rgb(200, 0, 0));
        CHILD_CHECK(master.backBuffer().sharesPixelsWith(*master.picture()));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const size_t grownBytes = size_t(after.ru_maxrss - before.ru_maxrss) * 1024;
        std::fprintf(stderr, "peak grew by %zu bytes for %zu bytes of pixels\n", grownBytes, pixelBytes);
        CHILD_CHECK(grownBytes < pixelBytes + pixelBytes / 4);
        return 0;
    });
    EXPECT_EQ(result.code, 0) << result.stderrText;
}

}  // namespace
