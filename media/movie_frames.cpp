/*
 * Loads movie frames from a stream of chunks into a ring of frame slots, chooses when the next one
 * is due, and draws it to the VGA screen or a memory buffer. MovieAllocStream builds the rings,
 * and MovieLoadFrame fills the slot at loadSlot while the frame routines follow behind it at
 * drawSlot. Drawing takes two steps: a frame routine unpacks the slot and marks a flip as pending,
 * then MoviePresentPending runs the flip routine and frees the slot for the loader. Frames refer
 * to codebooks in a second ring, so several frames can share one. MovieConfigureDrawer has to run
 * before drawing, because it sets the routines that are called through the stream.
 */
#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"
#include "core/run_copy_codec.h"
#include "media/movie_captions.h"
#include "media/movie_stream.h"
#include "platform/timer_service.h"
#include "platform/vga.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint32_t kScreenBytes = 64000;
// 16 MiB. It is a 64-bit value because MovieAllocStream compares its sizes in 64 bits before it
// narrows them.
constexpr uint64_t kLargestMovieBuffer = 16u << 20;

// The block comes back cleared. AllocateSlots depends on that: the last slot of an unfinished
// chain has a null next, which is where MovieFreeStream stops.
template <typename T>
T* AllocateTracked(MovieStreamData* s, uint32_t bytes) {
    void* block = MemAllocate(bytes, kMemClear | kMemLock);
    if (block) s->memoryUsed += static_cast<int32_t>(bytes);
    return static_cast<T*>(block);
}

// Codebook and frame slots are a header with its buffers behind it, in one allocation, linked in a ring.
bool AllocateSlots(MovieStreamData* s, int32_t codebookSlots, int32_t frameSlots) {
    MovieCodebookSlot* lastBook = nullptr;
    for (int32_t i = 0; i < codebookSlots; ++i) {
        auto* slot = AllocateTracked<MovieCodebookSlot>(s, sizeof(MovieCodebookSlot) + s->codebookSize);
        // The chain stays open here, without its link back to the start. The caller releases it
        // through MovieFreeStream, which accepts both forms.
        if (!slot) return false;
        slot->buffer = reinterpret_cast<uint8_t*>(slot + 1);
        (lastBook ? lastBook->next : s->codebooks) = slot;
        lastBook = slot;
    }
    // Closing the ring needs at least one slot, otherwise lastBook is null. MovieAllocStream
    // refuses slot counts of zero or less before it gets here.
    lastBook->next = s->codebooks;
    MovieFrameSlot* lastFrame = nullptr;
    for (int32_t i = 0; i < frameSlots; ++i) {
        auto* slot =
            AllocateTracked<MovieFrameSlot>(s, sizeof(MovieFrameSlot) + s->pointerSize + s->paletteSize);
        if (!slot) return false;
        slot->pointers = reinterpret_cast<uint8_t*>(slot + 1);
        // The palette buffer starts right behind the pointer buffer, so a write past pointerSize
        // would damage the palette of the same frame.
        slot->palette = slot->pointers + s->pointerSize;
        (lastFrame ? lastFrame->next : s->frameSlots) = slot;
        lastFrame = slot;
    }
    lastFrame->next = s->frameSlots;
    return true;
}

// Empties the frame ring by putting loader and drawer on the same slot with no slot marked as
// loaded. The rings must already exist, since the loop reads the first slot before it tests
// anything.
void ResetLoading(MovieStreamData* s) {
    s->fillCodebook = s->codebooks;
    // Filling and current codebook start as the same slot, so a full codebook inside the first
    // frame serves that frame itself. Later codebooks go to the next slot and serve the frames
    // after them.
    s->currentCodebook = s->codebooks;
    s->partCount = 0;
    s->partBytes = 0;
    s->loadSlot = s->frameSlots;
    s->drawSlot = s->frameSlots;
    MovieFrameSlot* slot = s->frameSlots;
    do {
        slot->flags = 0;
        slot = slot->next;
    } while (slot != s->frameSlots);
}

// A chunk stored packed goes to the end of its buffer; `padded` must fit.
uint32_t EndOffset(uint32_t bufferSize, uint32_t padded) { return bufferSize - padded; }

// Makes the filled slot the current codebook and moves filling on to the next slot. MovieLoadFrame
// gives a frame its codebook before it reads the chunks, so a codebook finished in the middle of
// frame 7 is first taken by frame 8, which is what groupFirstFrame records.
void CompleteCodebook(MovieStreamData* s, bool packed, uint32_t offset, uint32_t size) {
    MovieCodebookSlot* slot = s->fillCodebook;
    slot->flags = packed ? kMovieSlotPacked : 0;
    slot->packedOffset = offset;
    slot->packedSize = size;
    s->currentCodebook = slot;
    s->partCount = 0;
    s->partBytes = 0;
    s->groupFirstFrame = s->framesLoaded + 1;
    s->fillCodebook = slot->next;
}

int32_t ReadFullCodebook(MovieHandle* h, uint32_t size, bool packed) {
    MovieStreamData* s = h->stream;
    const uint32_t padded = MoviePadded(size);
    // The padded length is what gets read, so that is the length that has to fit.
    if (padded > s->codebookSize) return kMovieReadError;
    // Packed data sits at the end so that MovieUnpackParts can decode it to the front of the same
    // buffer. With a buffer of 16248 bytes and 6000 padded bytes it starts at 10248.
    const uint32_t offset = packed ? EndOffset(s->codebookSize, padded) : 0;
    if (!MovieRead(h, s->fillCodebook->buffer + offset, padded)) return kMovieReadError;
    CompleteCodebook(s, packed, offset, padded);
    return kMovieOk;
}

