// Device contexts and pattern brushes over our surfaces.

#include "platform/surface/gdi.h"

#include <unordered_map>

namespace gdi {
namespace {

// Brushes live here between CreatePatternBrush and DeleteObject. Handles are never reused, so a stale
// handle cannot pick up a newer brush. Everything runs on the user-interface thread.
struct BrushTable {
    std::unordered_map<HGDIOBJ, platform::PatternBrush> brushes;
    HGDIOBJ next = 0x1000;
};

BrushTable& table() {
    static BrushTable t;
    return t;
}

const platform::PatternBrush* findBrush(HGDIOBJ handle) {
    auto& brushes = table().brushes;
    auto it = brushes.find(handle);
    return it == brushes.end() ? nullptr : &it->second;
}

}  // namespace

int32_t BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
    if (!dst || !dst->surface || !src || !src->surface) return 0;
    // The stock brush (0), or one deleted while still selected, draws as black.
    const platform::PatternBrush* brush = rop == platform::MERGECOPY ? findBrush(dst->brush) : nullptr;
    return platform::blit(*dst->surface, x, y, w, h, *src->surface, sx, sy, rop, brush);
}

HBRUSH CreatePatternBrush(const platform::Surface& image) {
    if (image.empty()) return 0;
    // An image smaller than the cell repeats across it, as the brush repeats across the destination.
    platform::PatternBrush brush;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) brush.cell[size_t(y * 8 + x)] = image.at(x % image.width(), y % image.height());
    BrushTable& t = table();
    HBRUSH handle = t.next++;
    t.brushes.emplace(handle, brush);
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || (object != 0 && !findBrush(object))) return 0;
    HGDIOBJ previous = dc->brush;
    dc->brush = object;
    return previous;
}

int32_t DeleteObject(HGDIOBJ object) {
    return table().brushes.erase(object) ? 1 : 0;
}

int liveBrushCount() { return int(table().brushes.size()); }

}  // namespace gdi
