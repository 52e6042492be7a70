/*
 * Keeps stand-alone versions of frame drawing, block copying, changed-bytes screen copying,
 * run-copy decoding and palette conversion, which the benchmarks run when kEarlier is true. The
 * drawing calls clip first, turn coordinates into pointers and then hand whole rows to the row
 * helpers, with 16-byte SSE2 steps for transparent pixels. The decoder goes through its stream
 * command by command and shares two copy helpers for repeats inside its own output. No state is
 * held between calls: results go to the caller's buffers, and the changed-bytes copy relies on the
 * caller keeping the shadow.
 */
#include "bench/core/earlier_paths.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "core/block_clip.h"
#include "core/byte_order.h"
#include "core/draw_primitives.h"
#include "core/pixel_runs.h"
#include "core/run_copy_codec.h"

namespace earlier {
namespace {

// Sixteen source bytes over the destination, colour 0 keeping the destination's byte.
void TransparentBlock16(const uint8_t* src, uint8_t* dst) {
    const __m128i s = Load128(src);
    const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    const int mask = _mm_movemask_epi8(zero);
    // The mask has one bit for each colour 0 byte. All sixteen set means nothing to draw, and none
    // set means the block can be stored without reading the destination.
    if (mask == 0xFFFF) return;
    if (mask == 0) {
        Store128(dst, s);
        return;
    }
    const __m128i d = Load128(dst);
    // Where the source byte is 0 the destination byte is written back unchanged, so the store
    // still touches all sixteen bytes.
    Store128(dst, _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, d)));
}

// Copies a row skipping colour 0, front to back (the destination does not lie after the source).
// Each block is read whole before it is written, so this is exact for overlapping rows as well.
void TransparentRowForward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) TransparentBlock16(src + i, dst + i);
    // The last count % 16 pixels go singly, as a whole block would write past the row: 24 pixels
    // are one block and 8 single bytes.
    for (; i < count; ++i) {
        if (src[i]) dst[i] = src[i];
    }
}

// The same, back to front, for a destination after the source in one buffer.
void TransparentRowBackward(const uint8_t* src, uint8_t* dst, int32_t count) {
    int32_t i = count;
    for (; i >= 16; i -= 16) TransparentBlock16(src + i - 16, dst + i - 16);
    // After the blocks, i is the number of pixels left at the front, so it steps down before its
    // first use. With count 24 the block covers 8 to 23 and this loop covers 7 to 0.
    for (--i; i >= 0; --i) {
        if (src[i]) dst[i] = src[i];
    }
}

// Copies `count` bytes from `from` bytes into the output to `to`, forward byte by byte in effect:
// a source that overlaps the bytes being written repeats the pattern between them.
void CopyWithinOutput(uint8_t* output, size_t from, size_t to, size_t count) {
    // Needs from < to; a distance of 0 would leave the doubling loop below with a step of 0 and no
    // end. Callers check this before they call.
    const size_t distance = to - from;
    if (distance >= count) {
        std::memcpy(output + to, output + from, count);
        return;
    }
    if (distance == 1) {
        std::memset(output + to, output[from], count);
        return;
    }
    // Each pass doubles the repeated pattern until the rest fits in one copy.
    size_t done = 0;
    size_t span = distance;
    // Each step reads from the same start, and span is the number of finished bytes from there on.
    // Distance 3 and count 10 copy 3, then 6, then 1 byte, and no single memcpy overlaps itself.
    while (done < count) {
        const size_t step = std::min(span, count - done);
        std::memcpy(output + to + done, output + from, step);
        done += step;
        span = to + done - from;
    }
}

// Copies with a fixed size of 16 compile to two moves; they may write past the bytes asked for,
// which is only allowed where the output has room and holds no unread source.
inline void Copy16(uint8_t* to, const uint8_t* from) {
    // The order matters when the source is only 8 bytes back: the second move then reads the bytes
    // the first has just written, which repeats the pattern correctly.
    std::memcpy(to, from, 8);
    std::memcpy(to + 8, from + 8, 8);
}

using RowLoop = void (*)(const uint8_t*, uint8_t*, int32_t);

// CopyRow takes the destination first, so this puts the arguments in the order that RowLoop
// expects.
void PlainRow(const uint8_t* src, uint8_t* dst, int32_t count) { CopyRow(dst, src, count); }

void TransparentRow(const uint8_t* src, uint8_t* dst, int32_t count) {
    TransparentRowForward(src, dst, count);
}

}  // namespace