// Gathers a codebook that is spread over groupSize chunks, one call for each chunk. partCount and
// partBytes carry the progress from call to call, and CompleteCodebook resets them.
int32_t ReadPartCodebook(MovieHandle* h, uint32_t size, bool packed) {
    MovieStreamData* s = h->stream;
    const uint32_t padded = MoviePadded(size);
    uint32_t base = 0;
    if (packed) {
        if (s->partCount == 0) {
            // The total packed length is not known at the first part, so room is reserved as if
            // the parts were all as long as this one, with 100 bytes left over at the end. A
            // buffer of 16248 bytes with 8 parts of 1000 gives a start of 8148. The sum is signed
            // and 64 bits wide so that parts too large for the buffer show up as a negative start.
            const int64_t first =
                static_cast<int64_t>(s->codebookSize) - int64_t{h->header.groupSize} * padded - 100;
            if (first < 0) return kMovieReadError;
            s->partBase = static_cast<uint32_t>(first);
            // The first part sets the upper limit for the others, as the reserved room was
            // computed from its length.
            s->partPadded = padded;
        } else if (padded > s->partPadded) {
            return kMovieReadError;
        }
        base = s->partBase;
    }
    if (static_cast<uint64_t>(base) + s->partBytes + padded > s->codebookSize) return kMovieReadError;
    if (!MovieRead(h, s->fillCodebook->buffer + base + s->partBytes, padded)) return kMovieReadError;
    // Advances by the size without padding, so the next part overwrites the pad bytes and the
    // codebook data stays in one piece.
    s->partBytes += size;
    ++s->partCount;
    if (s->partCount >= h->header.groupSize) CompleteCodebook(s, packed, base, s->partBytes);
    return kMovieOk;
}

int32_t ReadPalette(MovieHandle* h, MovieFrameSlot* slot, uint32_t size, bool packed) {
    MovieStreamData* s = h->stream;
    const uint32_t padded = MoviePadded(size);
    // A packed palette only has to fit the buffer. A raw one is held to kMoviePaletteMaxSize, the
    // same limit the decoder gets for its output, so KeepPalette copies at most that much either
    // way.
    if (packed ? padded > s->paletteSize : size > kMoviePaletteMaxSize) return kMovieReadError;
    const uint32_t offset = packed ? EndOffset(s->paletteSize, padded) : 0;
    if (!MovieRead(h, slot->palette + offset, padded)) return kMovieReadError;
    slot->flags |= kFrameHasPalette;
    // The packed flag is set or cleared explicitly because a frame may hold a second palette chunk
    // of the other kind, which replaces the first.
    slot->flags = packed ? slot->flags | kFramePalettePacked : slot->flags & ~kFramePalettePacked;
    slot->paletteOffset = offset;
    // For a packed palette this is the stored length until the decoder replaces it with the
    // unpacked one.
    slot->paletteSize = packed ? padded : size;
    return kMovieOk;
}

// No length is kept for the pointers. Packed ones reach to the end of the buffer, so
// MovieUnpackParts gets the length from pointerSize less the offset.
int32_t ReadPointers(MovieHandle* h, MovieFrameSlot* slot, uint32_t size, bool packed) {
    MovieStreamData* s = h->stream;
    const uint32_t padded = MoviePadded(size);
    if (padded > s->pointerSize) return kMovieReadError;
    const uint32_t offset = packed ? EndOffset(s->pointerSize, padded) : 0;
    if (!MovieRead(h, slot->pointers + offset, padded)) return kMovieReadError;
    slot->flags = packed ? slot->flags | kFramePointersPacked : slot->flags & ~kFramePointersPacked;
    slot->pointersOffset = offset;
    return kMovieOk;
}

// What a frame chunk did: read (the frame goes on), read and the frame is complete, or not one of the
// chunks a frame container may hold.
constexpr int32_t kChunkRead = 0;
// These results are zero or above because the callers recognise a read error by a value below
// zero.
constexpr int32_t kChunkCompletesFrame = 1;
constexpr int32_t kChunkUnknown = 2;

// Sends one chunk to its reader. The pointer table is what completes a frame, so a codebook or
// palette for the frame has to come before it when the chunks are not in a container.
int32_t ReadFramePart(MovieHandle* h, MovieFrameSlot* slot, uint32_t id, uint32_t size) {
    int32_t result = kMovieOk;
    bool completes = false;
    switch (id) {
        case MovieChunkId("CBF0"): result = ReadFullCodebook(h, size, false); break;
        case MovieChunkId("CBFZ"): result = ReadFullCodebook(h, size, true); break;
        case MovieChunkId("CBP0"): result = ReadPartCodebook(h, size, false); break;
        case MovieChunkId("CBPZ"): result = ReadPartCodebook(h, size, true); break;
        case MovieChunkId("CPL0"): result = ReadPalette(h, slot, size, false); break;
        case MovieChunkId("CPLZ"): result = ReadPalette(h, slot, size, true); break;
        case MovieChunkId("VPT0"):
            result = ReadPointers(h, slot, size, false);
            completes = true;
            break;
        case MovieChunkId("VPTZ"):
        case MovieChunkId("VPTD"):
            result = ReadPointers(h, slot, size, true);
            completes = true;
            break;
        case MovieChunkId("VPTK"):
            result = ReadPointers(h, slot, size, true);
            // MovieFrameDue does not skip past a frame with this flag.
            slot->flags |= kFrameKey;
            completes = true;
            break;
        default: return kChunkUnknown;
    }
    if (result != kMovieOk) return result;
    return completes ? kChunkCompletesFrame : kChunkRead;
}

