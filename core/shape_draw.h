#pragma once

#include <cstdint>

#include "core/surface.h"

// The frame blitter: draws one unpacked frame (width × height colour bytes, row after row) into a
// view, clipped to it, with optional effects chosen by the flag word. The extra arguments follow the
// seven fixed ones in this order, each present only when its flag is set: ghost table (0x1000), fade
// table and fade count (0x0100), shimmer start (0x0200), shimmer rate (0x4000).

constexpr uint32_t kFrameCentre = 0x0020;       // x −= width / 2, y −= height / 2 before clipping
constexpr uint32_t kFrameTransparent = 0x0040;  // source colour 0 leaves the destination unchanged
constexpr uint32_t kFrameFade = 0x0100;         // through a remap table, repeated
constexpr uint32_t kFrameShimmer = 0x0200;      // pixels replaced by nearby background pixels
constexpr uint32_t kFrameGhost = 0x1000;        // translucency through a ghost table
constexpr uint32_t kFrameShimmerRate = 0x4000;  // a shimmer rate other than every pixel

// Same-row shimmer offsets (pixels to the right), and the pattern of the row-below offsets, each
// subtracted from the pitch (one row down and 1 to 5 pixels to the left).
constexpr int16_t ShimmerOffsets[8] = {1, 3, 2, 5, 2, 3, 4, 1};
constexpr int16_t kShimmerRowBack[8] = {1, 3, 2, 5, 2, 4, 3, 1};
// Built by every shimmer draw from the view's pitch: pitch − kShimmerRowBack[i].
extern int16_t ShimmerRowOffsets[8];

// Shimmer state shared by the row loops of one draw (the blitter is not re-entrant).
struct ShimmerState {
    const int16_t* table;
    int32_t index;  // 0 to 7
    int32_t rate;   // 0 to 256
    uint8_t accumulator;
};
extern ShimmerState Shimmer;

void FrameBlitter(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels, PixelView& view,
                  uint32_t flags, ...);
