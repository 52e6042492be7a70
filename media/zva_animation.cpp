/*
 * Opens ZVA animations and draws any requested frame by XORing packed deltas onto a picture.
 * AnimFileOpen checks the header, lays out the record, optional picture, delta buffer and perhaps
 * all the deltas in one block, and leaves the first frame's delta unpacked. DrawFrame, behind both
 * AnimFrameTo functions, applies that delta once, then walks from the current frame to the wanted
 * one through AnimFrameStep, which fetches, unpacks and applies one delta. The single delta buffer
 * is shared by all these steps, so each unpacked delta must be applied before the next is fetched.
 * AnimFileClose ends the use of the record.
 */
#include "media/zva_animation.h"

#include <climits>
#include <cstring>

#include "core/byte_order.h"
#include "core/draw_primitives.h"
#include "core/game_file.h"
#include "core/memory.h"
#include "core/video_mode.h"
#include "core/xor_delta.h"
#include "media/in_place_unpack.h"

namespace {

constexpr int kOpenReadSize = kZvaHeaderSize + 8;  // the header and the first two offsets

// The offsets do not count the palette: a delta's place in the file is its offset plus
// PaletteSize().
struct ZvaHeader {
    uint16_t frames, x, y, width, height, workSize, flags;
    uint32_t offset0, offset1;

