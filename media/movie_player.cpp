/*
 * Opens, plays and closes a movie through the caller's file callback. MovieOpen checks the form,
 * reads header chunks up to the frame index, allocating the stream state on the way, then settles
 * sound and timer and primes the first frames. MoviePlay alternates between loading a frame and
 * drawing or dropping one, until the loading-done and drawing-done flags in the stream are both
 * set. MovieClose releases it all and leaves just the callback, so the handle can be opened again.
 */
#include "media/movie_player.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"
#include "media/in_place_unpack.h"
#include "media/movie_captions.h"
#include "media/movie_stream.h"
#include "platform/vga.h"

namespace {

// Used when MovieOpen gets no configuration. The buffer size is a real 320 × 200, so AdoptHeader
// leaves it alone, while both rates come from the movie's header.
constexpr MovieConfig kDefaultConfig = {
    nullptr,  // frame callback
    nullptr,  // event callback
    0,        // notify flags
    kMovieVideoMode13,
    -1,  // retrace sense: measured at open
    nullptr,
    320,
    200,
    -1,
    -1,
    -1,  // frame rate
    -1,  // draw rate
    kMovieClockBest,
    0,            // draw flags
    kMovieSound,  // option flags
    6,            // frame slots
    3,            // codebook slots
    nullptr,
    -1,  // audio buffer size
    -1,  // audio rate
    255,
    2048,  // audio block size
    -1,    // driver handle
    -1,
    -1,
    -1,
    -1,
    nullptr,
    nullptr,
};

// Waits for the sound to play out at the end, at most about as long as the ring lasts.
constexpr int kMostDrainWaits = 4000;

bool ReadChunkHeader(MovieHandle* handle, uint32_t* id, uint32_t* size) {
    uint8_t bytes[8];
    if (!MovieRead(handle, bytes, 8)) return false;
    *id = ReadBig32(bytes);
    *size = ReadBig32(bytes + 4);
    return true;
}

// Fills the configuration's open fields from the header.
void AdoptHeader(MovieHandle* handle) {
    MovieConfig& config = handle->config;
    const MovieHeader& header = handle->header;
    if (config.bufferWidth == -1) config.bufferWidth = header.width;
    if (config.bufferHeight == -1) config.bufferHeight = header.height;
    if (config.frameRate == -1) config.frameRate = header.frameRate;
    if (config.drawRate == -1 || config.drawRate == 0) config.drawRate = header.frameRate;
    if (header.version > 1 && !(header.flags & kMovieHasAlternate))
        config.optionFlags &= ~kMovieAlternateAudio;
}

// A caption or text track: u16 unpacked size, then the packed records.
int32_t ReadTextTrack(MovieHandle* handle, uint32_t size, const uint8_t* font, MovieCaptionList** list) {
    uint8_t sizeBytes[2];
    // A size below 2 is refused first, or the subtraction for the packed length would wrap round.
    if (size < 2 || !MovieRead(handle, sizeBytes, 2)) return kMovieReadError;
    const uint32_t unpacked = ReadLittle16(sizeBytes);
    const uint32_t packed = MoviePadded(size) - 2;
    // The packed bytes go to the tail of the buffer and are unpacked towards its front, so one
    // allocation serves both. With 200 bytes unpacked and a chunk size of 102, room is 250, packed
    // is 100 and the read starts at offset 150. More packed data than room would start the read
    // before the buffer.
    const uint32_t room = unpacked + 50;
    if (packed > room) return kMovieReadError;
    uint8_t* text = static_cast<uint8_t*>(MemAllocate(room, kMemClear));
    if (!text) return kMovieNoMemory;
    if (!MovieRead(handle, text + room - packed, packed)) {
        MemRelease(text);
        return kMovieReadError;
    }
    const size_t length = UnpackAtEnd(text, room, packed, unpacked);
    // A second chunk of the same kind replaces the first list. If the new list cannot be made, the
    // pointer is left null, so MovieClose finds nothing stale to free, and the text is released
    // here.
    MovieCaptionListFree(*list);
    *list = MovieCaptionListCreate(text, static_cast<uint32_t>(length), font);
    if (!*list) {
        MemRelease(text);
        return kMovieNoMemory;
    }
    return kMovieOk;
}

// Loops until FINF or an error. VQHD has to come before FINF, because it allocates the stream that
// holds the frame index.
int32_t ReadHeaderChunks(MovieHandle* handle) {
    MovieConfig& config = handle->config;
    for (;;) {
        uint32_t id = 0;
        uint32_t size = 0;
        if (!ReadChunkHeader(handle, &id, &size)) return kMovieReadError;
        if (id == MovieChunkId("VQHD")) {
            if (size != kMovieHeaderSize) return kMovieNotMovie;
            if (!MovieRead(handle, handle->headerBytes, kMovieHeaderSize)) return kMovieReadError;
            handle->header = ParseMovieHeader(handle->headerBytes);
            AdoptHeader(handle);
            const int32_t result = MovieAllocStream(handle);
            if (result != kMovieOk) return result;
        } else if (id == MovieChunkId("FINF")) {
            MovieStreamData* stream = handle->stream;
            // The size must match the header's frame count exactly, for instance 400 bytes for 100
            // frames.
            if (!stream || size != 4u * handle->header.frames) return kMovieReadError;
            uint8_t* bytes = reinterpret_cast<uint8_t*>(stream->frameIndex);
            if (!MovieRead(handle, bytes, MoviePadded(size))) return kMovieReadError;
            // Converted in place: each entry is written to the same four bytes it was read from,
            // so none is overwritten before it is read.
            for (uint32_t i = 0; i < handle->header.frames; ++i)
                stream->frameIndex[i] = ReadLittle32(bytes + 4 * i);
            return kMovieOk;
        } else if (id == MovieChunkId("CAP0") && config.captionFont &&
                   (config.optionFlags & kMovieShowCaptions)) {
            // Without its font or its option flag the track falls to the last branch and is
            // skipped like an unknown chunk.
            const int32_t result = ReadTextTrack(handle, size, config.captionFont, &handle->captions);
            if (result != kMovieOk) return result;
        } else if (id == MovieChunkId("EVA0") && config.textFont && (config.optionFlags & kMovieShowTexts)) {
            const int32_t result = ReadTextTrack(handle, size, config.textFont, &handle->texts);
            if (result != kMovieOk) return result;
        } else if (!MovieSkip(handle, MoviePadded(size))) {
            return kMovieSkipError;
        }
    }
}

// Colours 251 to 255 of the captions, written straight to the DAC (it keeps the low 6 bits).
void SetCaptionColours() {
    static constexpr uint8_t kColours[5][3] = {
        {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}, {255, 0, 255}};
    // The index is set once; the VGA DAC moves to the next colour after three component writes, so
    // 15 writes fill 251 to 255.
    platform::DacSetWriteIndex(251);
    for (const auto& colour : kColours) {
        for (uint8_t component : colour) platform::DacWriteData(component & 0x3F);
    }
}

// The result is passed through because MovieClose wipes the handle.
int32_t OpenFailed(MovieHandle* handle, int32_t result) {
    MovieClose(handle);
    return result;
}

}  // namespace

