/*
 * Draws on a screen reached through a movable bank window: clears, single pixels, block copies and
 * scaled copies between the screen and linear memory. Block routines clip first, then hand each
 * row's linear address to ReadScreenRun or WriteScreenRun, which cut the row at bank ends and
 * select the bank before touching its bytes. The selected bank is shared by all of them, so a
 * window pointer holds only until the next VesaSetBank. For that reason a copy from screen to
 * screen passes through linear memory instead of using two window pointers at once.
 */
#include "core/vesa_draw.h"

#include <cstring>
#include <vector>

#include "core/block_clip.h"
#include "core/draw_primitives.h"
#include "core/pixel_runs.h"
#include "core/scale_blit.h"
#include "core/video_state.h"

// Starts null, so it must be given a routine before anything calls through it.
uint8_t* (*VesaPrint)(PixelView&, const char*, int32_t, int32_t, uint8_t, uint8_t) = nullptr;

namespace {

// Calls piece(window address, offset into the run, length) for each part of the run of `count` bytes
// at linear screen address `address` that lies in one bank.
template <typename Piece>
void ForEachBankPiece(uintptr_t address, int32_t count, Piece&& piece) {
    // Bytes already handed to piece; a run of 300 bytes starting 100 before a bank end gives
    // offset 0 with length 100, then offset 100 with the rest, if the next bank holds it. A count
    // of 0 or less selects no bank.
    int32_t done = 0;
    while (done < count) {
        const uintptr_t at = address + static_cast<uintptr_t>(done);
        uint8_t* window = VesaSetBank(reinterpret_cast<const uint8_t*>(at));
        // Read after VesaSetBank, because the end address belongs to the bank just selected.
        const uintptr_t next = reinterpret_cast<uintptr_t>(VesaNextBankAddress());
        const int32_t room = static_cast<int32_t>(next - at);
        // The loop ends only because room is above 0: the bank selected for an address must end
        // beyond that address.
        const int32_t length = count - done < room ? count - done : room;
        piece(window, done, length);
        done += length;
    }
}

// The source must lie in linear memory, since the window may show another bank from one piece to
// the next.
void WriteScreenRun(uintptr_t address, const uint8_t* source, int32_t count, bool transparent) {
    ForEachBankPiece(address, count, [&](uint8_t* window, int32_t offset, int32_t length) {
        if (transparent) {
            TransparentRowForward(source + offset, window, length);
        } else {
            std::memcpy(window, source + offset, static_cast<size_t>(length));
        }
    });
}

void ReadScreenRun(uintptr_t address, uint8_t* destination, int32_t count) {
    ForEachBankPiece(address, count, [&](uint8_t* window, int32_t offset, int32_t length) {
        std::memcpy(destination + offset, window, static_cast<size_t>(length));
    });
}

// The clipped rectangles of a block copy, as the linear copy clips them.
bool ClipCopy(const PixelView& source, const PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
              int32_t dy, int32_t w, int32_t h, ClippedBlock& from, ClippedBlock& to) {
    // Clips against the source first, then clips what is left at its shifted place in the
    // destination. With sx -2, dx -5 and w 10, the first clip skips 2 and leaves 8 columns, which
    // would start at -3; the second skips 3 more and leaves 5.
    if (!ClipBlock(sx, sy, w, h, source.Width(), source.Height(), from)) return false;
    if (!ClipBlock(dx + from.skipX, dy + from.skipY, from.w, from.h, destination.Width(),
                   destination.Height(), to)) {
        return false;
    }
    // Moves the source start by what the destination clip cut off: in that example from.x goes
    // from 0 to 3, so source columns 3 to 7 land on 0 to 4. from.w and from.h are not reduced
    // again, so callers take the size from `to`.
    from.x += to.skipX;
    from.y += to.skipY;
    return true;
}

// A copy of the whole screen view in linear memory.
struct ScreenSnapshot {
    // Declared before buffer because members are built in this order and buffer is given
    // pixels.data().
    std::vector<uint8_t> pixels;
    PixelBuffer buffer;
    explicit ScreenSnapshot(const PixelView& screen)
        : pixels(static_cast<size_t>(screen.Width()) * screen.Height()),
          buffer(screen.Width(), screen.Height(), pixels.data()) {
        VesaToBuffer(screen, 0, 0, screen.Width(), screen.Height(), pixels.data(),
                     static_cast<uint32_t>(pixels.size()));
    }
};

}  // namespace

