/*
 * Draws into and copies between views of one byte per pixel, addressed by a start pointer and a
 * pitch. Lines are clipped one end point at a time and then walked pixel by pixel. Block copies
 * are cut to the views first, and a copy between views then picks its direction by whether and how
 * the two blocks overlap. The copy to the screen compares the source with a shadow buffer and
 * writes where they differ, hiding the cursor through installed callbacks when it is in the way.
 * The pointer to those callbacks is the only state kept between calls.
 */
#include "core/draw_primitives.h"

#include "core/block_clip.h"
#include "core/pixel_runs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Works on a raw address without a bounds test. Neither w nor h may be negative, as memset would
// take the converted value as a huge size.
void FillRows(uint8_t* at, int32_t pitch, int32_t w, int32_t h, uint8_t colour) {
    if (w == pitch) {
        std::memset(at, colour, static_cast<size_t>(w) * h);  // contiguous rows: one run
        return;
    }
    for (int32_t row = 0; row < h; ++row, at += pitch) std::memset(at, colour, static_cast<size_t>(w));
}

// Line clipping (Cohen–Sutherland against 0..width−1 × 0..height−1).
constexpr int kLineAbove = 1;
constexpr int kLineBelow = 2;
constexpr int kLineLeft = 4;
constexpr int kLineRight = 8;

// Sets one bit for each side the point lies beyond, so 0 means inside. With maxX 319 and maxY 199,
// the point (-5, 210) gets kLineLeft | kLineBelow, which is 6.
int LineCode(int32_t x, int32_t y, int32_t maxX, int32_t maxY) {
    int code = 0;
    if (y < 0) code |= kLineAbove;
    if (y > maxY) code |= kLineBelow;
    if (x < 0) code |= kLineLeft;
    if (x > maxX) code |= kLineRight;
    return code;
}

// 32-bit product divided toward zero.
int32_t Interpolate(int32_t delta, int32_t numerator, int32_t denominator) {
    // Multiplied as unsigned, so that a large product wraps instead of being a signed overflow,
    // which is undefined. For 7, 3 and -2 the result is 21 / -2 = -10.
    const int32_t product =
        static_cast<int32_t>(static_cast<uint32_t>(delta) * static_cast<uint32_t>(numerator));
    return product / denominator;
}

// Moves (x, y) onto the edge its code names; the corner codes choose an axis as the clipper does.
void ClipLinePoint(int code, int32_t& x, int32_t& y, int32_t ox, int32_t oy, int32_t maxX, int32_t maxY) {
    // A point beyond a single side has one axis to move along. Past a corner, above-left and
    // below-right go to the vertical edge and the other two to the horizontal one. If the point is
    // still outside afterwards, the caller's next round moves it again.
    bool useX;
    switch (code) {
        case kLineAbove | kLineLeft:
        case kLineBelow | kLineRight: useX = true; break;
        case kLineBelow | kLineLeft:
        case kLineAbove | kLineRight: useX = false; break;
        default: useX = (code & (kLineLeft | kLineRight)) != 0; break;
    }
    if (useX) {
        const int32_t edge = (code & kLineLeft) ? 0 : maxX;
        // Needs the old x, so x is set afterwards. From (-10, 0) towards (30, 40), y becomes 0 +
        // 40 × 10 / 40 = 10 at x = 0. The divisor is not zero, because the caller has already
        // dropped lines with both ends beyond the same side.
        y = y + Interpolate(oy - y, edge - x, ox - x);
        x = edge;
    } else {
        const int32_t edge = (code & kLineAbove) ? 0 : maxY;
        x = x + Interpolate(ox - x, edge - y, oy - y);
        y = edge;
    }
}

// Bresenham's walk along the major axis: major + 1 pixels, the error term starting at major / 2.
void WalkLine(uint8_t* at, int32_t major, int32_t minor, intptr_t majorStep, intptr_t minorStep,
              uint8_t colour) {
    // With major 4 and minor 2 the error starts at 2 and the five pixels get minor offsets 0, 0,
    // 1, 1, 2, which ends exactly on the far point. The address moves once more after the last
    // pixel but is not written.
    int32_t error = major / 2;
    for (int32_t i = 0; i <= major; ++i) {
        *at = colour;
        at += majorStep;
        error -= minor;
        if (error < 0) {
            error += major;
            at += minorStep;
        }
    }
}

