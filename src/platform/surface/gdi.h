#pragma once
// The few drawing calls of the graphics interface the game uses, with its names, over our surfaces.
// A device context is a surface plus the brush selected into it; brushes are handles in a small table
// so that the game can create, select and delete them within one step as it always did.

#include <cstdint>

#include "platform/surface/surface.h"

namespace gdi {

using HGDIOBJ = uintptr_t;
using HBRUSH = HGDIOBJ;

struct DeviceContext {
    platform::Surface* surface = nullptr;
    HGDIOBJ brush = 0;  // 0: the stock brush
};
using HDC = DeviceContext*;

int32_t BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);
// Makes a pattern brush from the top-left 8 x 8 pixels of an image.
HBRUSH CreatePatternBrush(const platform::Surface& image);
// Selects a brush into a device context; returns the one it replaces.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int32_t DeleteObject(HGDIOBJ object);

// For tests: how many brushes exist right now.
int liveBrushCount();

}  // namespace gdi