// Draws a frame stored as packed rows of width bytes, cut to the view on all four sides. Position
// and size may reach outside the view; a null frame draws nothing.
void FrameBlitter(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels, PixelView& view,
                  bool transparent) {
    if (!pixels) return;
    const int32_t viewWidth = view.Width();
    const int32_t viewHeight = view.Height();
    if ((x < 0 && x + width < 0) || (x > viewWidth && x + width > viewWidth)) return;
    if ((y < 0 && y + height < 0) || (y > viewHeight && y + height > viewHeight)) return;
    const int32_t right = x + width < viewWidth ? x + width : viewWidth;
    const int32_t bottom = y + height < viewHeight ? y + height : viewHeight;
    // Columns cut off on the left are skipped in the source too. At x = -4 with width 24 in a
    // 320-wide view, right is 20, x becomes 0, and 20 pixels are drawn from source column 4 on.
    const int32_t skipColumns = x < 0 ? -x : 0;
    const int32_t skipRows = y < 0 ? -y : 0;
    x += skipColumns;
    y += skipRows;
    const int32_t drawWidth = right - x;
    const int32_t rows = bottom - y;
    // Catches frames that only touch an edge, such as x equal to the view width, which the tests
    // above let through.
    if (drawWidth <= 0 || rows <= 0) return;

    const int32_t pitch = view.Pitch();
    uint8_t* dst = view.Offset() + x + static_cast<intptr_t>(y) * pitch;
    const uint8_t* src = pixels + static_cast<intptr_t>(skipRows) * width + skipColumns;
    const RowLoop row = transparent ? TransparentRow : PlainRow;
    // The source advances by the full frame width, not by drawWidth, so that clipped frames stay
    // in step with their rows.
    for (int32_t r = 0; r < rows; ++r, dst += pitch, src += width) row(src, dst, drawWidth);
}

void ViewBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t flags) {
    ClippedBlock from;
    if (!ClipBlock(sx, sy, w, h, source.Width(), source.Height(), from)) return;
    // A source edge cut off moves the destination with it.
    ClippedBlock to;
    if (!ClipBlock(dx + from.skipX, dy + from.skipY, from.w, from.h, destination.Width(),
                   destination.Height(), to)) {
        return;
    }
    const int32_t width = to.w;
    const int32_t height = to.h;
    // Whatever the destination clip cut from the left or top is added to the source position, so
    // the remaining pixels still match up.
    const uint8_t* src = PixelAt(source, from.x + to.skipX, from.y + to.skipY);
    uint8_t* dst = PixelAt(destination, to.x, to.y);
    if (src == dst) return;
    const int32_t srcPitch = source.Pitch();
    const int32_t dstPitch = destination.Pitch();
    const bool transparent = (flags & kBlitTransparent) != 0;
    // Only opaque blocks that do not overlap take this path. The others need the row order chosen
    // below, as a row written too early could destroy source pixels not yet read.
    if (!transparent && !BlocksOverlap(src, srcPitch, dst, dstPitch, width, height)) {
        for (int32_t row = 0; row < height; ++row, src += srcPitch, dst += dstPitch) CopyRow(dst, src, width);
        return;
    }
    if (src < dst) {
        // From the last row up, so that a block moved down or right in one buffer copies correctly.
        src += static_cast<intptr_t>(height - 1) * srcPitch;
        dst += static_cast<intptr_t>(height - 1) * dstPitch;
        for (int32_t row = 0; row < height; ++row, src -= srcPitch, dst -= dstPitch) {
            if (transparent) {
                // Within a row the copy also runs from the end, since the destination may start a
                // few bytes after the source in the same row.
                TransparentRowBackward(src, dst, width);
            } else {
                std::memmove(dst, src, static_cast<size_t>(width));
            }
        }
        return;
    }
    for (int32_t row = 0; row < height; ++row, src += srcPitch, dst += dstPitch) {
        if (transparent) {
            TransparentRowForward(src, dst, width);
        } else {
            std::memmove(dst, src, static_cast<size_t>(width));
        }
    }
}

// Writes to the screen only what differs from the shadow, and updates both together so that the
// shadow keeps matching the screen. The shadow holds just the rectangle, packed at w bytes a row,
// while the screen is stepped with the source's pitch.
void ShadowBlitToScreen(int32_t x, int32_t y, int32_t w, int32_t rows, const PixelView& source,
                        uint8_t* const* screen, uint8_t* shadow) {
    if (w <= 0 || rows <= 0 || !screen || !*screen || !shadow) return;
    const ShadowBlitCursor* const cursor = nullptr;
    bool hidden = false;
    int32_t cursorTop = 0;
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
    for (int32_t row = 0; row < rows; ++row, src += pitch, dst += pitch, shadow += w) {
        const int32_t screenY = y + row;
        const bool guard = !hidden && screenY >= cursorTop && screenY <= cursorBottom;
        int32_t i = 0;
        // Sixteen bytes are compared at once, but only their differing 32-bit words are written.
        for (; i + 16 <= w; i += 16) {
            const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(Load128(src + i), Load128(shadow + i)));
            if (same == 0xFFFF) continue;
            if (guard && !hidden) {
                cursor->hide();
                hidden = true;
            }
            for (int word = 0; word < 16; word += 4) {
                // Four mask bits stand for one 32-bit word. A mask of 0xFF0F has only bits 4 to 7
                // clear, so just bytes 4 to 7 are written.
                if (((same >> word) & 0xF) == 0xF) continue;
                std::memcpy(dst + i + word, src + i + word, 4);
                std::memcpy(shadow + i + word, src + i + word, 4);
            }
        }
        // The rest of the row is compared in words and then bytes, so widths that are not a
        // multiple of 16 never read or write past w.
        for (; i + 4 <= w; i += 4) {
            if (std::memcmp(src + i, shadow + i, 4) == 0) continue;
            if (guard && !hidden) {
                cursor->hide();
                hidden = true;
            }
            std::memcpy(dst + i, src + i, 4);
            std::memcpy(shadow + i, src + i, 4);
        }
        for (; i < w; ++i) {
            if (src[i] == shadow[i]) continue;
            if (guard && !hidden) {
                cursor->hide();
                hidden = true;
            }
            dst[i] = src[i];
            shadow[i] = src[i];
        }
    }
    if (hidden) cursor->show();
}

