/*
 * Clips a frame to a view and draws it through one of sixteen row loops, picked by the effects
 * that the flags ask for. FrameBlitter collects the tables and counts from its variable arguments,
 * works out the visible rectangle and calls the loop from kFrameLoops. The plain and transparent
 * loops hand over to the pixel-run routines, while the others work pixel by pixel in FrameRow.
 * Shimmer is global state that FrameBlitter sets up before a shimmer draw and FrameRow advances,
 * so two such draws must not interleave.
 */
#include "core/shape_draw.h"

#include <cstdarg>
#include <cstring>

#include "core/pixel_runs.h"

int16_t ShimmerRowOffsets[8];
ShimmerState Shimmer = {ShimmerOffsets, 0, 256, 0};

namespace {

struct FrameEffects {
    // The first 256 bytes give each colour a level g, where 0xFF means opaque. Behind them lies
    // one 256-byte block per level, indexed by the destination colour: level 2 over colour 10
    // reads byte 256 + 512 + 10 = 778.
    const uint8_t* ghost = nullptr;
    const uint8_t* fade = nullptr;
    int32_t fadeCount = 0;
};

// One row of a variant. The steps run in the order transparent, shimmer, ghost, fade.
template <bool kTransparent, bool kGhost, bool kFade, bool kShimmer>
void FrameRow(const uint8_t* src, uint8_t* dst, int32_t count, const FrameEffects& effects) {
    constexpr bool kShimmerOnly = kShimmer && !kTransparent && !kGhost && !kFade;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t value = src[i];
        // A skipped pixel advances neither the shimmer accumulator nor the index.
        if (kTransparent && value == 0) continue;
        if constexpr (kShimmer) {
            // The accumulator spreads the distorted pixels evenly: each carry past 255 distorts
            // one. Rate 128 gives sums of 128, 256, 128, 256, so every second pixel is distorted;
            // rate 256 carries each time.
            const uint32_t sum = Shimmer.accumulator + static_cast<uint32_t>(Shimmer.rate);
            Shimmer.accumulator = static_cast<uint8_t>(sum);
            if (sum >= 256) {
                // The offsets point ahead of the pixel being written, so this picks up background
                // that the left-to-right, top-to-bottom drawing has not yet replaced.
                value = dst[i + Shimmer.table[Shimmer.index]];
                Shimmer.index = (Shimmer.index + 1) & 7;
            } else if (kShimmerOnly) {
                continue;  // an undistorted pixel is left as it is
            }
        }
        if constexpr (kGhost) {
            const uint8_t g = effects.ghost[value];
            if (g != 0xFF) value = effects.ghost[256 + 256 * g + dst[i]];
        }
        if constexpr (kFade) {
            // Each pass feeds the last result back into the table; a count of 0 leaves the colour
            // unchanged.
            for (int32_t n = 0; n < effects.fadeCount; ++n) value = effects.fade[value];
        }
        dst[i] = value;
    }
}

// Draws `rows` rows of a variant, the row loop inlined into the frame loop.
using FrameLoop = void (*)(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                           int32_t count, int32_t rows, const FrameEffects& effects);

template <bool kTransparent, bool kGhost, bool kFade, bool kShimmer>
void FrameRows(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t count,
               int32_t rows, const FrameEffects& effects) {
    // The shimmer index is not reset between rows: an opaque frame 10 pixels wide at full rate
    // starts its second row two places further on in the pattern of 8.
    for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
        FrameRow<kTransparent, kGhost, kFade, kShimmer>(src, dst, count, effects);
    }
}

void PlainFrame(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t count,
                int32_t rows, const FrameEffects&) {
    // Overlapping blocks are copied one row at a time from the top, so the block routine below is
    // given only blocks that do not overlap.
    if (BlocksOverlap(src, srcPitch, dst, dstPitch, count, rows)) {
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) CopyRow(dst, src, count);
        return;
    }
    CopyRows(dst, dstPitch, src, srcPitch, count, rows);
}

void TransparentFrame(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t count,
                      int32_t rows, const FrameEffects&) {
    if (BlocksOverlap(src, srcPitch, dst, dstPitch, count, rows)) {
        for (int32_t r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
            TransparentRowForward(src, dst, count);
        }
        return;
    }
    TransparentRows(dst, dstPitch, src, srcPitch, count, rows);
}

