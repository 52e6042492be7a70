#pragma once

#include <cstdint>

#include "core/surface.h"

// Rectangle clipping shared by the block copies. A corner gets outcode 8 left of the area, 4 right of
// it, 2 above and 1 below; the far corner lies one past the bottom-right pixel, so a block that ends
// exactly at the edge is inside.

constexpr int kOutLeft = 8;
constexpr int kOutRight = 4;
constexpr int kOutAbove = 2;
constexpr int kOutBelow = 1;

inline int CornerCode(int32_t x, int32_t y, int32_t width, int32_t height) {
    int code = 0;
    if (x < 0) code |= kOutLeft;
    if (x > width) code |= kOutRight;
    if (y < 0) code |= kOutAbove;
    if (y > height) code |= kOutBelow;
    return code;
}

// A block clipped to an area: its start, its size, and how far the start moved in.
struct ClippedBlock {
    int32_t x, y, w, h;
    int32_t skipX, skipY;
};

// Clips the block at x, y of size w × h to width × height; false when nothing is left.
inline bool ClipBlock(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, int32_t height,
                      ClippedBlock& out) {
    int32_t endX = x + w;
    int32_t endY = y + h;
    if (CornerCode(x, y, width, height) & CornerCode(endX, endY, width, height)) return false;
    out.skipX = x < 0 ? -x : 0;
    out.skipY = y < 0 ? -y : 0;
    x += out.skipX;
    y += out.skipY;
    if (endX > width) endX = width;
    if (endY > height) endY = height;
    out.x = x;
    out.y = y;
    out.w = endX - x;
    out.h = endY - y;
    return out.w > 0 && out.h > 0;
}

// True when the block is not empty and lies wholly inside the view (ClipBlock leaves it as it is).
inline bool BlockInside(int32_t x, int32_t y, int32_t w, int32_t h, const PixelView& view) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && int64_t{x} + w <= view.Width() &&
           int64_t{y} + h <= view.Height();
}

inline uint8_t* PixelAt(const PixelView& view, int32_t x, int32_t y) {
    return view.Offset() + x + static_cast<intptr_t>(y) * view.Pitch();
}

// The linear address of a pixel of a view that may be larger than its memory (a banked screen).
inline uintptr_t LinearAddress(const PixelView& view, int32_t x, int32_t y) {
    return reinterpret_cast<uintptr_t>(view.Offset()) + static_cast<uintptr_t>(x) +
           static_cast<uintptr_t>(static_cast<intptr_t>(y) * view.Pitch());
}