// Returns the number of bytes written, at most length. Decoding stops at the end command, a full
// output, a command cut short or a copy from bytes not yet written; what was decoded before that
// stays in the output.
size_t RunCopyDecode(const uint8_t* source, size_t sourceSize, uint8_t* output, size_t length) {
    if (!source || !output) return 0;
    const uint8_t* in = source;
    const uint8_t* const inEnd = source + sourceSize;
    size_t written = 0;
    // Fast copies may overshoot by up to 15 bytes, so not when the source lies inside the output.
    const bool separate = source >= output + length || source + sourceSize <= output;
    while (written < length && in < inEnd) {
        const size_t remaining = length - written;
        // A 16-byte copy is allowed only if that many output bytes remain. Its surplus bytes lie
        // beyond the new written position, where later commands overwrite them.
        const bool roomy = separate && remaining >= 16;
        const uint8_t command = *in++;
        const size_t left = static_cast<size_t>(inEnd - in);
        if (command < 0x80) {
            if (left < 1) break;
            // The low four bits and the next byte form the distance back, the upper bits the count
            // less 3. The bytes 0x21 0x05 copy 5 bytes from 261 back.
            const size_t distance = static_cast<size_t>(command & 0x0F) << 8 | *in++;
            const size_t count = std::min<size_t>((command >> 4) + 3, remaining);
            if (distance == 0 || distance > written) break;
            // Counts here are at most 10, so one Copy16 is enough. Below a distance of 8 its first
            // move would read bytes it has yet to write.
            if (roomy && distance >= 8) {
                Copy16(output + written, output + written - distance);
            } else {
                CopyWithinOutput(output, written - distance, written, count);
            }
            written += count;
        } else if (command == run_copy::kEnd) {
            break;
        } else if (command < 0xC0) {
            const size_t n = command & 0x3F;
            // Tested against the full n, even when less output remains, because the input always
            // advances by n.
            if (left < n) break;
            const size_t count = std::min(n, remaining);
            if (roomy && n <= 16 && left >= 16) {
                Copy16(output + written, in);
            } else {
                // The stream may lie inside the output buffer, so the two ranges can overlap.
                std::memmove(output + written, in, count);
            }
            in += n;
            written += count;
        } else if (command < run_copy::kFill) {
            if (left < 2) break;
            const size_t from = ReadLittle16(in);
            in += 2;
            const size_t count = std::min<size_t>((command & 0x3F) + 3, remaining);
            // Here from counts from the start of the output, not back from the current position,
            // and must point at bytes already written.
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        } else if (command == run_copy::kFill) {
            if (left < 3) break;
            // The count is stored low byte first: 0x40 0x01 fills 320 bytes with the value that
            // follows.
            const size_t count = std::min<size_t>(ReadLittle16(in), remaining);
            std::memset(output + written, in[2], count);
            in += 3;
            written += count;
        } else {
            if (left < 4) break;
            const size_t count = std::min<size_t>(ReadLittle16(in), remaining);
            const size_t from = ReadLittle16(in + 2);
            in += 4;
            // A count of 0 is skipped before the position is checked, so it does not end the
            // decoding.
            if (count == 0) continue;
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        }
    }
    return written;
}

void FrameToRgba(const uint8_t* frame, int width, int height, uint32_t offset, const uint8_t* dac,
                 uint32_t* out) {
    // Widens 6-bit levels to the full 8-bit range by repeating the top bits at the bottom: 63
    // becomes 255 and 32 becomes 130.
    const auto eightBit = [](uint8_t six) { return static_cast<uint8_t>((six << 2) | (six >> 4)); };
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // Each entry is opaque, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
        colours[i] = 0xFF000000u | (uint32_t{eightBit(dac[i * 3])} << 16) |
                     (uint32_t{eightBit(dac[i * 3 + 1])} << 8) | eightBit(dac[i * 3 + 2]);
    }
    const size_t total = static_cast<size_t>(width) * height;
    // The picture starts offset pixels into the frame and does not wrap. For 64,000 pixels and an
    // offset of 320, 63,680 are converted and the last 320 become opaque black; an offset past the
    // end makes all of them black.
    const size_t shown = offset < total ? total - offset : 0;
    const uint8_t* src = frame + (offset < total ? offset : 0);
    for (size_t i = 0; i < shown; ++i) out[i] = colours[src[i]];
    for (size_t i = shown; i < total; ++i) out[i] = 0xFF000000u;
}

}  // namespace earlier
