#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"
#include "media/movie_stream.h"

// A movie's sound arrives in chunks of about one frame's audio each, the first holding a larger lead.
// The player copies them into a ring of fixed-size blocks that the sound driver plays as one endless
// sample: whenever the driver has played a block it asks for the next, and gets it when it is filled,
// or the same block again (an underrun) when it is not.

namespace {

bool SoundOn(const MovieHandle* h) {
    return (h->config.optionFlags & kMovieSound) && h->stream && h->stream->audioRing;
}

void MarkBlocks(MovieStreamData* s, int32_t first, int32_t last) {
    for (int32_t b = first; b < last; ++b) s->blockFlags[b] = 1;
}

// Where a chunk of `bytes` goes: the chunk buffer, or (the large first chunk, when it does not fit
// the chunk buffer) straight into the ring's start. Null when it fits neither.
uint8_t* ChunkDestination(MovieStreamData* s, uint32_t bytes, bool* intoRing) {
    *intoRing = !s->audioReceived && bytes > static_cast<uint32_t>(s->audioTempSize);
    if (*intoRing)
        return bytes <= static_cast<uint32_t>(s->blockCount * s->blockSize) ? s->audioRing : nullptr;
    return bytes <= static_cast<uint32_t>(s->audioTempSize) ? s->audioTemp : nullptr;
}

void ChunkArrived(MovieStreamData* s, uint32_t bytes, bool intoRing) {
    s->audioReceived = true;
    if (intoRing) {
        s->audioWrite = bytes;
        MarkBlocks(s, 0, static_cast<int32_t>(bytes / static_cast<uint32_t>(s->blockSize)));
    } else {
        s->audioTempFill = static_cast<int32_t>(bytes);
    }
}

// Reads `packed` bytes of a chunk into the scratch buffer, apart from where they are decoded to.
bool ReadPacked(MovieHandle* h, uint32_t packed, uint32_t chunkRest) {
    MovieStreamData* s = h->stream;
    if (packed > chunkRest || packed > s->audioScratchSize) return false;
    return MovieRead(h, s->audioScratch, packed) && MovieSkip(h, MoviePadded(chunkRest) - packed);
}

}  // namespace

int32_t MovieAllocAudio(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    const MovieHeader& header = h->header;
    const MovieConfig& c = h->config;
    if (header.version <= 1) {
        s->audioRate = 22050;
        s->audioChannels = 1;
        s->audioBits = 8;
    } else if ((c.optionFlags & kMovieAlternateAudio) && (header.flags & kMovieHasAlternate)) {
        s->audioRate = header.alternateRate;
        s->audioChannels = header.alternateChannels;
        s->audioBits = header.alternateBits;
    } else {
        s->audioRate = header.audioRate;
        s->audioChannels = header.audioChannels;
        s->audioBits = header.audioBits;
    }
    s->bytesPerSecond = s->audioRate * s->audioChannels * s->audioBits / 8;
    s->blockSize = std::max(1, c.audioBlockSize);
    const int32_t ringSize = c.audioBufferSize == -1
                                 ? s->blockSize * (s->bytesPerSecond * 3 / 2 / s->blockSize)
                                 : c.audioBufferSize;
    s->blockCount = std::max(0, ringSize) / s->blockSize;
    const int32_t frameRate = std::max(1, c.frameRate);
    s->audioTempSize = s->bytesPerSecond / frameRate * 2 + 100;
    s->audioScratchSize = static_cast<uint32_t>(std::max(s->audioTempSize, s->blockCount * s->blockSize));
    if (c.audioBuffer) {
        s->audioRing = c.audioBuffer;
    } else if (s->blockCount > 0) {
        // One byte more than the ring, for the pad byte of a chunk read whole into it.
        s->audioRing = static_cast<uint8_t*>(
            MemAllocate(static_cast<uint32_t>(s->blockCount * s->blockSize) + 1, kMemClear | kMemLock));
        if (!s->audioRing) return kMovieNoMemory;
        s->audioRingOwned = true;
    }
    s->blockFlags =
        static_cast<int16_t*>(MemAllocate(sizeof(int16_t) * (s->blockCount + 1), kMemClear | kMemLock));
    s->audioTemp =
        static_cast<uint8_t*>(MemAllocate(static_cast<uint32_t>(s->audioTempSize) + 1, kMemClear | kMemLock));
    s->audioScratch = static_cast<uint8_t*>(MemAllocate(s->audioScratchSize + 1, kMemClear | kMemLock));
    if (!s->blockFlags || !s->audioTemp || !s->audioScratch) return kMovieNoMemory;
    s->memoryUsed +=
        s->blockCount * s->blockSize + s->audioTempSize + static_cast<int32_t>(s->audioScratchSize);
    s->adpcm.bits = s->audioBits == 8 ? 8 : 16;
    s->adpcm.channels = s->audioChannels == 2 ? 2 : 1;
    return kMovieOk;
}