// Builds each field from its byte offset, so neither the host's byte order nor the struct's
// padding matters. Needs 32 readable bytes and checks no value.
MovieHeader ParseMovieHeader(const uint8_t* b) {
    MovieHeader h;
    h.version = ReadLittle16(b);
    h.flags = ReadLittle16(b + 2);
    h.frames = ReadLittle16(b + 4);
    h.width = ReadLittle16(b + 6);
    h.height = ReadLittle16(b + 8);
    h.blockWidth = b[10];
    h.blockHeight = b[11];
    h.frameRate = b[12];
    h.groupSize = b[13];
    h.codebookEntries = ReadLittle16(b + 16);
    h.audioRate = ReadLittle16(b + 24);
    h.audioChannels = b[26];
    h.audioBits = b[27];
    h.alternateRate = ReadLittle16(b + 28);
    h.alternateChannels = b[30];
    h.alternateBits = b[31];
    return h;
}

bool MovieRead(MovieHandle* handle, void* buffer, uint32_t size) {
    return handle->io && handle->io(handle, kMovieFileRead, buffer, static_cast<int32_t>(size)) == 0;
}

// The buffer argument carries the value 1, not an address, so a callback must not read or write
// through it for a skip.
bool MovieSkip(MovieHandle* handle, uint32_t size) {
    return handle->io &&
           handle->io(handle, kMovieFileSkip, reinterpret_cast<void*>(1), static_cast<int32_t>(size)) == 0;
}

MovieHandle* MovieCreate() { return static_cast<MovieHandle*>(MemAllocate(sizeof(MovieHandle), kMemClear)); }

void MovieDestroy(MovieHandle* handle) {
    if (!handle) return;
    MovieClose(handle);
    MemRelease(handle);
}