// Matches SND0 to SND2, or SNA0 to SNA2 for the alternate track. Chunks of the track that is not
// chosen fall through to ReadFramePart, which does not know them, and MovieLoadFrame skips them.
bool IsAudioChunk(uint32_t id, bool alternate) {
    const char track = alternate ? 'A' : 'D';
    for (const char codec : {'0', '1', '2'}) {
        const char name[5] = {'S', 'N', track, codec, '\0'};
        if (id == MovieChunkId(name)) return true;
    }
    return false;
}

int32_t ReadAudioChunk(MovieHandle* h, uint32_t id, uint32_t size) {
    // This comes before any of the readers below, so on a busy result the chunk is still to be
    // read and MovieLoadFrame can come back to it.
    const int32_t queued = MovieAudioQueue(h);
    if (queued != kMovieOk) return queued;
    // The id is read big-endian, so its lowest byte is the last character of the name, the codec
    // digit.
    switch (id & 0xFF) {
        case '0': return MovieReadAudioRaw(h, size);
        case '1': return MovieReadAudioDelta(h, size);
        default: return MovieReadAudioAdpcm(h, size);
    }
}

// Clears the loaded flag alone. The other flags stay until MovieLoadFrame starts a new frame in
// the slot.
void FreeSlot(MovieFrameSlot* slot) { slot->flags &= ~kFrameLoaded; }

// Keeps the palette of a frame that is not shown for the next frame that is.
void KeepPalette(MovieStreamData* s, MovieFrameSlot* slot) {
    // A skipped frame without a palette leaves one kept earlier in place, while one with a palette
    // overwrites it.
    if (!(slot->flags & kFrameHasPalette)) return;
    if (slot->flags & kFramePalettePacked) {
        slot->paletteSize = static_cast<uint32_t>(RunCopyDecode(slot->palette + slot->paletteOffset,
                                                                s->paletteSize - slot->paletteOffset,
                                                                slot->palette, kMoviePaletteMaxSize));
        slot->flags &= ~kFramePalettePacked;
    }
    // The data is copied because the slot is about to be freed and the loader may refill it.
    std::memcpy(s->pendingPaletteData, slot->palette, slot->paletteSize);
    s->pendingPaletteSize = slot->paletteSize;
    s->pendingPalette = true;
}

// Steps 1 and 2 of the frame routines: a due frame, unpacked, unless the previous one still waits.
int32_t PrepareFrame(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    // A frame that was already prepared goes past the due test and the unpacking. Asking
    // MovieFrameDue again could skip the frame that has just been unpacked.
    if (!(s->flags & kMovieFramePrepared)) {
        const int32_t due = MovieFrameDue(h);
        if (due != kMovieOk) return due;
        MovieUnpackParts(s);
    }
    // slotOnScreen still belongs to the frame before, so this one stays at drawSlot, marked as
    // prepared, until MoviePresentPending has run.
    if (s->flags & kMovieFlipPending) {
        s->flags |= kMovieFramePrepared;
        return kMovieBusy;
    }
    if (s->flags & kMovieFramePrepared) {
        ++s->preparedWhileFlipping;
        s->flags &= ~kMovieFramePrepared;
    }
    return kMovieOk;
}

// Hands the frame to the flip step without drawing it. The slot keeps its loaded flag until
// MoviePresentPending frees it, so the loader cannot overwrite data the flip still needs. No flip
// may be pending on entry, which PrepareFrame ensures.
void PutOnScreen(MovieStreamData* s) {
    s->slotOnScreen = s->drawSlot;
    s->frameOnScreen = s->drawSlot->frameNumber;
    s->flags |= kMovieFlipPending;
    s->drawSlot = s->drawSlot->next;
}

void Expand(MovieHandle* h, const MovieFrameSlot* slot, uint8_t* destination, int32_t pitch) {
    const MovieStreamData* s = h->stream;
    // A 4 × 2 block takes 8 bytes, so the entry count is also held to what the buffer can contain.
    const uint32_t entries = std::min<uint32_t>(h->header.codebookEntries, s->codebookSize / 8);
    s->unpack(slot->codebook->buffer, entries, slot->pointers, destination, s->blocksPerRow, s->blockRows,
              pitch);
}

// The palette of the frame on screen, or the one kept from a skipped frame, set during the retrace.
void SetPalette(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    const MovieFrameSlot* slot = s->slotOnScreen;
    const bool own = slot->flags & kFrameHasPalette;
    if (!own && !s->pendingPalette) return;
    // First lets a retrace already under way finish, then waits for the next to begin. Waiting for
    // the start alone could return near the end of a retrace and leave too little time to load the
    // colours.
    WaitRetraceEnd(s->retraceSense);
    WaitRetraceStart(s->retraceSense);
    const uint8_t* palette = own ? slot->palette : s->pendingPaletteData;
    const int32_t size = static_cast<int32_t>(own ? slot->paletteSize : s->pendingPaletteSize);
    // A frame's own palette supersedes one kept from an earlier skipped frame.
    s->pendingPalette = false;
    const MovieConfig& c = h->config;
    // The option holds back the DAC write but not the callback below, so the program can still
    // receive the palette.
    if (!(c.optionFlags & kMovieNoPalettes))
        DacUpload(palette, size, (c.optionFlags & kMovieSlowPalette) != 0);
    if ((c.notifyFlags & kMovieNotifyPalette) && c.eventCallback) c.eventCallback(1, palette, size);
}