// Indexed by the variant number: +1 transparent, +2 ghost, +4 fade, +8 shimmer.
constexpr FrameLoop kFrameLoops[16] = {
    PlainFrame,
    TransparentFrame,
    FrameRows<false, true, false, false>,
    FrameRows<true, true, false, false>,
    FrameRows<false, false, true, false>,
    FrameRows<true, false, true, false>,
    FrameRows<false, true, true, false>,
    FrameRows<true, true, true, false>,
    FrameRows<false, false, false, true>,
    FrameRows<true, false, false, true>,
    FrameRows<false, true, false, true>,
    FrameRows<true, true, false, true>,
    FrameRows<false, false, true, true>,
    FrameRows<true, false, true, true>,
    FrameRows<false, true, true, true>,
    FrameRows<true, true, true, true>,
};

}  // namespace

// The variable arguments must match the flags exactly in order and type, as nothing here can check
// them. They are read before clipping, so even a frame that lies wholly outside the view resets
// the shimmer state.
void FrameBlitter(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels, PixelView& view,
                  uint32_t flags, ...) {
    if (!pixels) return;
    FrameEffects effects;
    int variant = (flags & kFrameTransparent) ? 1 : 0;
    va_list extra;
    va_start(extra, flags);
    if (flags & kFrameGhost) {
        effects.ghost = va_arg(extra, const uint8_t*);
        variant += 2;
    }
    if (flags & kFrameFade) {
        effects.fade = va_arg(extra, const uint8_t*);
        // Only the low six bits count: 63 is the most passes, and 64 becomes 0.
        effects.fadeCount = va_arg(extra, int32_t) & 63;
        variant += 4;
    }
    if (flags & kFrameShimmer) {
        const int32_t start = va_arg(extra, int32_t);
        Shimmer.accumulator = 0;
        Shimmer.rate = 256;
        // The sign selects the table and the magnitude the starting place: 10 starts at index 2 of
        // the same-row offsets, -3 at index 3 of the row-below offsets. The unsigned negation also
        // holds for the smallest int32_t.
        if (start >= 0) {
            Shimmer.table = ShimmerOffsets;
            Shimmer.index = start % 8;
        } else {
            const int32_t pitch = view.Pitch();
            for (int i = 0; i < 8; ++i)
                ShimmerRowOffsets[i] = static_cast<int16_t>(pitch - kShimmerRowBack[i]);
            Shimmer.table = ShimmerRowOffsets;
            Shimmer.index = static_cast<int32_t>((0u - static_cast<uint32_t>(start)) % 8u);
        }
        // The mask limits a given rate to 0 to 255, so 256 comes only from the default above. Rate
        // 0 never distorts a pixel.
        if (flags & kFrameShimmerRate) Shimmer.rate = va_arg(extra, int32_t) & 0xFF;
        variant += 8;
    }
    va_end(extra);
    if (flags & kFrameCentre) {
        x -= width / 2;
        y -= height / 2;
    }

    const int32_t viewWidth = view.Width();
    const int32_t viewHeight = view.Height();
    // A frame that just touches an edge passes these tests and is dropped by the size check
    // further down: x = -10 with width 10 leaves a drawWidth of 0.
    if ((x < 0 && x + width < 0) || (x > viewWidth && x + width > viewWidth)) return;
    if ((y < 0 && y + height < 0) || (y > viewHeight && y + height > viewHeight)) return;
    // The far edges must be taken before x and y move. With x = -4 and width 10 in a wide view,
    // right is 6, four columns are skipped, x becomes 0 and six columns are drawn.
    const int32_t right = x + width < viewWidth ? x + width : viewWidth;
    const int32_t bottom = y + height < viewHeight ? y + height : viewHeight;
    const int32_t skipColumns = x < 0 ? -x : 0;
    const int32_t skipRows = y < 0 ? -y : 0;
    x += skipColumns;
    y += skipRows;
    const int32_t drawWidth = right - x;
    const int32_t rows = bottom - y;
    if (drawWidth <= 0 || rows <= 0) return;

    const int32_t pitch = view.Pitch();
    uint8_t* dst = view.Offset() + x + static_cast<intptr_t>(y) * pitch;
    // Source rows stay `width` bytes apart however much is clipped: with width 10, two skipped
    // rows and four skipped columns start at byte 24.
    const uint8_t* src = pixels + static_cast<intptr_t>(skipRows) * width + skipColumns;
    kFrameLoops[variant](src, width, dst, pitch, drawWidth, rows, effects);
}