void VesaClear(PixelView& view, uint8_t colour) {
    for (int32_t y = 0; y < view.Height(); ++y) {
        // The address is taken anew for each row, so a view narrower than the screen leaves the
        // bytes beside it alone.
        ForEachBankPiece(LinearAddress(view, 0, y), view.Width(),
                         [&](uint8_t* window, int32_t, int32_t length) {
                             std::memset(window, colour, static_cast<size_t>(length));
                         });
    }
}

void VesaPutPixel(PixelView& view, int32_t x, int32_t y, uint8_t colour) {
    // The unsigned casts turn a negative coordinate into a huge one (-1 becomes 4294967295), so
    // one comparison refuses both sides.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(view.Width()) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(view.Height())) {
        return;
    }
    *VesaSetBank(reinterpret_cast<const uint8_t*>(LinearAddress(view, x, y))) = colour;
}

uint8_t VesaGetPixel(const PixelView& view, int32_t x, int32_t y) {
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(view.Width()) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(view.Height())) {
        // A caller can't tell this from a real pixel of colour 0.
        return 0;
    }
    return *VesaSetBank(reinterpret_cast<const uint8_t*>(LinearAddress(view, x, y)));
}

void VesaToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                  uint32_t length) {
    ClippedBlock block;
    if (!buffer || !ClipBlock(x, y, w, h, view.Width(), view.Height(), block)) return;
    if (static_cast<int64_t>(w) * block.h > length) return;
    // The buffer is laid out for the unclipped width: with w 10, skipX 2 and skipY 1 the first
    // byte goes to offset 12. Places for clipped pixels keep what they held.
    uint8_t* dst = buffer + block.skipX + static_cast<intptr_t>(block.skipY) * w;
    for (int32_t row = 0; row < block.h; ++row, dst += w) {
        ReadScreenRun(LinearAddress(view, block.x, block.y + row), dst, block.w);
    }
}

void VesaBufferToScreen(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer, PixelView& view) {
    ClippedBlock block;
    if (!buffer || !ClipBlock(x, y, w, h, view.Width(), view.Height(), block)) return;
    // Same layout as in VesaToBuffer, so the visible part stays in position. No length is passed:
    // the buffer must hold w bytes for each row down to the last visible one.
    const uint8_t* src = buffer + block.skipX + static_cast<intptr_t>(block.skipY) * w;
    for (int32_t row = 0; row < block.h; ++row, src += w) {
        WriteScreenRun(LinearAddress(view, block.x, block.y + row), src, block.w, false);
    }
}

void VesaBlitToScreen(const PixelView& source, PixelView& screen, int32_t sx, int32_t sy, int32_t dx,
                      int32_t dy, int32_t w, int32_t h, uint32_t flags) {
    ClippedBlock from, to;
    if (!ClipCopy(source, screen, sx, sy, dx, dy, w, h, from, to)) return;
    const bool transparent = (flags & kBlitTransparent) != 0;
    for (int32_t row = 0; row < to.h; ++row) {
        // PixelAt gives a direct pointer, so the source must be a linear view, not the banked
        // screen.
        WriteScreenRun(LinearAddress(screen, to.x, to.y + row), PixelAt(source, from.x, from.y + row), to.w,
                       transparent);
    }
}

void VesaBlitFromScreen(const PixelView& screen, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                        int32_t dy, int32_t w, int32_t h, uint32_t flags) {
    ClippedBlock from, to;
    if (!ClipCopy(screen, destination, sx, sy, dx, dy, w, h, from, to)) return;
    // Gathers one whole row from its banks, so the transparent copy below works on plain memory at
    // both ends.
    std::vector<uint8_t> row(static_cast<size_t>(to.w));
    const bool transparent = (flags & kBlitTransparent) != 0;
    for (int32_t r = 0; r < to.h; ++r) {
        ReadScreenRun(LinearAddress(screen, from.x, from.y + r), row.data(), to.w);
        uint8_t* dst = PixelAt(destination, to.x, to.y + r);
        if (transparent) {
            TransparentRowForward(row.data(), dst, to.w);
        } else {
            std::memcpy(dst, row.data(), row.size());
        }
    }
}