// A nonzero answer from the callback ends the movie. The image is null when the frame went to the
// screen.
int32_t ReportFrame(MovieHandle* h, uint8_t* image) {
    const MovieConfig& c = h->config;
    if (c.frameCallback && c.frameCallback(image, h->stream->frameOnScreen) != 0) return kMovieEnded;
    return kMovieOk;
}

// Bit 3 of the VGA input status register reports the vertical retrace. With sense 0 a set bit
// means retrace, with any other sense a clear bit does.
bool InRetrace(int32_t sense) { return ((platform::InputStatus() & 0x08) != 0) == (sense == 0); }

// Bounds the waits to about a million polls, so a status bit that never changes cannot hang the
// player.
constexpr int kRetracePollLimit = 1 << 20;

}  // namespace

int32_t MovieAllocStream(MovieHandle* h) {
    const MovieHeader& header = h->header;
    const MovieConfig& c = h->config;
    // A handle that already has a stream is refused, so the existing buffers are not lost.
    if (h->stream) return kMovieNotMovie;
    if (c.frameSlots <= 0 || c.codebookSlots <= 0) return kMovieNoMemory;
    // The player draws blocks of 4 × 2 pixels only: a movie of other blocks would play as frames
    // that never change.
    if (header.blockWidth != kMovieBlockWidth || header.blockHeight != kMovieBlockHeight ||
        header.width > c.bufferWidth || header.height > c.bufferHeight ||
        (c.videoMode == kMovieVideoMode13 &&
         (header.width > kScreenWidth || header.height > kScreenHeight))) {
        return kMovieNotMovie;
    }
    // Buffers beyond what any movie needs are refused as memory the player cannot have.
    const uint64_t codebookBytes =
        (uint64_t{header.codebookEntries} * header.blockWidth * header.blockHeight + 250) & ~uint64_t{3};
    const uint64_t blockCount =
        uint64_t{header.width} / header.blockWidth * (header.height / header.blockHeight);
    // Negative sizes count as 0, since a direct conversion to unsigned would turn them into huge
    // ones.
    const uint64_t imageBytes = uint64_t(std::max(0, c.bufferWidth)) * uint64_t(std::max(0, c.bufferHeight));
    if (codebookBytes > kLargestMovieBuffer || blockCount * 2 + 1024 > kLargestMovieBuffer ||
        imageBytes > kLargestMovieBuffer) {
        return kMovieNoMemory;
    }
    auto* s = static_cast<MovieStreamData*>(MemAllocate(sizeof(MovieStreamData), kMemClear | kMemLock));
    if (!s) return kMovieNoMemory;
    // Attached at once because MovieAllocAudio and MovieFreeStream are given the handle and not
    // the stream.
    h->stream = s;
    s->memoryUsed = sizeof(MovieStreamData);
    // For 2000 entries of 4 × 2 pixels this is 16000 + 250, rounded down to a multiple of 4:
    // 16248.
    s->codebookSize = static_cast<uint32_t>(codebookBytes);
    s->paletteSize = kMoviePaletteBufferSize;
    s->blocksPerRow = header.width / header.blockWidth;
    s->blockRows = header.height / header.blockHeight;
    s->blocksInAll = s->blocksPerRow * s->blockRows;
    // Two bytes for each block and 1024 more. A 320 × 200 movie has 80 × 100 = 8000 blocks, which
    // gives 17024.
    s->pointerSize = (static_cast<uint32_t>(s->blocksInAll) * 2 + 1024) & ~3u;
    s->bufferWidth = c.bufferWidth;
    s->bufferHeight = c.bufferHeight;
    // One second before zero, so that a clock starting at 0 passes the draw rate test in
    // MovieFrameDue right away.
    s->lastSkipTime = -60;
    s->retraceSense = c.retraceSense;
    bool ok = AllocateSlots(s, c.codebookSlots, c.frameSlots);
    s->imageBuffer = c.imageBuffer;
    // Unbuffered drawing in mode 13 is the one case that expands straight into video memory and
    // needs no image.
    const bool needsImage = (c.drawFlags & kMovieDrawBuffered) || c.videoMode != kMovieVideoMode13;
    if (ok && !s->imageBuffer && needsImage) {
        s->imageBuffer = AllocateTracked<uint8_t>(s, static_cast<uint32_t>(c.bufferWidth * c.bufferHeight));
        // Marks the buffer for release in MovieFreeStream. One supplied by the caller is left
        // alone.
        s->imageBufferOwned = true;
        ok = s->imageBuffer != nullptr;
    }
    if (ok && (c.optionFlags & kMovieSound) && (header.flags & kMovieHasAudio))
        ok = MovieAllocAudio(h) == kMovieOk;
    if (ok) {
        s->frameIndex = AllocateTracked<uint32_t>(s, 4u * header.frames + 4);
        ok = s->frameIndex != nullptr;
    }
    if (!ok) {
        MovieFreeStream(h);
        return kMovieNoMemory;
    }
    ResetLoading(s);
    return kMovieOk;
}