// Draws a line whose end points lie inside the view.
void DrawInsideLine(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    // With the upper point first, the walk only ever adds the pitch, and a sloping line gets the
    // same pixels whichever end was given first.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int32_t pitch = view.Pitch();
    if (y1 == y2) {
        const int32_t left = x1 < x2 ? x1 : x2;
        // Both ends count: x from 3 to 7 is 4 + 1 = 5 bytes.
        std::memset(PixelAt(view, left, y1), colour, static_cast<size_t>(std::abs(x2 - x1)) + 1);
        return;
    }
    const int32_t dy = y2 - y1;
    uint8_t* at = PixelAt(view, x1, y1);
    if (x1 == x2) {
        for (int32_t i = 0; i <= dy; ++i, at += pitch) *at = colour;
        return;
    }
    const int32_t dx = std::abs(x2 - x1);
    const int32_t stepX = x2 > x1 ? 1 : -1;
    // Walking along the longer side sets one pixel per step and leaves no gaps. With equal sides
    // every step is diagonal.
    if (dx >= dy) {
        WalkLine(at, dx, dy, stepX, pitch, colour);
    } else {
        WalkLine(at, dy, dx, pitch, stepX, colour);
    }
}

// Null means there is no cursor to keep out of the way.
const ShadowBlitCursor* shadowCursor = nullptr;

}  // namespace

void ViewClear(PixelView& view, uint8_t colour) {
    if (view.Width() <= 0 || view.Height() <= 0) return;
    FillRows(view.Offset(), view.Pitch(), view.Width(), view.Height(), colour);
}

void ViewFillBox(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    // Only the low 16 bits count, read as signed: 65541 becomes 5 and 40000 becomes -25536. This
    // comes before the corners are sorted, as it can change which one is smaller.
    int32_t left = static_cast<int16_t>(x1);
    int32_t top = static_cast<int16_t>(y1);
    int32_t right = static_cast<int16_t>(x2);
    int32_t bottom = static_cast<int16_t>(y2);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int32_t w = right - left + 1;
    int32_t h = bottom - top + 1;
    if (left >= view.Width() || top >= view.Height()) return;
    // The part outside shortens the box: left -3 and right 6 give w = 10, cut to 7 from column 0.
    // A box wholly to the left ends with w at 0 or below and is dropped by the last test.
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (left + w > view.Width()) w = view.Width() - left;
    if (top + h > view.Height()) h = view.Height() - top;
    if (w <= 0 || h <= 0 || w > view.Width() || h > view.Height()) return;
    FillRows(PixelAt(view, left, top), view.Pitch(), w, h, colour);
}

void FillViewSquare(int32_t x, int32_t y, uint8_t colour, int32_t size, PixelView& view) {
    // Compared as unsigned, a negative coordinate becomes a huge number, so one test covers both
    // sides.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(view.Width()) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(view.Height()) || size <= 0) {
        return;
    }
    FillRows(PixelAt(view, x, y), view.Pitch(), size, size, colour);
}

void ViewWritePixel(PixelView& view, int32_t x, int32_t y, uint8_t colour) {
    if (static_cast<uint32_t>(x) < static_cast<uint32_t>(view.Width()) &&
        static_cast<uint32_t>(y) < static_cast<uint32_t>(view.Height())) {
        *PixelAt(view, x, y) = colour;
    }
}

uint8_t ViewReadPixel(const PixelView& view, int32_t x, int32_t y) {
    if (static_cast<uint32_t>(x) < static_cast<uint32_t>(view.Width()) &&
        static_cast<uint32_t>(y) < static_cast<uint32_t>(view.Height())) {
        return *PixelAt(view, x, y);
    }
    // A caller cannot tell this from a pixel that really has colour 0.
    return 0;
}

void ViewDrawLine(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    const int32_t maxX = view.Width() - 1;
    const int32_t maxY = view.Height() - 1;
    if (maxX < 0 || maxY < 0) return;
    // Each clip puts a point on an edge and takes a bit off its code; a few rounds always settle.
    for (int round = 0; round < 8; ++round) {
        const int code1 = LineCode(x1, y1, maxX, maxY);
        const int code2 = LineCode(x2, y2, maxX, maxY);
        if ((code1 | code2) == 0) {
            DrawInsideLine(view, x1, y1, x2, y2, colour);
            return;
        }
        // A shared bit puts both ends beyond the same side, so nothing is visible. ClipLinePoint
        // also relies on this test for a divisor that is not zero.
        if (code1 & code2) return;
        // The second point is moved until it is inside, then the first. Codes are worked out
        // afresh each round, because a point past a corner may need two moves.
        if (code2) {
            ClipLinePoint(code2, x2, y2, x1, y1, maxX, maxY);
        } else {
            ClipLinePoint(code1, x1, y1, x2, y2, maxX, maxY);
        }
    }
}

void ViewDrawBox(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    const uint8_t c = static_cast<uint8_t>(colour);
    // Each corner belongs to two lines; both write the same colour, so the order does not matter.
    ViewDrawLine(view, x1, y1, x2, y1, c);
    ViewDrawLine(view, x1, y2, x2, y2, c);
    ViewDrawLine(view, x1, y1, x1, y2, c);
    ViewDrawLine(view, x2, y1, x2, y2, c);
}

void ViewBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t flags) {
    int32_t width = w;
    int32_t height = h;
    const uint8_t* src;
    uint8_t* dst;
    if (BlockInside(sx, sy, w, h, source) && BlockInside(dx, dy, w, h, destination)) {
        src = PixelAt(source, sx, sy);  // the usual case: nothing to clip
        dst = PixelAt(destination, dx, dy);
    } else {
        ClippedBlock from;
        if (!ClipBlock(sx, sy, w, h, source.Width(), source.Height(), from)) return;
        // A source edge cut off moves the destination with it.
        ClippedBlock to;
        if (!ClipBlock(dx + from.skipX, dy + from.skipY, from.w, from.h, destination.Width(),
                       destination.Height(), to)) {
            return;
        }
        width = to.w;
        height = to.h;
        // Columns and rows cut off at the destination must be skipped in the source too, or the
        // picture would shift. With to.skipX 2, reading starts at from.x + 2.
        src = PixelAt(source, from.x + to.skipX, from.y + to.skipY);
        dst = PixelAt(destination, to.x, to.y);
    }
    // Equal start addresses are taken as a block copied onto itself.
    if (src == dst) return;
    const int32_t srcPitch = source.Pitch();
    const int32_t dstPitch = destination.Pitch();
    const bool transparent = (flags & kBlitTransparent) != 0;
    if (!BlocksOverlap(src, srcPitch, dst, dstPitch, width, height)) {
        if (transparent) {
            TransparentRows(dst, dstPitch, src, srcPitch, width, height);
        } else {
            CopyRows(dst, dstPitch, src, srcPitch, width, height);
        }
        return;
    }
    if (src < dst) {
        // From the last row up, so that a block moved down or right in one buffer copies correctly.
        src += static_cast<intptr_t>(height - 1) * srcPitch;
        dst += static_cast<intptr_t>(height - 1) * dstPitch;
        for (int32_t row = 0; row < height; ++row, src -= srcPitch, dst -= dstPitch) {
            if (transparent) {
                // Within a row the right end must go first as well: shifted right by 1 from the
                // left end, the first pixel would be read again and smeared along the row. memmove
                // handles this by itself.
                TransparentRowBackward(src, dst, width);
            } else {
                std::memmove(dst, src, static_cast<size_t>(width));
            }
        }
        return;
    }
    // The destination lies earlier in memory here, so going from the top row down reads source
    // rows before they are overwritten.
    for (int32_t row = 0; row < height; ++row, src += srcPitch, dst += dstPitch) {
        if (transparent) {
            TransparentRowForward(src, dst, width);
        } else {
            std::memmove(dst, src, static_cast<size_t>(width));
        }
    }
}

void ViewToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                  uint32_t length) {
    ClippedBlock block;
    if (!buffer || !ClipBlock(x, y, w, h, view.Width(), view.Height(), block)) return;
    // Computed in 64 bits, so a large w cannot wrap past the test. It counts full buffer rows: a
    // block 10 wide, clipped to 6 columns and 5 rows, counts as 50 bytes, not 30.
    if (static_cast<int64_t>(w) * block.h > length) return;
    const uint8_t* src = PixelAt(view, block.x, block.y);
    // Kept pixels go where they would stand without clipping, and bytes for the cut parts stay
    // untouched. With w 10, skipX 2 and skipY 1, writing starts at byte 12.
    uint8_t* dst = buffer + block.skipX + static_cast<intptr_t>(block.skipY) * w;
    for (int32_t row = 0; row < block.h; ++row, src += view.Pitch(), dst += w) {
        std::memcpy(dst, src, static_cast<size_t>(block.w));
    }
}

void BufferToView(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer, PixelView& view) {
    ClippedBlock block;
    if (!buffer || !ClipBlock(x, y, w, h, view.Width(), view.Height(), block)) return;
    // No length is passed, so the buffer must reach to the last row copied, with rows w bytes
    // apart even when fewer columns are taken.
    const uint8_t* src = buffer + block.skipX + static_cast<intptr_t>(block.skipY) * w;
    uint8_t* dst = PixelAt(view, block.x, block.y);
    for (int32_t row = 0; row < block.h; ++row, src += w, dst += view.Pitch()) {
        std::memcpy(dst, src, static_cast<size_t>(block.w));
    }
}

void ViewRemapRect(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* table) {
    ClippedBlock block;
    if (!table || !ClipBlock(x, y, w, h, view.Width(), view.Height(), block)) return;
    uint8_t* row = PixelAt(view, block.x, block.y);
    for (int32_t r = 0; r < block.h; ++r, row += view.Pitch()) {
        // The pixel itself is the index, so the table needs 256 entries to cover every value.
        for (int32_t i = 0; i < block.w; ++i) row[i] = table[row[i]];
    }
}

int ClipRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t areaWidth, int32_t areaHeight) {
    const int start = CornerCode(x, y, areaWidth, areaHeight);
    const int end = CornerCode(x + w, y + h, areaWidth, areaHeight);
    if (start & end) return -1;
    // An empty or negative size gives -1 even with both corners inside, so 0 stands for a usable,
    // unchanged rectangle.
    if ((start | end) == 0) return (w <= 0 || h <= 0) ? -1 : 0;
    // The near edges go first, so that the far tests see the corrected start. In an area 10 wide,
    // x -5 and w 20 become x 0 and w 15, then w 10.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > areaWidth) w = areaWidth - x;
    if (y + h > areaHeight) h = areaHeight - y;
    return (w <= 0 || h <= 0) ? -1 : 1;
}

bool KeepRectInside(int32_t& x, int32_t& y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight) {
    bool moved = false;
    if (!(x > 0 && x + w <= areaWidth)) {
        // A positive x is here because the far side sticks out: w 50 at x 300 in a 320-wide area
        // moves to 270. The width should not exceed the area, or x comes out negative.
        x = x > 0 ? areaWidth - w : 0;
        moved = true;
    }
    if (!(y > 0 && y + h <= areaHeight)) {
        y = y > 0 ? areaHeight - h : 0;
        moved = true;
    }
    return moved;
}

// Keeps the pointer and not a copy, so the struct must stay alive while it is installed.
void SetShadowBlitCursor(const ShadowBlitCursor* cursor) { shadowCursor = cursor; }

void ShadowBlitToScreen(int32_t x, int32_t y, int32_t w, int32_t rows, const PixelView& source,
                        uint8_t* const* screen, uint8_t* shadow) {
    if (w <= 0 || rows <= 0 || !screen || !*screen || !shadow) return;
    const ShadowBlitCursor* const cursor = shadowCursor;
    bool hidden = false;
    int32_t cursorTop = 0;
    // With no cursor shown, -1 lies above every row from 0 down, so no row counts as covered.
    int32_t cursorBottom = -1;
    if (cursor) {
        if (cursor->hideCount() != 0) {
            cursor->hide();  // already hidden: one more hide spares the per-row test
            hidden = true;
        } else {
            cursorTop = cursor->top();
            cursorBottom = cursorTop + cursor->height();
        }
    }
    const int32_t pitch = source.Pitch();
    const uint8_t* src = PixelAt(source, x, y);
    uint8_t* dst = *screen + x + static_cast<intptr_t>(y) * pitch;
    const size_t rowBytes = static_cast<size_t>(w);
    // Rows that follow each other in all three buffers, with words that start at the same place in
    // every row, are one long row to the changed-bytes copy.
    const bool contiguous = pitch == w && w % 4 == 0;
    // A block that has not changed at all costs one comparison.
    const bool unchanged = pitch == w && std::memcmp(src, shadow, rowBytes * static_cast<size_t>(rows)) == 0;
    // Starting at rows skips the loop but still reaches the show at the end. The whole-block
    // comparison needs a source as tightly packed as the shadow, hence its pitch test.
    int32_t row = unchanged ? rows : 0;
    while (row < rows) {
        const int32_t screenY = y + row;
        // Rows the cursor does not cover (or all of them, once it is hidden) go as one run when they
        // are contiguous; a row it covers hides it before the row's first write.
        int32_t runEnd = rows;
        // With y 0, 100 rows and a cursor from 40 to 56, rows 0 to 39 form one run, covered rows
        // go singly, and 57 to 99 form the last run. Once a covered row has changed, the cursor is
        // hidden and the rest is one run.
        if (!hidden && screenY <= cursorBottom) {
            runEnd = screenY < cursorTop ? std::min(rows, cursorTop - y) : row;
        }
        if (runEnd > row && contiguous) {
            const int32_t count = (runEnd - row) * w;
            ShadowRow(src, dst, shadow, count);
            src += count;
            dst += count;
            shadow += count;
            row = runEnd;
            continue;
        }
        // Without this the run would be empty and the outer loop would never move on.
        if (runEnd == row) runEnd = row + 1;  // a row under the cursor
        for (; row < runEnd; ++row, src += pitch, dst += pitch, shadow += w) {
            // Tested before the cursor is touched, so an unchanged row under it does not make it
            // blink.
            if (std::memcmp(src, shadow, rowBytes) == 0) continue;
            const int32_t coveredY = y + row;
            if (!hidden && coveredY >= cursorTop && coveredY <= cursorBottom) {
                cursor->hide();
                hidden = true;
            }
            ShadowRow(src, dst, shadow, w);
        }
    }
    // Balances the single hide made above; the hidden flag keeps a second one from happening.
    if (hidden) cursor->show();
}