void MovieSetIoHandler(MovieHandle* handle, MovieIoCallback io) {
    if (handle) handle->io = io;
}

void MovieDefaultConfig(MovieConfig* config) {
    if (config) *config = kDefaultConfig;
}

int32_t MovieOpen(MovieHandle* handle, const char* name, const MovieConfig* config) {
    if (!handle || !handle->io || !name) return kMovieCannotOpen;
    // The old movie is closed before the new file is opened, because MovieClose sends a file-close
    // through the same callback and clears the handle.
    if (handle->stream) MovieClose(handle);
    if (handle->io(handle, kMovieFileOpen, const_cast<char*>(name), 0) != 0) return kMovieCannotOpen;
    uint8_t form[12];
    if (!MovieRead(handle, form, sizeof form)) return OpenFailed(handle, kMovieReadError);
    if (ReadBig32(form) != MovieChunkId("FORM") || ReadBig32(form + 4) == 0 ||
        ReadBig32(form + 8) != MovieChunkId("WVQA")) {
        return OpenFailed(handle, kMovieNotMovie);
    }
    // A copy, so the adjustments made while opening do not reach the caller's structure.
    handle->config = config ? *config : kDefaultConfig;

    const int32_t headerResult = ReadHeaderChunks(handle);
    if (headerResult != kMovieOk) return OpenFailed(handle, headerResult);
    if (!handle->stream) return OpenFailed(handle, kMovieReadError);
    MovieConfig& c = handle->config;
    if (c.retraceSense == -1) c.retraceSense = MovieRetraceSense();
    handle->stream->retraceSense = c.retraceSense;
    if (handle->captions || handle->texts) SetCaptionColours();

    if (!(handle->header.flags & kMovieHasAudio)) c.optionFlags &= ~kMovieSound;
    if (c.optionFlags & kMovieSound) {
        if (MovieAudioOpen(handle) != 0) return OpenFailed(handle, kMovieNoSound);
        AdpcmInit(&handle->stream->adpcm);
    }
    // This has to be settled before the timer test: without a driver handle the sound option goes,
    // and a movie without sound needs the timer. The timer is also opened beside the sound when
    // the tick clock is asked for.
    if (c.driverHandle == -1) c.optionFlags &= ~kMovieSound;
    if (!(c.optionFlags & kMovieSound) || c.clockMethod == kMovieClockTicks) {
        if (MovieTimerOpen(handle, false) != 0) return OpenFailed(handle, kMovieNoSound);
    }

    const int32_t primed = MoviePrimeFrames(handle);
    if (primed != kMovieOk) return OpenFailed(handle, kMovieReadError);
    return kMovieOk;
}