void MovieFreeStream(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!s) return;
    MemRelease(s->frameIndex);
    MovieFreeAudio(s);
    if (s->imageBufferOwned) MemRelease(s->imageBuffer);
    if (MovieFrameSlot* first = s->frameSlots) {
        MovieFrameSlot* slot = first;
        // Ends at the first slot for a closed ring, or at null for a chain whose allocation failed
        // halfway. The next pointer is read before the slot is released.
        do {
            MovieFrameSlot* next = slot->next;
            MemRelease(slot);
            slot = next;
        } while (slot && slot != first);
    }
    if (MovieCodebookSlot* first = s->codebooks) {
        MovieCodebookSlot* slot = first;
        do {
            MovieCodebookSlot* next = slot->next;
            MemRelease(slot);
            slot = next;
        } while (slot && slot != first);
    }
    MemRelease(s);
    h->stream = nullptr;
}

// Reads chunks into the slot at loadSlot until one completes the frame. A busy audio queue can
// interrupt it in mid-frame, and the next call then continues the same frame.
int32_t MovieLoadFrame(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (s->framesLoaded >= h->header.frames) return kMovieEnded;
    MovieFrameSlot* slot = s->loadSlot;
    // The ring is full: the loader has caught up with a frame that is not yet shown or skipped.
    if (slot->flags & kFrameLoaded) {
        ++s->loaderWaits;
        return kMovieNotReady;
    }
    // On a resumed frame the slot already has its codebook, its flags and perhaps a palette, which
    // a fresh start would wipe.
    if (!(s->flags & kMovieResumeAudio)) {
        s->frameBytes = 0;
        slot->codebook = s->currentCodebook;
        slot->flags = 0;
    }
    const bool alternate = (h->config.optionFlags & kMovieAlternateAudio) != 0;
    for (;;) {
        // The header of the interrupted chunk is already consumed, so its id and size are taken
        // from the stream state.
        if (s->flags & kMovieResumeAudio) {
            s->flags &= ~kMovieResumeAudio;
        } else {
            uint8_t bytes[8];
            if (!MovieRead(h, bytes, 8)) return kMovieReadError;
            s->chunkId = ReadBig32(bytes);
            s->chunkSize = ReadBig32(bytes + 4);
            s->frameBytes += 8 + MoviePadded(s->chunkSize);
        }
        const uint32_t id = s->chunkId;
        const uint32_t size = s->chunkSize;
        if (IsAudioChunk(id, alternate)) {
            const int32_t result = ReadAudioChunk(h, id, size);
            if (result == kMovieBusy) {
                s->flags |= kMovieResumeAudio;
                return kMovieBusy;
            }
            if (result != kMovieOk) return result;
            continue;
        }
        bool complete = false;
        if (id == MovieChunkId("VQFR") || id == MovieChunkId("VQFK")) {
            const int32_t result = MovieReadFrameChunk(h, size);
            if (result != kMovieOk) return result;
            if (id == MovieChunkId("VQFK")) slot->flags |= kFrameKey;
            complete = true;
        } else {
            const int32_t result = ReadFramePart(h, slot, id, size);
            if (result < 0) return result;
            // Unknown chunks are skipped here between frame parts, whereas MovieReadFrameChunk
            // treats them as an error inside a container.
            if (result == kChunkUnknown && !MovieSkip(h, MoviePadded(size))) return kMovieSkipError;
            complete = result == kChunkCompletesFrame;
        }
        if (complete) break;
    }
    if (s->framesLoaded > 0) s->largestFrame = std::max(s->largestFrame, s->frameBytes);
    // Frames count from 0, so the number is the count before this frame is added.
    slot->frameNumber = s->framesLoaded++;
    slot->flags |= kFrameLoaded;
    s->loadSlot = slot->next;
    return kMovieOk;
}

int32_t MovieReadFrameChunk(MovieHandle* h, uint32_t size) {
    MovieFrameSlot* slot = h->stream->loadSlot;
    const uint32_t total = MoviePadded(size);
    uint32_t used = 0;
    while (used < total) {
        uint8_t bytes[8];
        // Checking for 8 remaining bytes first also keeps the subtraction three lines down from
        // wrapping. With a total of 100 and 60 used, a part may hold at most 32 bytes.
        if (total - used < 8 || !MovieRead(h, bytes, 8)) return kMovieReadError;
        const uint32_t id = ReadBig32(bytes);
        const uint32_t subSize = ReadBig32(bytes + 4);
        if (MoviePadded(subSize) > total - used - 8) return kMovieReadError;
        used += 8 + MoviePadded(subSize);
        const int32_t result = ReadFramePart(h, slot, id, subSize);
        if (result < 0) return result;
        if (result == kChunkUnknown) return kMovieReadError;
    }
    return kMovieOk;
}

int32_t MoviePrimeFrames(MovieHandle* h) {
    for (int32_t i = 0; i < h->config.frameSlots; ++i) {
        // Makes one attempt for each slot. A full ring or busy audio is no failure, so fewer
        // frames than slots may be loaded on return.
        const int32_t result = MovieLoadFrame(h);
        if (result != kMovieOk && result != kMovieNotReady && result != kMovieBusy) return result;
    }
    return kMovieOk;
}

