/*
 * Stretches or shrinks a rectangle of pixels from one view into another by picking the nearest
 * earlier source pixel, without blending. PlanScaleBlit first clips the rectangle against both
 * views and works out the stepping; ScaleBlit then walks the planned rows and hands each to
 * ScaleRow. Columns advance by a 16.16 fixed-point step, rows by whole source rows plus a running
 * remainder. The two DrawTable functions instead pass their arguments on to the routines held in
 * DrawRoutineTable.
 */
#include "core/scale_blit.h"

#include "core/block_clip.h"
#include "core/pixel_runs.h"
#include "core/video_state.h"

namespace {

// Multiplies unsigned so that a large product wraps instead of overflowing a signed type, then
// divides signed, truncating towards zero. The denominator must not be 0; PlanScaleBlit rejects
// empty sizes before calling.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(numerator)) /
           denominator;
}

constexpr uint32_t kDouble = 0x8000;  // two destination pixels for each source pixel
constexpr uint32_t kHalve = 0x20000;  // every second source pixel

// The plain 2× enlargement and reduction, sixteen source or destination bytes at a time; the rest of
// the row goes through the general loop. Returns the columns done.
int32_t PlainRowFast(const uint8_t* source, uint8_t* destination, int32_t columns, uint32_t step) {
    int32_t i = 0;
    if (step == kDouble) {
        for (; i + 32 <= columns; i += 32) {
            const __m128i s = Load128(source + i / 2);
            Store128(destination + i, _mm_unpacklo_epi8(s, s));
            Store128(destination + i + 16, _mm_unpackhi_epi8(s, s));
        }
    } else if (step == kHalve) {
        const __m128i low = _mm_set1_epi16(0x00FF);
        // A block loads source bytes 2i to 2i + 31 but its last column needs just 2i + 30. Asking
        // for a 17th column, which reads byte 2i + 32, keeps the load inside the row.
        for (; i + 17 <= columns; i += 16) {
            const __m128i a = _mm_and_si128(Load128(source + 2 * i), low);
            const __m128i b = _mm_and_si128(Load128(source + 2 * i + 16), low);
            Store128(destination + i, _mm_packus_epi16(a, b));
        }
    }
    return i;
}

template <bool kTransparent, bool kRemap>
void ScaleRowLoop(const uint8_t* source, uint8_t* destination, int32_t columns, uint32_t step,
                  const uint8_t* remap) {
    int32_t i = 0;
    if constexpr (!kTransparent && !kRemap) i = PlainRowFast(source, destination, columns, step);
    // Resumes where the fast path stopped: 40 doubled columns leave i at 32, and 32 × 0x8000 >> 16
    // is source pixel 16.
    uint32_t fraction = step * static_cast<uint32_t>(i);
    for (; i < columns; ++i, fraction += step) {
        const uint8_t c = source[fraction >> 16];
        // Colour 0 is tested before the remap, so a colour that the remap turns into 0 is still
        // written.
        if (kTransparent && c == 0) continue;
        destination[i] = kRemap ? remap[c] : c;
    }
}

}  // namespace

// Picks the loop once per row, so the pixel loop carries no run-time tests of the two options. A
// null remap means colours are copied unchanged.
void ScaleRow(const uint8_t* source, uint8_t* destination, int32_t columns, uint32_t step, bool transparent,
              const uint8_t* remap) {
    if (transparent) {
        remap ? ScaleRowLoop<true, true>(source, destination, columns, step, remap)
              : ScaleRowLoop<true, false>(source, destination, columns, step, remap);
    } else {
        remap ? ScaleRowLoop<false, true>(source, destination, columns, step, remap)
              : ScaleRowLoop<false, false>(source, destination, columns, step, remap);
    }
}