void MovieFreeAudio(MovieStreamData* s) {
    if (s->audioRingOwned) MemRelease(s->audioRing);
    MemRelease(s->blockFlags);
    MemRelease(s->audioTemp);
    MemRelease(s->audioScratch);
    s->audioRing = nullptr;
    s->blockFlags = nullptr;
    s->audioTemp = nullptr;
    s->audioScratch = nullptr;
}

int32_t MovieAudioQueue(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!SoundOn(h) || s->audioTempFill == 0) return kMovieOk;
    const uint32_t n = static_cast<uint32_t>(s->audioTempFill);
    const uint32_t block = static_cast<uint32_t>(s->blockSize);
    const uint32_t ringSize = block * static_cast<uint32_t>(s->blockCount);
    const uint32_t w = s->audioWrite;
    if (n > ringSize) {
        s->audioTempFill = 0;
        return kMovieOk;
    }
    int32_t e = static_cast<int32_t>((w + n) / block);
    if (e >= s->blockCount) e -= s->blockCount;
    if (s->blockFlags[e]) return kMovieBusy;
    const int32_t first = static_cast<int32_t>(w / block);
    if (e >= first && w + n < ringSize) {
        std::memcpy(s->audioRing + w, s->audioTemp, n);
        MarkBlocks(s, first, e);
        s->audioWrite = w + n;
    } else {
        const uint32_t head = ringSize - w;
        std::memcpy(s->audioRing + w, s->audioTemp, head);
        std::memcpy(s->audioRing, s->audioTemp + head, n - head);
        MarkBlocks(s, first, s->blockCount);
        MarkBlocks(s, 0, e);
        s->audioWrite = n - head;
    }
    s->audioTempFill = 0;
    return kMovieOk;
}

int32_t MovieReadAudioRaw(MovieHandle* h, uint32_t size) {
    if (!SoundOn(h)) return MovieSkip(h, MoviePadded(size)) ? kMovieOk : kMovieSkipError;
    MovieStreamData* s = h->stream;
    bool intoRing = false;
    uint8_t* destination = ChunkDestination(s, size, &intoRing);
    if (!destination) return kMovieReadError;
    if (!MovieRead(h, destination, MoviePadded(size))) return kMovieReadError;
    ChunkArrived(s, size, intoRing);
    return kMovieOk;
}

int32_t MovieReadAudioDelta(MovieHandle* h, uint32_t size) {
    if (!SoundOn(h)) return MovieSkip(h, MoviePadded(size)) ? kMovieOk : kMovieSkipError;
    MovieStreamData* s = h->stream;
    uint8_t sizes[4];
    if (size < 4 || !MovieRead(h, sizes, 4)) return kMovieReadError;
    const uint32_t unpacked = ReadLittle16(sizes);
    const uint32_t packed = ReadLittle16(sizes + 2);
    bool intoRing = false;
    uint8_t* destination = ChunkDestination(s, unpacked, &intoRing);
    if (!destination) return kMovieReadError;
    if (unpacked == packed) {
        if (packed > size - 4 || !MovieRead(h, destination, packed) ||
            !MovieSkip(h, MoviePadded(size) - 4 - packed)) {
            return kMovieReadError;
        }
    } else {
        if (!ReadPacked(h, packed, size - 4)) return kMovieReadError;
        Delta8Decode(s->audioScratch, static_cast<int>(packed), destination, static_cast<int>(unpacked));
    }
    ChunkArrived(s, unpacked, intoRing);
    return kMovieOk;
}

int32_t MovieReadAudioAdpcm(MovieHandle* h, uint32_t size) {
    if (!SoundOn(h)) return MovieSkip(h, MoviePadded(size)) ? kMovieOk : kMovieSkipError;
    MovieStreamData* s = h->stream;
    const uint32_t unpacked = size * s->audioBits / 4;
    bool intoRing = false;
    uint8_t* destination = ChunkDestination(s, unpacked, &intoRing);
    if (!destination || !ReadPacked(h, size, size)) return kMovieReadError;
    s->adpcm.source = s->audioScratch;
    s->adpcm.destination = destination;
    AdpcmDecode(&s->adpcm, static_cast<int>(unpacked), static_cast<int>(size));
    ChunkArrived(s, unpacked, intoRing);
    return kMovieOk;
}

// The driver's side, while no sound-driver kit is wired: the movie plays without sound.
int32_t MovieAudioOpen(MovieHandle*) { return -1; }
void MovieAudioClose(MovieHandle*) {}
int32_t MovieAudioStart(MovieHandle*) { return -1; }
void MovieAudioStop(MovieHandle* h) {
    if (h->stream) h->stream->audioFlags &= ~kMovieAudioPlaying;
}
int32_t MovieAudioPosition(MovieHandle*) { return 0; }