void MovieConfigureDrawer(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    const MovieConfig& c = h->config;
    const int32_t w = h->header.width;
    const int32_t ht = h->header.height;
    const bool screen = c.videoMode == kMovieVideoMode13;
    const int32_t bw = c.bufferWidth;
    const int32_t bh = c.bufferHeight;
    int32_t x1 = c.x;
    int32_t y1 = c.y;
    // Both coordinates at -1 centre the picture: a 320 wide movie in a 640 wide buffer starts at
    // 160.
    if (c.x == -1 && c.y == -1) {
        x1 = (bw - w) / 2;
        y1 = (bh - ht) / 2;
    } else {
        // Value 2 measures the position from the right and bottom edges, 3 measures only y from
        // the bottom, and the others measure from the top left.
        switch ((c.drawFlags >> kMovieDrawAlignShift) & 3) {
            case 2:
                x1 = bw - c.x;
                y1 = bh - c.y;
                break;
            case 3: y1 = bh - c.y; break;
            default: break;
        }
    }
    // The picture stays inside the surface it is drawn on.
    const int32_t surfaceWidth = screen ? kScreenWidth : bw;
    const int32_t surfaceHeight = screen ? kScreenHeight : bh;
    // The inner max keeps the upper bound from falling below 0 when the picture is larger than the
    // surface, as clamp requires ordered bounds.
    x1 = std::clamp(x1, 0, std::max(0, surfaceWidth - w));
    y1 = std::clamp(y1, 0, std::max(0, surfaceHeight - ht));
    s->blocksPerRow = w / h->header.blockWidth;
    s->blockRows = ht / h->header.blockHeight;
    const bool blocks4x2 =
        h->header.blockWidth == kMovieBlockWidth && h->header.blockHeight == kMovieBlockHeight;
    // Defaults that do nothing, so the calls through these pointers work in modes that set no
    // routine of their own.
    s->unpack = MovieNoUnpack;
    s->flipRoutine = MovieNoFlip;
    if (screen) {
        if (c.drawFlags & kMovieDrawBuffered) {
            s->frameRoutine = MovieDrawBuffered;
            s->flipRoutine = MovieFlipBuffered;
        } else {
            s->frameRoutine = MovieDrawDirect;
            s->flipRoutine = MovieFlipDirect;
        }
        if (blocks4x2) s->unpack = MovieUnpack4x2;
        s->screenOffset = y1 * kScreenWidth + x1;
    } else {
        s->frameRoutine = MovieDrawToBuffer;
        if ((c.drawFlags & kMovieDrawBuffered) && blocks4x2) s->unpack = MovieUnpack4x2;
        // The row length is that of the buffer here and 320 on the screen, matching the pitch
        // later passed to Expand.
        s->screenOffset = y1 * bw + x1;
    }
}

int32_t MovieFrameDue(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    const MovieConfig& c = h->config;
    MovieFrameSlot* slot = s->drawSlot;
    if (!(slot->flags & kFrameLoaded)) {
        ++s->drawWaits;
        return kMovieNotReady;
    }
    if (c.optionFlags & kMovieSingleStep) {
        s->lastFrameDrawn = slot->frameNumber;
        return kMovieOk;
    }
    const int32_t now = MovieClockRead(h);
    // The clock counts sixtieths of a second: at 15 frames a second, a reading of 120 makes frame
    // 30 due.
    const int32_t due = c.frameRate > 0 ? now * c.frameRate / 60 : slot->frameNumber;
    if (c.drawRate != c.frameRate) {
        // A separate draw rate is paced by the time since the skip loop below last found a frame.
        // At 10 draws a second that is at least 6 clock units.
        if (c.drawRate > 0 && now - s->lastSkipTime < 60 / c.drawRate) return kMovieNotDue;
    } else if (due < slot->frameNumber) {
        return kMovieNotDue;
    }
    // Draws without skipping once a fifth of a second of frames has passed since the last drawn
    // one, 3 frames at 15 a second. Skipped frames do not move lastFrameDrawn, so a player that
    // lags still shows a picture now and then.
    if (slot->frameNumber - s->lastFrameDrawn >= c.frameRate / 5 || (c.drawFlags & kMovieDrawNeverSkip)) {
        s->lastFrameDrawn = slot->frameNumber;
        return kMovieOk;
    }
    // Drops loaded frames that are behind the clock, up to the due frame or a key frame. The
    // callback gets a null image for a dropped frame, and drawSlot moves along so that leaving
    // early keeps the place.
    while ((slot->flags & kFrameLoaded) && !(slot->flags & kFrameKey) && slot->frameNumber < due) {
        KeepPalette(s, slot);
        if (c.frameCallback && c.frameCallback(nullptr, slot->frameNumber) != 0) return kMovieEnded;
        FreeSlot(slot);
        ++s->framesSkipped;
        slot = slot->next;
        s->drawSlot = slot;
    }
    if (!(slot->flags & kFrameLoaded)) return kMovieNotReady;
    s->lastFrameDrawn = slot->frameNumber;
    s->lastSkipTime = now;
    return kMovieOk;
}

