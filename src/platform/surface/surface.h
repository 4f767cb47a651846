#pragma once
// 32-bit pixel surfaces and the raster operations the game draws with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// 0x00RRGGBB; the top byte is always 0 so bitwise raster operations work on all three channels at once.
using Pixel = uint32_t;
constexpr Pixel rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
constexpr uint8_t red(Pixel p) { return uint8_t(p >> 16); }
constexpr uint8_t green(Pixel p) { return uint8_t(p >> 8); }
constexpr uint8_t blue(Pixel p) { return uint8_t(p); }

// A rectangle of pixels; empty when either side is 0 or less.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    Rect intersect(const Rect& o) const;
    // The smallest rectangle holding both (an empty one adds nothing).
    Rect unite(const Rect& o) const;
    Rect moved(int dx, int dy) const { return Rect{x + dx, y + dy, w, h}; }
    int64_t area() const { return empty() ? 0 : int64_t(w) * int64_t(h); }
    bool operator==(const Rect&) const = default;
};

// A surface's pixels are shared between copies until one of them is drawn on, and a surface that is one
// colour all over (a fresh one, or one just filled) holds no pixels until they are read or drawn on:
// the game keeps several window-sized picture boxes, most of them blank or showing a loaded picture.
// A pointer from row() stays valid until the surface is resized, filled, assigned or drawn over whole.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    Pixel* row(int y) { return writable().data() + size_t(y) * size_t(width_); }
    const Pixel* row(int y) const { return readable().data() + size_t(y) * size_t(width_); }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) {
        row(y)[x] = p;
        touch(Rect{x, y, 1, 1});
    }
    const std::vector<Pixel>& pixels() const { return readable(); }
    std::vector<Pixel>& pixels() { return writable(); }

    // Discards the content.
    void resize(int width, int height, Pixel fill = 0);
    void fill(Pixel p);
    void fillRect(int x, int y, int w, int h, Pixel p);  // clipped
    // Copies src onto this surface at (x, y), clipped.
    void draw(const Surface& src, int x, int y);
    // Scales src to fill the whole surface (nearest neighbour).
    void drawStretched(const Surface& src);
    // Becomes what src is, stamps and all, as an assignment would. When this holds pixels of its own at
    // src's size, what src changed since this one's stamp is copied into them: a front image that follows
    // a back buffer a glyph at a time then copies what was drawn, where sharing the back buffer's pixels
    // made its next drawing copy the whole surface into fresh memory. A change of all of src is shared,
    // and the pixels this one had become src's spare, which src's next drawing over all of it writes.
    void follow(const Surface& src);
    // For a drawing over all of the surface: pixels of its own to write, the old ones left to whoever
    // shares them, without copying them first (the spare a follower gave back, else fresh memory). Returns
    // the pixels it had, which an in-place operation reads from; null when it held none or had them alone
    // (it then writes over them as they are). One colour is written out first only when readsOwn (the
    // drawing reads the pixels it writes over).
    std::shared_ptr<const std::vector<Pixel>> rewriteWhole(bool readsOwn = true);

    // The colour of every pixel, when the surface is one colour and holds no pixels (nothing to read).
    std::optional<Pixel> uniformColor() const {
        return pixels_ ? std::nullopt : std::optional<Pixel>(uniform_);
    }
    // Whether the two hold the very same pixels (a copy not drawn on since); for tests and memory checks.
    bool sharesPixelsWith(const Surface& other) const { return pixels_ && pixels_ == other.pixels_; }

    // Changes, so a presenter can tell whether anything needs drawing again and where. Every change takes
    // a stamp no other surface ever had, and a copy keeps the stamps of what it copied, so a stamp names one
    // content: a presenter that showed the content of stamp v asks damageSince(v) what to draw again.
    uint64_t version() const { return version_; }
    void touch() { touch(Rect{0, 0, width_, height_}); }
    // Something was drawn within r (clipped to the surface).
    void touch(const Rect& r);
    // Where this surface may differ from the content it had at stamp v: nothing when v is its stamp now,
    // the whole surface when v is no stamp of its recent past (another surface's, or too long ago).
    Rect damageSince(uint64_t v) const;

private:
    const std::vector<Pixel>& readable() const {
        if (!pixels_) materialize();
        return *pixels_;
    }
    std::vector<Pixel>& writable() {
        if (!pixels_ || pixels_.use_count() > 1) own();
        return *pixels_;
    }
    void materialize() const;  // the uniform colour, written out
    void own();                // pixels of our own, unshared
    std::shared_ptr<std::vector<Pixel>> takeSpare();  // the spare when it fits and nobody else holds it

    int width_ = 0;
    int height_ = 0;
    mutable std::shared_ptr<std::vector<Pixel>> pixels_;  // null: every pixel is uniform_
    Pixel uniform_ = 0;
    // Pixels of this size nobody shows any more: a front image that followed this surface by sharing its
    // pixels gives back the ones it had, and the next drawing over all of this one writes into them.
    // A copy of the surface shows another picture and starts without one.
    struct Spare {
        std::shared_ptr<std::vector<Pixel>> pixels;
        Spare() = default;
        Spare(const Spare&) {}
        Spare& operator=(const Spare&) {
            pixels.reset();
            return *this;
        }
        Spare(Spare&&) noexcept = default;
        Spare& operator=(Spare&&) noexcept = default;
    };
    mutable Spare spare_;
    uint64_t version_ = newStamp();
    // The last few changes, oldest first: each the stamp before it and where it drew. A resize starts over.
    static constexpr int kDamageLog = 8;
    struct Change {
        uint64_t before = 0;
        Rect area;
    };
    std::array<Change, kDamageLog> log_{};
    int logSize_ = 0;
    static uint64_t newStamp();
};

// Raster operation codes of the graphics interface the game was written for.
enum RasterOp : uint32_t {
    SRCCOPY = 0x00CC0020,     // D = S
    NOTSRCCOPY = 0x00330008,  // D = ~S
    SRCPAINT = 0x00EE0086,    // D = D | S
    SRCAND = 0x008800C6,      // D = D & S
    MERGECOPY = 0x00C000CA,   // D = S & P
};

// An 8 x 8 pattern; destination pixel (x, y) of a blit meets cell (x mod 8, y mod 8), counted from the
// destination surface's own top-left corner.
struct PatternBrush {
    std::array<Pixel, 64> cell{};
};

// Per-pixel blit, clipped to both surfaces. Returns non-zero when the operation is known (as the original
// API did); an unknown operation draws nothing and returns 0. MERGECOPY without a brush uses an all-black one.
int32_t blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, uint32_t rop,
             const PatternBrush* brush = nullptr);

}  // namespace platform
