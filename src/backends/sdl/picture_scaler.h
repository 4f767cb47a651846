#pragma once
// Draws a frame at a size that is not a whole multiple of it (the largest of its shape a screen holds), one
// window row at a time, with one of three filters. Whole multiples are the window's own block widening.

#include <cstdint>
#include <vector>

namespace platform::sdl {

enum class ScaleFilter {
    Sharp,    // every frame pixel a block of window pixels, the window pixel across its edge mixed by cover
    Nearest,  // every window pixel the frame pixel under its centre: blocks of uneven widths
    Smooth,   // linear between the frame pixels' centres
};

// Mixes are in 64ths: finer steps show no more on screen, and they let the mix be a byte multiply.
inline constexpr int kShares = 64;

// One direction of the scaling: for each window pixel, the frame pixel it shows and how much of the next
// one it mixes in (0 … 63 of kShares).
struct ScaleAxis {
    std::vector<int> first;
    std::vector<uint8_t> mix;

    // frameSize frame pixels over windowSize window pixels (windowSize >= frameSize >= 1).
    ScaleAxis(int frameSize, int windowSize, ScaleFilter filter);
    int size() const { return int(first.size()); }
    // The frame pixel under window pixel i's centre, whatever the filter: where the mouse points.
    static int under(int i, int frameSize, int windowSize) {
        return int((int64_t(2 * i + 1) * frameSize) / (int64_t(2) * windowSize));
    }
    // The window pixels [lo, hi) whose picture takes anything from frame pixels [from, to).
    void windowSpan(int from, int to, int& lo, int& hi) const;
};

// Draws window rows of the scaled picture from a frame of 0x00RRGGBB pixels, the alpha byte or'd in.
class PictureScaler {
public:
    PictureScaler(int frameW, int frameH, int windowW, int windowH, ScaleFilter filter);
    int width() const { return columns_.size(); }
    int height() const { return rows_.size(); }
    const ScaleAxis& columns() const { return columns_; }
    const ScaleAxis& rows() const { return rows_; }

    // Picture row y, columns x0 … x1-1, into out (x1 - x0 pixels). Rows drawn in increasing order reuse
    // the frame rows already widened; call restart() when the frame changed.
    void drawRow(const uint32_t* frame, int framePitch, int y, int x0, int x1, uint32_t alpha, uint32_t* out);
    void restart();

private:
    const uint32_t* widened(const uint32_t* frame, int framePitch, int frameRow, int x0, int x1, uint32_t alpha);

    ScaleAxis columns_, rows_;
    // Per column: the next frame pixel (the same at the frame's edge); the shares of both, a byte each, for
    // each of the four bytes of a pixel; and the byte shuffle that picks the frame pixels of it and the three
    // columns after it out of the four frame pixels from its own (while those are in the frame).
    std::vector<int> nextColumn_;
    std::vector<uint8_t> columnShares_;
    std::vector<uint8_t> shuffles_;
    int shuffledUpTo_ = 0;  // columns from here on take the frame's pixels one by one
    struct Widened {
        int row = -1, x0 = 0, x1 = 0;
        uint32_t alpha = 0;
        std::vector<uint32_t> pixels;
        uint64_t used = 0;
    };
    Widened cache_[2];
    uint64_t uses_ = 0;
};

}  // namespace platform::sdl