// Decodes the parts in place and clears their packed flags, so none is decoded twice. A shared
// codebook is unpacked by the first frame that needs it.
void MovieUnpackParts(MovieStreamData* s) {
    MovieFrameSlot* slot = s->drawSlot;
    MovieCodebookSlot* book = slot->codebook;
    if (book && (book->flags & kMovieSlotPacked)) {
        // Needs the stored size because a codebook gathered from parts does not reach the end of
        // its buffer.
        RunCopyDecode(book->buffer + book->packedOffset, book->packedSize, book->buffer, s->codebookSize);
        book->flags &= ~kMovieSlotPacked;
    }
    if ((slot->flags & kFrameHasPalette) && (slot->flags & kFramePalettePacked)) {
        slot->paletteSize = static_cast<uint32_t>(RunCopyDecode(slot->palette + slot->paletteOffset,
                                                                s->paletteSize - slot->paletteOffset,
                                                                slot->palette, kMoviePaletteMaxSize));
        slot->flags &= ~kFramePalettePacked;
    }
    if (slot->flags & kFramePointersPacked) {
        RunCopyDecode(slot->pointers + slot->pointersOffset, s->pointerSize - slot->pointersOffset,
                      slot->pointers, s->pointerSize);
        slot->flags &= ~kFramePointersPacked;
    }
}

int32_t MovieDrawDirect(MovieHandle* h) {
    const int32_t prepared = PrepareFrame(h);
    if (prepared != kMovieOk) return prepared;
    // Nothing is expanded yet. MovieFlipDirect does that after the palette is set, since it writes
    // to visible memory.
    PutOnScreen(h->stream);
    return kMovieOk;
}

int32_t MovieDrawBuffered(MovieHandle* h) {
    const int32_t prepared = PrepareFrame(h);
    if (prepared != kMovieOk) return prepared;
    MovieStreamData* s = h->stream;
    // Rows are stored without a gap, at the movie's own width, as McgaCopyRect expects.
    Expand(h, s->drawSlot, s->imageBuffer, h->header.width);
    PutOnScreen(s);
    return kMovieOk;
}

int32_t MovieDrawToBuffer(MovieHandle* h) {
    const int32_t prepared = PrepareFrame(h);
    if (prepared != kMovieOk) return prepared;
    MovieStreamData* s = h->stream;
    Expand(h, s->drawSlot, s->imageBuffer + s->screenOffset, s->bufferWidth);
    PutOnScreen(s);
    // The image is finished at this point and the flip routine of this mode does nothing, so the
    // callback is told here. MoviePresentPending is still needed to free the slot.
    return ReportFrame(h, s->imageBuffer);
}

int32_t MovieFlipDirect(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    SetPalette(h);
    Expand(h, s->slotOnScreen, platform::VideoMemory() + s->screenOffset, kScreenWidth);
    const uint32_t options = h->config.optionFlags;
    // Captions and texts come after the picture, which would otherwise cover them.
    if ((options & kMovieShowCaptions) && h->captions) MovieDrawCaptions(h->captions, s->frameOnScreen);
    if ((options & kMovieShowTexts) && h->texts) MovieDrawCaptions(h->texts, s->frameOnScreen);
    return ReportFrame(h, nullptr);
}

int32_t MovieFlipBuffered(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    SetPalette(h);
    const int32_t w = h->header.width;
    const int32_t ht = h->header.height;
    if (w < kScreenWidth || ht < kScreenHeight) {
        McgaCopyRect(s->imageBuffer, s->screenOffset, w, ht);
    } else {
        // A full copy ignores screenOffset. In mode 13 MovieAllocStream refuses pictures above 320
        // × 200, so this branch means exactly that size and an offset of 0.
        McgaCopyScreen(s->imageBuffer);
    }
    return ReportFrame(h, nullptr);
}

int32_t MovieNoFlip(MovieHandle*) { return kMovieOk; }

int32_t MoviePresentPending(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!s || !(s->flags & kMovieFlipPending)) return kMovieOk;
    const int32_t result = s->flipRoutine(h);
    // Cleared, and the slot freed, even when the flip returns an error, so the ring keeps moving.
    // The slot must stay loaded until the flip routine has read it.
    s->flags &= ~kMovieFlipPending;
    FreeSlot(s->slotOnScreen);
    return result;
}

int32_t MovieSeekFrame(MovieHandle* h, int32_t frame) {
    MovieStreamData* s = h ? h->stream : nullptr;
    if (!s || !s->frameIndex || frame < 0 || frame >= h->header.frames) return kMovieBusy;
    MovieAudioStop(h);
    // Walks back to the nearest key frame, with frame 0 as the last resort, because decoding has
    // to start there.
    int32_t key = frame;
    while (key > 0 && !(s->frameIndex[key] & kMovieKeyFrameBit)) --key;
    // The index holds half the byte offset beside its flag bits: a masked value of 500 means byte
    // 1000.
    const uint32_t position = (s->frameIndex[key] & kMovieFrameOffsetMask) * 2;
    if (!h->io || h->io(h, kMovieFileSkip, nullptr, static_cast<int32_t>(position)) != 0)
        return kMovieSkipError;
    ResetLoading(s);
    // The resume flag has to go as well, because it refers to a chunk at the old file position.
    s->flags &= ~(kMovieFlipPending | kMovieFramePrepared | kMovieResumeAudio | kMovieLoadingDone |
                  kMovieDrawingDone);
    s->pendingPalette = false;
    s->framesLoaded = key;
    // Frames from the key frame up to the one asked for are loaded for their codebooks and palettes,
    // and dropped.
    while (s->framesLoaded < frame) {
        // Taken before the load, which moves loadSlot on to the next slot.
        MovieFrameSlot* slot = s->loadSlot;
        const int32_t result = MovieLoadFrame(h);
        if (result != kMovieOk) return result;
        KeepPalette(s, slot);
        FreeSlot(slot);
        // Keeps the drawer level with the loader, so the frame asked for is the first one it
        // meets.
        s->drawSlot = s->loadSlot;
    }
    s->audioWrite = 0;
    const int32_t primed = MoviePrimeFrames(h);
    if (primed != kMovieOk) return primed;
    s->lastFrameDrawn = frame;
    // Sets the clock to the time of this frame: frame 30 at 15 a second gives 120.
    if (h->config.drawRate > 0) MovieClockSet(h, frame * 60 / h->config.drawRate, h->config.clockMethod);
    return frame;
}