void VesaBlitScreenToScreen(const PixelView& screen, PixelView& same, int32_t sx, int32_t sy, int32_t dx,
                            int32_t dy, int32_t w, int32_t h, uint32_t flags) {
    ClippedBlock from, to;
    if (!ClipCopy(screen, same, sx, sy, dx, dy, w, h, from, to)) return;
    // The block would be copied onto itself, so the reads and writes are spared.
    if (LinearAddress(screen, from.x, from.y) == LinearAddress(same, to.x, to.y)) return;
    // The block is read whole before it is written: overlapping blocks copy as the linear copy does.
    std::vector<uint8_t> block(static_cast<size_t>(to.w) * to.h);
    for (int32_t r = 0; r < to.h; ++r) {
        ReadScreenRun(LinearAddress(screen, from.x, from.y + r), block.data() + static_cast<size_t>(r) * to.w,
                      to.w);
    }
    const bool transparent = (flags & kBlitTransparent) != 0;
    for (int32_t r = 0; r < to.h; ++r) {
        WriteScreenRun(LinearAddress(same, to.x, to.y + r), block.data() + static_cast<size_t>(r) * to.w,
                       to.w, transparent);
    }
}

void VesaScaleToScreen(const PixelView& source, PixelView& screen, int32_t sx, int32_t sy, int32_t dx,
                       int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t transparent,
                       const uint8_t* remap) {
    ScalePlan plan;
    if (!PlanScaleBlit(source, screen, sx, sy, dx, dy, sw, sh, dw, dh, plan)) return;
    std::vector<uint8_t> row(static_cast<size_t>(plan.columns));
    const uint8_t* src = plan.source;
    // Spreads the fractional source rows over the output. With rowAdvance 1, rowRemainder 2 and
    // destinationHeight 3, error runs -3, -1, then 1, which adds a row and drops to -2; the output
    // rows read source rows 0, 1 and 3.
    int32_t error = -plan.destinationHeight;
    for (int32_t r = 0; r < plan.rows; ++r) {
        const uintptr_t at = LinearAddress(screen, plan.destinationX, plan.destinationY + r);
        if (transparent) ReadScreenRun(at, row.data(), plan.columns);  // skipped pixels keep the screen's
        ScaleRow(src, row.data(), plan.columns, plan.step, transparent != 0, remap);
        // Written opaque in both modes: skipped columns already hold the screen's own pixels from
        // the read above.
        WriteScreenRun(at, row.data(), plan.columns, false);
        src += static_cast<intptr_t>(plan.rowAdvance) * plan.sourcePitch;
        error += plan.rowRemainder;
        if (error > 0) {
            src += plan.sourcePitch;
            error -= plan.destinationHeight;
        }
    }
}

void VesaScaleFromScreen(const PixelView& screen, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                         int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t transparent,
                         const uint8_t* remap) {
    // ScaleBlit needs linear memory at both ends. The whole view is captured, so sx and sy apply
    // unchanged, at the cost of a full screen read even for a small block.
    const ScreenSnapshot snapshot(screen);
    ScaleBlit(snapshot.buffer, destination, sx, sy, dx, dy, sw, sh, dw, dh, transparent, remap);
}

void VesaScaleScreenToScreen(const PixelView& screen, PixelView& same, int32_t sx, int32_t sy, int32_t dx,
                             int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t transparent,
                             const uint8_t* remap) {
    // Taken before the first write, so overlapping areas never scale pixels this call has already
    // drawn.
    const ScreenSnapshot snapshot(screen);
    VesaScaleToScreen(snapshot.buffer, same, sx, sy, dx, dy, sw, sh, dw, dh, transparent, remap);
}