bool PlanScaleBlit(const PixelView& source, const PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                   int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, ScalePlan& plan) {
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return false;
    // Source edges against the source view; the destination edges follow by the ratio dw / sw,
    // measured from the unclipped corner.
    if (CornerCode(sx, sy, source.Width(), source.Height()) &
        CornerCode(sx + sw, sy + sh, source.Width(), source.Height())) {
        return false;
    }
    int32_t sx0 = sx, sy0 = sy;
    int32_t dx0 = dx, dy0 = dy, dx1 = dx + dw, dy1 = dy + dh;
    // With sx -4, sw 16 and dw 32, four source columns are missing, so the destination starts
    // Scale(4, 32, 16) = 8 pixels further right.
    if (sx0 < 0) {
        dx0 = dx + Scale(0 - sx, dw, sw);
        sx0 = 0;
    }
    if (sy0 < 0) {
        dy0 = dy + Scale(0 - sy, dh, sh);
        sy0 = 0;
    }
    if (sx + sw > source.Width()) dx1 = dx + Scale(source.Width() - sx, dw, sw);
    if (sy + sh > source.Height()) dy1 = dy + Scale(source.Height() - sy, dh, sh);
    // Destination edges against the destination view; the source start follows by sw / dw.
    if (CornerCode(dx0, dy0, destination.Width(), destination.Height()) &
        CornerCode(dx1, dy1, destination.Width(), destination.Height())) {
        return false;
    }
    if (dx0 < 0) {
        // The reverse ratio: dx0 -6 with sw 16 and dw 32 moves the source start on by 3.
        sx0 += Scale(0 - dx0, sw, dw);
        dx0 = 0;
    }
    if (dy0 < 0) {
        sy0 += Scale(0 - dy0, sh, dh);
        dy0 = 0;
    }
    // Cutting the right or bottom edge needs no source change, since the loops simply stop sooner.
    if (dx1 > destination.Width()) dx1 = destination.Width();
    if (dy1 > destination.Height()) dy1 = destination.Height();
    plan.columns = dx1 - dx0;
    plan.rows = dy1 - dy0;
    if (plan.columns <= 0 || plan.rows <= 0) return false;
    plan.source = PixelAt(source, sx0, sy0);
    plan.sourcePitch = source.Pitch();
    plan.destinationX = dx0;
    plan.destinationY = dy0;
    // Uses the unclipped sizes, so clipping leaves the ratio alone: sw 16 and dw 32 give 0x8000.
    // The dividend is 64 bits wide because sw << 16 would not fit 32 bits from 65536 on.
    plan.step = static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(sw)) << 16) /
                                      static_cast<uint32_t>(dw));
    plan.rowAdvance = sh / dh;
    plan.rowRemainder = sh % dh;
    plan.destinationHeight = dh;
    return true;
}

void ScaleBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
               int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t transparent,
               const uint8_t* remap) {
    ScalePlan plan;
    if (!PlanScaleBlit(source, destination, sx, sy, dx, dy, sw, sh, dw, dh, plan)) return;
    const uint8_t* src = plan.source;
    uint8_t* dst = PixelAt(destination, plan.destinationX, plan.destinationY);
    // Spreads sh % dh over the rows without dividing again: each row adds the remainder, and once
    // the sum passes zero the source moves one extra row and the height is taken off.
    int32_t error = -plan.destinationHeight;
    for (int32_t row = 0; row < plan.rows; ++row, dst += destination.Pitch()) {
        ScaleRow(src, dst, plan.columns, plan.step, transparent != 0, remap);
        src += static_cast<intptr_t>(plan.rowAdvance) * plan.sourcePitch;
        error += plan.rowRemainder;
        if (error > 0) {
            src += plan.sourcePitch;
            error -= plan.destinationHeight;
        }
    }
}

void DrawTableToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                       uint32_t length) {
    DrawRoutineTable.toBuffer(view, x, y, w, h, buffer, length);
}

void DrawTableScale(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                    int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t transparent,
                    const uint8_t* remap) {
    DrawRoutineTable.scaleToScreen(source, destination, sx, sy, dx, dy, sw, sh, dw, dh, transparent, remap);
}