void MovieUnpack4x2(const uint8_t* codebook, uint32_t codebookEntries, const uint8_t* pointers,
                    uint8_t* destination, int32_t blocksPerRow, int32_t blockRows, int32_t pitch) {
    const int32_t blocksInAll = blocksPerRow * blockRows;
    const uint8_t* low = pointers;
    // The table holds the low bytes of all blocks first, then the high bytes in the same order.
    const uint8_t* high = pointers + blocksInAll;
    for (int32_t row = 0; row < blockRows; ++row) {
        uint8_t* top = destination + static_cast<ptrdiff_t>(row) * 2 * pitch;
        uint8_t* bottom = top + pitch;
        for (int32_t block = 0; block < blocksPerRow; ++block, ++low, ++high, top += 4, bottom += 4) {
            // A high byte of 0x0F means a block of one colour, given by the low byte, with no
            // codebook entry.
            if (*high == 0x0F) {
                std::memset(top, *low, 4);
                std::memset(bottom, *low, 4);
                continue;
            }
            // High 3 and low 16 make entry 784, whose 8 pixels start at byte 6272: four for the
            // top row, then four for the bottom.
            const uint32_t entry = uint32_t{*high} << 8 | *low;
            // An entry past the codebook leaves the pixels of its block as they were.
            if (entry >= codebookEntries) continue;
            const uint8_t* pixels = codebook + entry * 8;
            std::memcpy(top, pixels, 4);
            std::memcpy(bottom, pixels + 4, 4);
        }
    }
}

void MovieNoUnpack(const uint8_t*, uint32_t, const uint8_t*, uint8_t*, int32_t, int32_t, int32_t) {}

void DacUpload(const uint8_t* palette, int32_t bytes, bool slow) {
    if (!palette || bytes <= 0) return;
    // The DAC moves to the next colour by itself after three bytes, so the index is set once.
    platform::DacSetWriteIndex(0);
    // The slow form writes one colour at a time with a pause between; on this VGA the pause costs nothing.
    const int32_t step = slow ? 3 : bytes;
    for (int32_t done = 0; done < bytes; done += step) {
        for (int32_t i = done; i < std::min(bytes, done + step); ++i) platform::DacWriteData(palette[i]);
    }
}

void DacSetColor(int32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    platform::DacSetWriteIndex(static_cast<uint8_t>(index));
    platform::DacWriteData(red);
    platform::DacWriteData(green);
    platform::DacWriteData(blue);
}

// The buffer must hold 768 bytes, three for each of 256 colours.
void DacRead(uint8_t* buffer) {
    platform::DacSetReadIndex(0);
    for (int i = 0; i < 768; ++i) buffer[i] = platform::DacReadData();
}

void Palette24To15(const uint8_t* colours, uint16_t* words, int32_t bytes) {
    // Keeps the top five bits of each part, red highest: 255, 128, 8 becomes 31, 16, 1, or 32257.
    // An incomplete last triple is dropped.
    for (int32_t i = 0; i + 2 < bytes; i += 3) {
        words[i / 3] =
            static_cast<uint16_t>((colours[i] >> 3) << 10 | (colours[i + 1] >> 3) << 5 | colours[i + 2] >> 3);
    }
}

void WaitRetraceEnd(int32_t sense) {
    for (int i = 0; i < kRetracePollLimit && InRetrace(sense); ++i) {
    }
}

void WaitRetraceStart(int32_t sense) {
    for (int i = 0; i < kRetracePollLimit && !InRetrace(sense); ++i) {
    }
}

// Samples the status bit for up to a quarter of a second. Retrace takes up a small share of the
// time, so the state seen more often is the picture; if that is the set state, the sense is 1.
int32_t MovieRetraceSense() {
    constexpr int64_t kSampleNanoseconds = 250'000'000;
    constexpr int kMostSamples = 4096;
    int set = 0;
    int clear = 0;
    const int64_t start = platform::ClockTime();
    for (int i = 0; i < kMostSamples && platform::ClockTime() - start < kSampleNanoseconds; ++i) {
        (platform::InputStatus() & 0x08) ? ++set : ++clear;
        platform::IdleWait();
    }
    return set > clear ? 1 : 0;
}

void McgaCopyScreen(const uint8_t* source) { std::memcpy(platform::VideoMemory(), source, kScreenBytes); }

void McgaCopyRect(const uint8_t* source, int32_t destinationOffset, int32_t width, int32_t height) {
    uint8_t* destination = platform::VideoMemory() + destinationOffset;
    for (int32_t row = 0; row < height; ++row) {
        // Source rows follow each other at the picture's width, while screen rows are 320 bytes
        // apart.
        std::memcpy(destination + row * kScreenWidth, source + row * width, static_cast<size_t>(width));
    }
}

void McgaClear() { std::memset(platform::VideoMemory(), 0, kScreenBytes); }