    // Delta i runs from entry i to entry i + 1. Entry 0 is the first frame, entry `frames` the
    // delta between the last frame and frame 0, and one more entry marks its end: 10 frames need
    // 12 entries, 48 bytes.
    uint32_t TableSize() const { return 4u * (frames + 2u); }
    uint32_t PaletteSize() const { return (flags & kZvaHasPalette) ? kZvaPaletteSize : 0; }
    // Where the first delta's packed bytes begin in the file.
    uint32_t FirstDeltaPosition() const { return kZvaHeaderSize + TableSize() + PaletteSize(); }
};

ZvaHeader ParseHeader(const uint8_t* bytes) {
    ZvaHeader h;
    h.frames = ReadLittle16(bytes);
    h.x = ReadLittle16(bytes + 2);
    h.y = ReadLittle16(bytes + 4);
    h.width = ReadLittle16(bytes + 6);
    h.height = ReadLittle16(bytes + 8);
    h.workSize = ReadLittle16(bytes + 10);
    h.flags = ReadLittle16(bytes + 12);
    h.offset0 = ReadLittle32(bytes + 14);
    h.offset1 = ReadLittle32(bytes + 18);
    return h;
}

// A header the animation can be played from: frames and a rectangle, a delta buffer, and a first
// delta (when there is one) that starts behind the table, ends before frame 1's and fits the buffer.
bool HeaderIsSound(const ZvaHeader& h, uint32_t fileSize) {
    // Rejecting a workSize below the slack here keeps the later subtraction workSize -
    // kZvaWorkSlack from going negative.
    if (h.frames == 0 || h.width == 0 || h.height == 0 || h.workSize < kZvaWorkSlack) return false;
    const uint32_t tableEnd = kZvaHeaderSize + h.TableSize();
    // An offset0 of 0 means that the file has no first frame delta; otherwise that delta must
    // follow the table directly.
    if (h.offset0 != 0 && h.offset0 != tableEnd) return false;
    const uint32_t firstStart = h.offset0 != 0 ? h.offset0 : tableEnd;
    if (h.offset1 < firstStart || h.offset1 - firstStart > static_cast<uint32_t>(h.workSize - kZvaWorkSlack))
        return false;
    // The sum is taken in 64 bits, so a huge offset1 cannot wrap around and pass the test.
    return static_cast<uint64_t>(h.offset1) + h.PaletteSize() <= fileSize;
}

bool ReadExactly(int16_t handle, void* buffer, uint32_t count) {
    return HandleRead(handle, buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

bool SeekTo(int16_t handle, uint32_t position) {
    return HandleSeek(handle, static_cast<int32_t>(position), 0) == static_cast<int32_t>(position);
}

// The bytes the block really takes: the record, the picture, the delta buffer and, in memory, the
// offset table (aligned) and the data behind it.
uint32_t LayoutSize(uint32_t pictureSize, uint32_t deltaBufferSize, uint32_t inMemoryData) {
    // The 4 extra bytes cover the up to 3 bytes skipped to align the offset table. The in-memory
    // data size already includes the table.
    uint32_t size = sizeof(AnimFile) + pictureSize + deltaBufferSize;
    if (inMemoryData) size += 4 + inMemoryData;
    return size;
}

// Unpacks the `packedSize` bytes that have been put at the end of the delta buffer.
bool UnpackDelta(AnimFile* anim, uint32_t packedSize) {
    // The packed bytes must end exactly at the buffer's end, because unpacking writes from the
    // front of the same buffer. deltaLength changes only on success.
    const int32_t length = UnpackInPlace(anim->deltaBuffer, anim->deltaBufferSize, packedSize);
    if (length < 0) return false;
    anim->deltaLength = static_cast<uint32_t>(length);
    return true;
}

// Puts delta i's packed bytes at the end of the delta buffer; their count, or -1.
int64_t FetchPackedDelta(AnimFile* anim, int i) {
    uint8_t* const end = anim->deltaBuffer + anim->deltaBufferSize;
    if (anim->flags & kAnimInMemory) {
        const uint32_t from = anim->offsetTable[i];
        const uint32_t to = anim->offsetTable[i + 1];
        // An entry of 0 is refused here too, since firstOffset lies behind the table and so is
        // above 0. An empty or reversed range also counts as no delta.
        if (from < anim->firstOffset || to <= from) return -1;
        // The data block begins with the byte at firstOffset, so table offsets are rebased: with
        // firstOffset 562, a delta at 700 starts at data + 138.
        const uint32_t start = from - anim->firstOffset;
        const uint32_t size = to - from;
        if (size > anim->deltaBufferSize || static_cast<uint64_t>(start) + size > anim->dataSize) return -1;
        std::memcpy(end - size, anim->data + start, size);
        return size;
    }
    const uint32_t palette = (anim->flags & kAnimHadPalette) ? kZvaPaletteSize : 0;
    uint8_t entries[8] = {};
    // While streaming, the table is not kept in memory; the two entries that bound delta i are
    // read from the file for each fetch.
    if (!SeekTo(anim->fileHandle, kZvaHeaderSize + 4u * static_cast<uint32_t>(i))) return -1;
    HandleRead(anim->fileHandle, entries, 8);  // a short read leaves the missing entries 0
    const uint32_t from = ReadLittle32(entries);
    const uint32_t to = ReadLittle32(entries + 4);
    if (from == to) return -1;
    if (from == 0 && AnimRefusesZeroOffset()) return -1;
    // If the read above got only the first entry, `to` is 0 and below `from`, so the fetch fails
    // here before any delta bytes are read.
    if (to < from || to - from > anim->deltaBufferSize) return -1;
    const uint32_t size = to - from;
    if (!SeekTo(anim->fileHandle, from + palette) || !ReadExactly(anim->fileHandle, end - size, size))
        return -1;
    return size;
}

// `store` matters only when drawing straight into a view, whose old contents are unknown. An own
// picture starts zeroed, so XORing the first delta onto it gives the frame itself.
void ApplyDelta(AnimFile* anim, uint8_t* destination, int pitch, bool store) {
    if (anim->flags & kAnimOwnPicture) {
        XorDeltaToBuffer(destination, static_cast<size_t>(anim->width) * anim->height, anim->deltaBuffer,
                         anim->deltaLength);
    } else {
        XorDeltaToView(destination, anim->deltaBuffer, anim->deltaLength, anim->width, pitch, anim->height,
                       store);
    }
}

using PictureBlit = void (*)(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer,
                             PixelView& view);

// Without an own picture the view itself holds the previous frame, so between calls its pixels
// must stay unchanged and the position the same; `blit` is then unused. Returns 0 for a null
// animation, a frame outside 0 to frames - 1, a direct rectangle outside the view or a failed
// step.
int DrawFrame(AnimFile* anim, PixelView& view, int n, int x, int y, PictureBlit blit) {
    if (!anim || n < 0 || n >= anim->frames) return 0;
    const int ax = anim->x + x;
    const int ay = anim->y + y;
    const bool own = anim->flags & kAnimOwnPicture;
    uint8_t* destination = anim->picture;
    int pitch = anim->width;
    if (!own) {
        // Deltas are written to the view without clipping, so the whole rectangle must fit.
        // Leaving here keeps currentFrame as it was.
        if (ax < 0 || ay < 0 || ax + anim->width > view.Width() || ay + anim->height > view.Height())
            return 0;
        pitch = view.Pitch();
        destination = view.Offset() + static_cast<ptrdiff_t>(ay) * pitch + ax;
    }
    const int frames = anim->frames;
    // currentFrame equals `frames` only until the first draw. The delta unpacked at opening must
    // still be in the delta buffer now; an AnimFrameStep before this would have replaced it.
    if (anim->currentFrame == frames) {
        if (!(anim->flags & kAnimNoFirstFrame))
            ApplyDelta(anim, destination, pitch, !(anim->flags & kAnimXorFirst));
        anim->currentFrame = 0;
    }
    int c = anim->currentFrame;
    const int direct = c < n ? n - c : c - n;
    // Takes the way round through the loop delta when it is strictly shorter. With 10 frames, from
    // 8 to 1 is 7 steps directly but 3 by wrapping: deltas 9, 10 and 1, going forward although 1
    // is below 8. A tie goes directly.
    const bool wrap = !(anim->flags & kAnimNoLoopDelta) && frames - direct < direct;
    const bool forward = (n > c) != wrap;
    // A delta that cannot be read is left out and the steps go on, as a streamed animation with a
    // hole plays; the frame is then not the one asked for, which the result says.
    bool whole = true;
    for (int steps = wrap ? frames - direct : direct; steps > 0; --steps) {
        if (forward) {
            ++c;
            whole &= AnimFrameStep(anim, c, destination, pitch) == 1;
            if (c == frames) c = 0;
        } else {
            // XOR undoes itself, so delta c leads from c - 1 to c and also back. Stepping back
            // from frame 0 therefore applies delta `frames` and arrives at frames - 1.
            if (c == 0) c = frames;
            whole &= AnimFrameStep(anim, c, destination, pitch) == 1;
            --c;
        }
    }
    anim->currentFrame = static_cast<uint16_t>(n);
    if (own) blit(ax, ay, anim->width, anim->height, anim->picture, view);
    return whole ? 1 : 0;
}

void BlitToScreen(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer, PixelView& view) {
    if (DrawRoutineTable.bufferToScreen) {
        DrawRoutineTable.bufferToScreen(x, y, w, h, buffer, view);
    } else {
        BufferToView(x, y, w, h, buffer, view);
    }
}

}  // namespace

// Only the streamed fetch asks this. For versions up to 120 a start offset of 0 goes on to the
// size check instead of ending the fetch.
bool AnimRefusesZeroOffset(GameVersion version) { return static_cast<int>(version) > 120; }

// Returns null on any failure, with the file closed. A given buffer holds the record itself and
// must outlive it; without one, a positive bufferSize below the full size selects streaming. The
// palette may already be filled when a later step fails.
AnimFile* AnimFileOpen(const char* name, void* buffer, int32_t bufferSize, uint16_t flags, uint8_t* palette) {
    if (!name) return nullptr;
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return nullptr;
    auto refuse = [handle]() -> AnimFile* {
        HandleClose(handle);
        return nullptr;
    };

    uint8_t start[kOpenReadSize];
    if (!ReadExactly(handle, start, sizeof start)) return refuse();
    const ZvaHeader h = ParseHeader(start);
    const int32_t fileSize = HandleSeek(handle, 0, 2);
    if (fileSize < 0 || !HeaderIsSound(h, static_cast<uint32_t>(fileSize))) return refuse();
    if ((h.flags & kZvaHasPalette) && palette) {
        if (!SeekTo(handle, kZvaHeaderSize + h.TableSize()) ||
            !ReadExactly(handle, palette, kZvaPaletteSize)) {
            return refuse();
        }
    }

    // Sizes as the file format reckons them: the record, the picture, the delta buffer (the minimum),
    // and the offset table with the data of frames 1 onward (the full size).
    const uint32_t firstDeltaSize = h.offset0 != 0 ? h.offset1 - h.offset0 : 0;
    const uint64_t headParts = static_cast<uint64_t>(firstDeltaSize) + h.PaletteSize() + kZvaHeaderSize;
    if (headParts + h.TableSize() > static_cast<uint32_t>(fileSize)) return refuse();
    // What remains is the table and deltas 1 onward. A 10,000-byte file of 10 frames without a
    // palette, with a 14-byte header and a 500-byte first delta, leaves 9,486 bytes, 48 of them
    // the table.
    const uint32_t dataSize = static_cast<uint32_t>(fileSize - headParts);
    const uint32_t pictureSize = (flags & kAnimOpenDirect) ? 0 : static_cast<uint32_t>(h.width) * h.height;
    const uint32_t deltaBufferSize = h.workSize - kZvaWorkSlack;
    // A picture of 65535 × 65535 with the file's data behind it would pass 32 bits: no block holds it.
    if (uint64_t{pictureSize} + h.workSize + 6 + dataSize + sizeof(AnimFile) + 4 > uint64_t{INT32_MAX})
        return refuse();
    const uint32_t minimum = pictureSize + h.workSize + 6;
    const uint32_t full = minimum + dataSize;
    const uint32_t inMemoryData = dataSize;  // the table and the data behind it

    uint32_t chosen = full;
    uint8_t* block = static_cast<uint8_t*>(buffer);
    uint16_t ownership = 0;
    if (buffer) {
        // The buffer must satisfy both the format's minimum and the real layout, as the two sums
        // are reckoned differently.
        if (bufferSize < 0 || static_cast<uint32_t>(bufferSize) < minimum ||
            static_cast<uint32_t>(bufferSize) < LayoutSize(pictureSize, deltaBufferSize, 0)) {
            return refuse();
        }
        const uint32_t available = static_cast<uint32_t>(bufferSize);
        if ((flags & kAnimOpenStream) || available < full ||
            available < LayoutSize(pictureSize, deltaBufferSize, inMemoryData)) {
            chosen = minimum;
        }
        // Clearing is needed for more than the record: the first delta is XORed onto the picture,
        // which must be all zeros.
        std::memset(block, 0, LayoutSize(pictureSize, deltaBufferSize, chosen == full ? inMemoryData : 0));
        ownership = kAnimCallerBuffer;
    } else {
        if ((flags & kAnimOpenStream) || (bufferSize > 0 && static_cast<uint32_t>(bufferSize) < full)) {
            chosen = minimum;
        }
        // Too little free memory for the full size falls back to streaming before the opening is
        // given up.
        if (MemLargestFree() < chosen) chosen = minimum;
        if (MemLargestFree() < minimum) return refuse();
        block = static_cast<uint8_t*>(MemAllocate(
            LayoutSize(pictureSize, deltaBufferSize, chosen == full ? inMemoryData : 0), kMemClear));
        if (!block) return refuse();
        ownership = kAnimAllocated;
    }
    // dataSize includes a table of at least 12 bytes, so `full` is always above `minimum` and the
    // comparison is unambiguous.
    const bool inMemory = chosen == full;

    AnimFile* anim = reinterpret_cast<AnimFile*>(block);
    // One past the last frame marks that nothing has been drawn yet.
    anim->currentFrame = h.frames;
    anim->frames = h.frames;
    anim->x = h.x;
    anim->y = h.y;
    anim->width = h.width;
    anim->height = h.height;
    anim->deltaBufferSize = static_cast<uint16_t>(deltaBufferSize);
    std::strncpy(anim->fileName, name, sizeof anim->fileName - 1);
    anim->fileName[sizeof anim->fileName - 1] = '\0';
    anim->flags = ownership;
    if (pictureSize) anim->flags |= kAnimOwnPicture;
    if (h.flags & kZvaHasPalette) anim->flags |= kAnimHadPalette;
    if (h.flags & kZvaXorFirstFrame) anim->flags |= kAnimXorFirst;
    if (h.offset0 == 0) anim->flags |= kAnimNoFirstFrame;
    anim->fileHandle = -1;
    anim->size = static_cast<int32_t>(chosen);
    anim->firstOffset = h.offset1;
    anim->fileSize = static_cast<uint32_t>(fileSize) - h.PaletteSize();
    uint8_t* cursor = block + sizeof(AnimFile);
    if (pictureSize) {
        anim->picture = cursor;
        cursor += pictureSize;
    }
    anim->deltaBuffer = cursor;
    cursor += deltaBufferSize;

    // The record's fileHandle is still -1 whenever this runs, so AnimFileClose only releases the
    // block and refuse() closes the file, exactly once.
    auto fail = [&]() -> AnimFile* {
        AnimFileClose(anim);
        return refuse();
    };
    if (inMemory) {
        anim->flags |= kAnimInMemory;
        while (reinterpret_cast<uintptr_t>(cursor) % 4) ++cursor;
        anim->offsetTable = reinterpret_cast<uint32_t*>(cursor);
        uint8_t* tableBytes = cursor;
        if (!SeekTo(handle, kZvaHeaderSize) || !ReadExactly(handle, tableBytes, h.TableSize())) return fail();
        // Converts the table in place; each entry is read from its four bytes before they are
        // overwritten.
        for (uint32_t i = 0; i < h.frames + 2u; ++i) anim->offsetTable[i] = ReadLittle32(tableBytes + 4 * i);
        anim->data = cursor + h.TableSize();
        anim->dataSize = dataSize - h.TableSize();
        if (!SeekTo(handle, h.offset1 + h.PaletteSize()) ||
            !ReadExactly(handle, anim->data, anim->dataSize)) {
            return fail();
        }
        // A zero end entry means no loop delta, so DrawFrame must never choose the way round.
        if (anim->offsetTable[h.frames + 1] == 0) anim->flags |= kAnimNoLoopDelta;
    } else {
        anim->flags |= kAnimStreaming;
        uint8_t last[4] = {};
        if (!SeekTo(handle, kZvaHeaderSize + 4u * (h.frames + 1u)) || !ReadExactly(handle, last, 4))
            return fail();
        if (ReadLittle32(last) == 0) anim->flags |= kAnimNoLoopDelta;
    }

    if (!(anim->flags & kAnimNoFirstFrame)) {
        // HeaderIsSound has made sure that the first delta fits the buffer, so this pointer cannot
        // fall before its start.
        uint8_t* packed = anim->deltaBuffer + deltaBufferSize - firstDeltaSize;
        if (!SeekTo(handle, h.FirstDeltaPosition()) || !ReadExactly(handle, packed, firstDeltaSize) ||
            !UnpackDelta(anim, firstDeltaSize)) {
            return fail();
        }
    }
    if (inMemory) {
        HandleClose(handle);
    } else {
        // From here the record owns the handle, and AnimFileClose closes it.
        anim->fileHandle = handle;
    }
    return anim;
}

void AnimFileClose(AnimFile* anim) {
    if (!anim) return;
    if ((anim->flags & kAnimStreaming) && anim->fileHandle >= 0) HandleClose(anim->fileHandle);
    anim->fileHandle = -1;
    // The record lies at the start of the allocated block, so this frees everything at once and
    // must come last. A caller's buffer is left to the caller.
    if (anim->flags & kAnimAllocated) MemRelease(anim);
}

// Applies delta i, 1 to `frames`, without touching currentFrame; a caller stepping by itself must
// keep count. On failure the destination is unchanged, but the delta buffer may not be.
int AnimFrameStep(AnimFile* anim, int i, uint8_t* destination, int pitch) {
    if (!anim || i < 1 || i > anim->frames || !destination) return 0;
    const int64_t packedSize = FetchPackedDelta(anim, i);
    if (packedSize < 0 || !UnpackDelta(anim, static_cast<uint32_t>(packedSize))) return 0;
    ApplyDelta(anim, destination, pitch, false);
    return 1;
}

int AnimFrameToView(AnimFile* anim, PixelView& view, int n, int x, int y) {
    return DrawFrame(anim, view, n, x, y, BufferToView);
}

// The screen's blit routine is used only for an own picture; a direct animation is XORed into the
// view as in AnimFrameToView.
int AnimFrameToScreen(AnimFile* anim, ScreenView& view, int n, int x, int y) {
    return DrawFrame(anim, view, n, x, y, BlitToScreen);
}

int AnimFrameCount(const AnimFile* anim) { return anim ? anim->frames : 0; }
int AnimFrameX(const AnimFile* anim) { return anim ? anim->x : 0; }
int AnimFrameY(const AnimFile* anim) { return anim ? anim->y : 0; }
int AnimFrameWidth(const AnimFile* anim) { return anim ? anim->width : 0; }
int AnimFrameHeight(const AnimFile* anim) { return anim ? anim->height : 0; }
int AnimHasPalette(const AnimFile* anim) { return anim && (anim->flags & kAnimHadPalette) ? 1 : 0; }
// Gives the size by the format's reckoning, `minimum` or `full`, not the bytes actually allocated.
int32_t AnimMemorySize(const AnimFile* anim) { return anim ? anim->size : 0; }