int32_t MoviePlay(MovieHandle* handle, int32_t mode) {
    if (!handle || !handle->stream) return kMovieEnded;
    MovieStreamData* s = handle->stream;
    MovieConfig& c = handle->config;
    const bool sound = (c.optionFlags & kMovieSound) != 0;
    if (!(s->flags & kMovieStarted)) {
        MovieConfigureDrawer(handle);
        if (sound && s->blockCount > 0 && s->blockFlags[0]) MovieAudioStart(handle);
        const int32_t firstFrame = s->drawSlot ? s->drawSlot->frameNumber : 0;
        // The clock is set in sixtieths of a second to the time of the first frame to draw: frame
        // 30 at 15 frames a second gives 120.
        MovieClockSet(handle, c.drawRate > 0 ? firstFrame * 60 / c.drawRate : 0, c.clockMethod);
        s->startTime = MovieClockRead(handle);
        s->flags |= kMovieStarted;
    }
    if (mode == kMoviePlayPause) {
        // A repeated pause keeps the time of the first one.
        if (!(s->flags & kMoviePausedFlag)) {
            s->pauseTime = MovieClockRead(handle);
            MovieAudioStop(handle);
            s->flags |= kMoviePausedFlag;
        }
        return kMoviePaused;
    }
    if (s->flags & kMoviePausedFlag) {
        if (sound) MovieAudioStart(handle);
        // Putting the clock back to the pause time hides the length of the pause; otherwise the
        // waiting frames would seem overdue.
        MovieClockSet(handle, s->pauseTime, c.clockMethod);
        s->flags &= ~kMoviePausedFlag;
    }

    int32_t result = kMovieOk;
    constexpr uint32_t kBothDone = kMovieLoadingDone | kMovieDrawingDone;
    while (mode != kMoviePlayStop && (s->flags & kBothDone) != kBothDone) {
        bool progress = false;
        if (!(s->flags & kMovieLoadingDone)) {
            result = MovieLoadFrame(handle);
            if (result == kMovieOk) {
                progress = true;
            } else if (result != kMovieNotReady && result != kMovieBusy) {
                // Not ready and busy are tried again on the next pass. Other results, the end of
                // the movie and errors alike, end the loading, while frames already loaded can
                // still be drawn.
                s->flags |= kMovieLoadingDone;
                MovieAudioFlush(handle);
            }
        }
        if (c.drawFlags & kMovieDrawNothing) {
            // Frames are loaded and dropped unshown; drawing is done once nothing is left to drop.
            MovieFrameSlot* slot = s->drawSlot;
            if (slot->flags & kFrameLoaded) {
                // Clearing the flag gives the slot back to the loader; one slot is dropped a pass.
                slot->flags &= ~kFrameLoaded;
                s->drawSlot = slot->next;
                progress = true;
            } else if (s->flags & kMovieLoadingDone) {
                s->flags |= kMovieDrawingDone;
            }
        } else {
            result = s->frameRoutine(handle);
            if (result == kMovieOk) {
                ++s->framesDrawn;
                progress = true;
                if ((s->flags & kMovieFlipPending) && MoviePresentPending(handle) != 0) s->flags |= kBothDone;
            } else if (result == kMovieEnded) {
                s->flags |= kBothDone;
            } else if (result == kMovieNotReady && (s->flags & kMovieLoadingDone)) {
                // Not ready means the end only once loading is done; before that the loader may
                // still fill the slot.
                s->flags |= kMovieDrawingDone;
            }
        }
        if (mode == kMoviePlayStep) break;
        // Waiting for the clock: let time pass (a virtual clock moves only while the program waits).
        if (!progress && (s->flags & kBothDone) != kBothDone) MovieIdle();
    }
    // Mode 3 stops at once. Otherwise the wait for the sound gives up after 4000 idles, so a sound
    // that does not drain cannot hold the player for ever.
    if (mode == kMoviePlayStop || (s->flags & kBothDone) == kBothDone) {
        // The sound plays out to its last block before it stops.
        for (int wait = 0; mode != kMoviePlayStop && wait < kMostDrainWaits && !MovieAudioDrained(handle);
             ++wait) {
            MovieIdle();
        }
        // Read before the audio stops, since the audio may be what drives the clock.
        s->stopTime = MovieClockRead(handle);
        MovieAudioStop(handle);
        return kMovieEnded;
    }
    // Reached only in mode 1 with work left. When frames are drawn, the draw's result has replaced
    // the load's.
    return result;
}

void MovieClose(MovieHandle* handle) {
    if (!handle) return;
    if (MovieStreamData* stream = handle->stream) {
        // Audio and timer are closed first, while the stream and the configuration are still
        // there.
        if (handle->config.optionFlags & kMovieSound) MovieAudioClose(handle);
        if (stream->timerOpen) MovieTimerClose(handle);
    }
    MovieCaptionListFree(handle->captions);
    MovieCaptionListFree(handle->texts);
    MovieFreeStream(handle);
    // Sent whenever a callback is set, even with no file open, as when MovieDestroy follows
    // MovieClose, so the callback has to accept that.
    if (handle->io) handle->io(handle, kMovieFileClose, nullptr, 0);
    const MovieIoCallback io = handle->io;
    // With all pointers null a second close has nothing to free, and the null stream marks the
    // handle as not open.
    std::memset(static_cast<void*>(handle), 0, sizeof *handle);
    handle->io = io;
}

void MovieGetInfo(const MovieHandle* handle, MovieInfo* info) {
    if (!handle || !info) return;
    info->frames = handle->header.frames;
    info->width = handle->header.width;
    info->height = handle->header.height;
    info->imageBuffer = handle->stream ? handle->stream->imageBuffer : nullptr;
}

// The counts live in the stream, so they have to be fetched before MovieClose; afterwards every
// field is 0.
void MovieGetStats(const MovieHandle* handle, MovieStats* stats) {
    if (!handle || !stats) return;
    std::memset(stats, 0, sizeof *stats);
    const MovieStreamData* s = handle->stream;
    if (!s) return;
    stats->startTime = s->startTime;
    stats->stopTime = s->stopTime;
    stats->framesLoaded = s->framesLoaded;
    stats->framesDrawn = s->framesDrawn;
    stats->framesSkipped = s->framesSkipped;
    stats->largestFrame = static_cast<int32_t>(s->largestFrame);
    stats->memoryUsed = s->memoryUsed;
}
