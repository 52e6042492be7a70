/*
 * Carries a movie's sound from the stream to the sound driver. The chunk readers unpack into a
 * chunk buffer, MovieAudioQueue moves that into the ring once there is room and marks the finished
 * blocks, and AudioFill, called by the driver, steps onto marked blocks and frees those it leaves.
 * The block flags are the hand-over between the two sides, so the reading side touches them with
 * interrupts off. MovieAllocAudio has to set up the ring before a driver is opened and the sample
 * started, and the queue has to be emptied between chunks. The play position is worked out from
 * the driver's count of mixed frames, less the blocks it repeated.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory.h"
#include "media/movie_stream.h"
#include "platform/interrupts.h"
#include "platform/sound_kit.h"

// A movie's sound arrives in chunks of about one frame's audio each, the first holding a larger lead.
// The player copies them into a ring of fixed-size blocks that the sound driver plays as one endless
// sample: whenever the driver has played a block it asks for the next, and gets it when it is filled,
// or the same block again (an underrun) when it is not.

namespace {

// Upper limit of 4 MiB for the ring; MovieAllocAudio reports a larger request as out of memory
// before allocating anything.
constexpr int32_t kLargestRing = 4 << 20;

// False also when the stream has no ring, which is how a movie in an unsupported format plays
// silently: its audio chunks are skipped instead of failing.
bool SoundOn(const MovieHandle* h) {
    return (h->config.optionFlags & kMovieSound) && h->stream && h->stream->audioRing;
}

// Flags the blocks from `first` up to, but not including, `last`. Call it only after their bytes
// are in the ring, because AudioFill may hand a flagged block to the driver at once.
void MarkBlocks(MovieStreamData* s, int32_t first, int32_t last) {
    platform::InterruptsOff off;
    for (int32_t b = first; b < last; ++b) s->blockFlags[b] = 1;
}

// A flag stays set while its block is being played and is cleared when AudioFill moves off it, so
// a filled block is one that must not be written over yet.
bool BlockFilled(const MovieStreamData* s, int32_t block) {
    platform::InterruptsOff off;
    return s->blockFlags[block] != 0;
}

// Where a chunk of `bytes` goes: the chunk buffer, or (the large first chunk, when it does not fit
// the chunk buffer) straight into the ring's start. Null when it fits neither.
uint8_t* ChunkDestination(MovieStreamData* s, uint32_t bytes, bool* intoRing) {
    *intoRing = !s->audioReceived && bytes > static_cast<uint32_t>(s->audioTempSize);
    // With a chunk buffer of 3040 bytes, a first chunk of 20000 goes to the ring if the ring holds
    // that many. The same size later on gives null, since the ring is then in use and only the
    // chunk buffer may be the target.
    if (*intoRing)
        return bytes <= static_cast<uint32_t>(s->blockCount * s->blockSize) ? s->audioRing : nullptr;
    return bytes <= static_cast<uint32_t>(s->audioTempSize) ? s->audioTemp : nullptr;
}

// Records a chunk whose bytes are already at their destination. The fill count is set without
// looking at its old value, so a chunk still waiting in the chunk buffer must be queued before the
// next is read.
void ChunkArrived(MovieStreamData* s, uint32_t bytes, bool intoRing) {
    s->audioReceived = true;
    if (intoRing) {
        s->audioWrite = bytes;
        // Rounded down to whole blocks: 10000 bytes in blocks of 4096 mark blocks 0 and 1. The
        // rest lies in block 2, which stays unmarked until later chunks complete it from the write
        // offset 10000.
        MarkBlocks(s, 0, static_cast<int32_t>(bytes / static_cast<uint32_t>(s->blockSize)));
    } else {
        s->audioTempFill = static_cast<int32_t>(bytes);
    }
}

// Reads `packed` bytes of a chunk into the scratch buffer, apart from where they are decoded to.
bool ReadPacked(MovieHandle* h, uint32_t packed, uint32_t chunkRest) {
    MovieStreamData* s = h->stream;
    // The packed size can come from the stream itself, so it is held against both the rest of the
    // chunk and the scratch buffer before anything is read.
    if (packed > chunkRest || packed > s->audioScratchSize) return false;
    // Skips what is left of the chunk with its padding, so that the stream stands at the next
    // chunk whatever the packed size was.
    return MovieRead(h, s->audioScratch, packed) && MovieSkip(h, MoviePadded(chunkRest) - packed);
}

}  // namespace

// Picks the sound format, sizes the ring from it and allocates the buffers. On a failure the
// pieces already allocated stay recorded in the stream, where MovieFreeAudio finds them.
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
    // Only the formats the driver plays have a ring: mono or stereo, 8 or 16 bits.
    if ((s->audioChannels != 1 && s->audioChannels != 2) || (s->audioBits != 8 && s->audioBits != 16) ||
        s->audioRate == 0) {
        // Success without a ring: SoundOn is false from here on, and the movie plays without
        // sound.
        return kMovieOk;
    }
    s->bytesPerSecond = s->audioRate * s->audioChannels * s->audioBits / 8;
    // At least 1, because the block size is a divisor here and in the queue.
    s->blockSize = std::max(1, c.audioBlockSize);
    // A size of -1 asks for about one and a half seconds, cut to whole blocks: at 22050 bytes a
    // second and blocks of 4096, 33075 / 4096 gives 8 blocks, or 32768 bytes.
    const int32_t ringSize = c.audioBufferSize == -1
                                 ? s->blockSize * (s->bytesPerSecond * 3 / 2 / s->blockSize)
                                 : c.audioBufferSize;
    if (ringSize > kLargestRing) return kMovieNoMemory;
    // A requested size that is no multiple of the block size loses its remainder, and a negative
    // one gives no blocks.
    s->blockCount = std::max(0, ringSize) / s->blockSize;
    const int32_t frameRate = std::max(1, c.frameRate);
    // Room for two frames' audio and 100 bytes over: 22050 bytes a second at 15 frames gives 1470
    // * 2 + 100 = 3040.
    s->audioTempSize = s->bytesPerSecond / frameRate * 2 + 100;
    // As large as the larger of the two possible destinations, since a packed first chunk may be
    // meant for the whole ring.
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

// Only a ring allocated here is released; a ring passed in through the config stays with the
// caller. The pointers are cleared so that SoundOn turns false afterwards.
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

// Moves the waiting chunk into the ring at the write offset. kMovieBusy means that it is still
// waiting and the call must be repeated once the driver has played further; with nothing waiting
// the result is kMovieOk.
int32_t MovieAudioQueue(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!SoundOn(h) || s->audioTempFill == 0) return kMovieOk;
    const uint32_t n = static_cast<uint32_t>(s->audioTempFill);
    const uint32_t block = static_cast<uint32_t>(s->blockSize);
    const uint32_t ringSize = block * static_cast<uint32_t>(s->blockCount);
    const uint32_t w = s->audioWrite;
    // The chunk buffer is sized from the frame rate and not from the ring, so a chunk can exceed a
    // small ring. Such a chunk is dropped and playback goes on.
    if (n > ringSize) {
        s->audioTempFill = 0;
        return kMovieOk;
    }
    // The block in which the chunk ends, counted round the ring. With 8 blocks of 4096, 3000 bytes
    // written at 30000 end at 33000, which is block 8 and so block 0.
    int32_t e = static_cast<int32_t>((w + n) / block);
    if (e >= s->blockCount) e -= s->blockCount;
    // The chunk's tail would land in this block, so it has to be played out first.
    if (BlockFilled(s, e)) return kMovieBusy;
    const int32_t first = static_cast<int32_t>(w / block);
    if (e >= first && w + n < ringSize) {
        std::memcpy(s->audioRing + w, s->audioTemp, n);
        // Block `e` itself is left unmarked, as it is only partly written or not begun.
        MarkBlocks(s, first, e);
        s->audioWrite = w + n;
    } else {
        // The chunk is split at the ring's end: from offset 30000 in a ring of 32768, 2768 of 3000
        // bytes go to the end and 232 to the start. Block 7 is marked and the write offset becomes
        // 232. A chunk ending exactly at the ring's end also comes here and leaves the offset at
        // 0.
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
    // Reads the padding along with the data, which is why the buffers allocated above have a spare
    // byte; only `size` bytes are counted as sound.
    if (!MovieRead(h, destination, MoviePadded(size))) return kMovieReadError;
    ChunkArrived(s, size, intoRing);
    return kMovieOk;
}

int32_t MovieReadAudioDelta(MovieHandle* h, uint32_t size) {
    if (!SoundOn(h)) return MovieSkip(h, MoviePadded(size)) ? kMovieOk : kMovieSkipError;
    MovieStreamData* s = h->stream;
    uint8_t sizes[4];
    if (size < 4 || !MovieRead(h, sizes, 4)) return kMovieReadError;
    // The chunk opens with two 16-bit sizes, unpacked and then packed, so one chunk yields at most
    // 65535 bytes.
    const uint32_t unpacked = ReadLittle16(sizes);
    const uint32_t packed = ReadLittle16(sizes + 2);
    bool intoRing = false;
    uint8_t* destination = ChunkDestination(s, unpacked, &intoRing);
    if (!destination) return kMovieReadError;
    // Equal sizes mean that the sound is stored unpacked, so it is read straight to its
    // destination without the decoder.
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
    // Each 4-bit code becomes one sample, so a packed byte gives two: 1000 bytes unpack to 2000 at
    // 8 bits and to 4000 at 16 bits.
    const uint32_t unpacked = size * s->audioBits / 4;
    bool intoRing = false;
    uint8_t* destination = ChunkDestination(s, unpacked, &intoRing);
    if (!destination || !ReadPacked(h, size, size)) return kMovieReadError;
    // Only the two pointers are set for each chunk; the width and channel count were set in
    // MovieAllocAudio, and the rest of the decoder's state is carried on from chunk to chunk.
    s->adpcm.source = s->audioScratch;
    s->adpcm.destination = destination;
    AdpcmDecode(&s->adpcm, static_cast<int>(unpacked), static_cast<int>(size));
    ChunkArrived(s, unpacked, intoRing);
    return kMovieOk;
}

// The driver's side: the player either uses the caller's open driver or opens one itself.

namespace {

constexpr uint32_t kPlayerOpenedDriver = 0x01;
constexpr uint32_t kPlayerCallerDriver = 0x02;
constexpr uint32_t kPlayerStartedTimer = 0x04;
constexpr uint32_t kPlayerRegisteredService = 0x10;

// The player's hold on the sound driver, one for every movie.
struct PlayerDriver {
    uint32_t flags = 0;
    MovieHandle* audio_handle = nullptr;  // whose audio the fill routine serves
    int service_event = 0;
    char name[32] = {};
};
PlayerDriver Driver;

// The devices the kit's detection reports.
constexpr MovieDetection kKitDevices = {3, {{0xE019, 16, 2}, {0xE009, 8, 1}, {0xE00F, 8, 1}}};

// Bytes of one sample across all channels, 4 for 16-bit stereo; at least 1, as callers divide by
// it.
int32_t FrameBytes(const MovieStreamData* s) { return std::max(1, s->audioChannels * s->audioBits / 8); }

// Called by the driver when it wants the sample's next block. It always continues the sample, with
// new sound or with the same block, so playback does not end by itself when the reader falls
// behind.
void AudioFill(int driver, int code, int sample) {
    MovieHandle* h = Driver.audio_handle;
    if (code != 0 || !h || !h->stream) return;
    MovieStreamData* s = h->stream;
    int32_t next = s->blockPlaying + 1;
    if (next >= s->blockCount) next = 0;
    if (s->blockFlags[next]) {
        // The block just played is released only now that the next one takes over, so the queue
        // cannot write into it while it sounds.
        s->blockFlags[s->blockPlaying] = 0;
        s->blockPlaying = next;
        s->playPosition = static_cast<uint32_t>(next * s->blockSize);
        s->playingBlockDone = false;
    } else {
        ++s->underruns;
        s->playingBlockDone = true;
        // After the movie's last block the block the driver asks for is silence, not that block
        // again: the sample plays on until the main loop stops it, up to a tick later.
        if (s->audioEnded)
            std::memset(s->audioRing + s->playPosition, s->audioBits == 8 ? 0x80 : 0,
                        static_cast<size_t>(s->blockSize));
    }
    platform::SoundSampleRecord record = s->sampleRecord;
    record.data = s->audioRing + s->playPosition;
    platform::SoundContinueSample(driver, sample, record);
    s->bytesHanded += static_cast<uint32_t>(s->blockSize);
}

}  // namespace

// Finds a device with exactly these bits and channels, or -1. A 0xE009 match gives way to an 8-bit
// mono 0xE00F listed after it, so 8-bit mono among the kit's devices yields 0xE00F and not the
// earlier 0xE009.
int32_t MovieFindCard(const MovieDetection* detection, int32_t bits, int32_t channels) {
    if (!detection) return -1;
    const int32_t count = std::min(detection->count, 6);
    for (int32_t i = 0; i < count; ++i) {
        const MovieDetectedDevice& device = detection->devices[i];
        if (device.bits != bits || device.channels != channels) continue;
        if (device.id == 0xE009) {
            for (int32_t j = i + 1; j < count; ++j) {
                const MovieDetectedDevice& later = detection->devices[j];
                if (later.id == 0xE00F && later.bits == 8 && later.channels == 1)
                    return static_cast<int32_t>(later.id);
            }
        }
        return static_cast<int32_t>(device.id);
    }
    return -1;
}

const char* MovieDriverName() { return Driver.name; }

// Settles the rate, card and port left at -1 in the config, writing the results back to it, and
// opens a driver unless one is already in use. A card id of 0 means no sound.
int32_t MovieAudioOpen(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    MovieConfig& c = h->config;
    if (!s || !s->audioRing || c.cardId == 0) return -1;
    if (c.audioRate == -1) {
        c.audioRate = s->audioRate;
        if (h->header.frameRate && c.frameRate != h->header.frameRate) {
            // The sound is sped up or slowed down with the picture: 22050 for a movie made at 15
            // frames a second and played at 20 becomes 29400.
            c.audioRate = s->audioRate * c.frameRate / h->header.frameRate;
        }
    }
    // Nothing is opened on this path and the driver handle stays as the config has it. The card
    // must be named, since it is not looked up here.
    if ((c.optionFlags & kMovieCallerDriver) ||
        (Driver.flags & (kPlayerOpenedDriver | kPlayerCallerDriver))) {
        if (c.cardId == -1) return -1;
        char description[64];
        platform::SoundFindCard(static_cast<uint32_t>(c.cardId), description, sizeof description);
        if (!Driver.name[0]) std::snprintf(Driver.name, sizeof Driver.name, "%s", "App-Specific");
        Driver.flags |= kPlayerCallerDriver;
        return 0;
    }
    if (c.cardId == -1) {
        const int32_t bits = h->header.version <= 1 ? 8 : s->audioBits;
        const int32_t channels = h->header.version <= 1 ? 1 : s->audioChannels;
        c.cardId = MovieFindCard(&kKitDevices, bits, channels);
        // Falls back to 8-bit mono when no device matches the movie: 16-bit mono has no entry in
        // the kit's list and ends at 0xE00F.
        if (c.cardId == -1) c.cardId = MovieFindCard(&kKitDevices, 8, 1);
        if (c.cardId == -1) return -1;
    }
    platform::SoundCardSettings settings;
    if (c.port == -1) {
        platform::SoundDetectStart();
        platform::SoundFindCard(static_cast<uint32_t>(c.cardId), nullptr, 0);
        platform::SoundGetCardSettings(&settings);
        platform::SoundDetectStop();
        c.port = settings.port;
        c.irq = settings.irq;
        c.dma = settings.dma;
    } else {
        settings.port = c.port;
        settings.irq = c.irq;
        settings.dma = c.dma;
    }
    platform::SoundDigitalStart();
    platform::SoundOpenParameters open;
    open.dmaBufferSize = c.audioBlockSize;
    open.rate = c.audioRate;
    open.bits = s->audioBits == 8 ? 8 : 16;
    int driver = -1;
    platform::TimerRoutine service = nullptr;
    const int result =
        platform::SoundOpenDriver(static_cast<uint32_t>(c.cardId), settings, open, &driver, &service);
    if (result != 0) return result;
    // The flags note what was set up here, and MovieAudioClose undoes only what they name.
    Driver.flags |= kPlayerOpenedDriver;
    std::snprintf(Driver.name, sizeof Driver.name, "card %04X", static_cast<unsigned>(c.cardId));
    if (!(Driver.flags & kPlayerStartedTimer)) {
        platform::SoundTimerStart(0, 0);
        Driver.flags |= kPlayerStartedTimer;
    }
    if (service && platform::SoundTimerRegisterEvent(60, service, &Driver.service_event) == 0) {
        Driver.flags |= kPlayerRegisteredService;
    }
    c.driverHandle = driver;
    return 0;
}

// Takes things down in reverse: the sample, then the timer event that services the driver, then
// the driver, then the timer. A caller's driver has only its flag cleared and stays open.
void MovieAudioClose(MovieHandle* h) {
    MovieAudioStop(h);
    if (Driver.flags & kPlayerRegisteredService) platform::SoundTimerRemoveEvent(Driver.service_event);
    if (Driver.flags & kPlayerOpenedDriver) {
        platform::SoundCloseDriver(h->config.driverHandle, 0, 0);
        platform::SoundDigitalStop();
    }
    if (Driver.flags & kPlayerStartedTimer) platform::SoundTimerStop(0);
    Driver.flags = 0;
    Driver.name[0] = '\0';
}

int32_t MovieAudioStart(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    const MovieConfig& c = h->config;
    if (!s || !s->audioRing || (s->audioFlags & kMovieAudioPlaying) || c.driverHandle < 0) return -1;
    const int driverRate = platform::SoundDriverRate(c.driverHandle);
    const int driverBits = platform::SoundDriverBits(c.driverHandle);
    if (driverRate <= 0) return -1;
    platform::SoundSampleRecord record;
    record.data = s->audioRing + s->playPosition;
    record.lengthMinusOne = static_cast<uint32_t>(s->blockSize - 1);
    // A volume of 0 to 255 is scaled by 128, so 255 gives 32640, and is then held to the driver's
    // maximum.
    record.volume = std::min<uint32_t>(static_cast<uint32_t>(std::clamp(c.volume, 0, 255)) * 128,
                                       platform::kSoundVolumeMax);
    record.fill = AudioFill;
    record.channelMode = s->audioChannels == 2 ? platform::kSoundChannelStereo : platform::kSoundChannelMono;
    if ((s->audioBits == 8 ? 8 : 16) != driverBits) record.flags |= platform::kSoundFlagWidthConversion;
    if (c.audioRate != driverRate) {
        record.flags |= platform::kSoundFlagRateConversion;
        // Source frames for each driver frame in 16.16 fixed point: 11025 on a driver at 22050
        // gives 0x8000, a half.
        record.pitchStep = static_cast<uint32_t>((static_cast<uint64_t>(c.audioRate) << 16) /
                                                 static_cast<uint64_t>(driverRate));
    }
    s->sampleRecord = record;
    // Set before the sample starts, because the driver may call AudioFill from then on and it does
    // nothing without a handle.
    Driver.audio_handle = h;
    s->sampleHandle = platform::SoundStartSample(c.driverHandle, record);
    if (s->sampleHandle < 0) {
        Driver.audio_handle = nullptr;
        return -1;
    }
    platform::InterruptsOff off;
    s->playingBlockDone = false;
    s->mixedAtStart = platform::SoundMixedFrames();
    s->audioFlags |= kMovieAudioPlaying;
    return 0;
}

void MovieAudioStop(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!s || !(s->audioFlags & kMovieAudioPlaying)) return;
    // Must come before the playing flag is cleared: after that MovieAudioFrames returns the stored
    // count and the frames of this run would be lost. A later start adds to this total.
    s->framesBefore = MovieAudioFrames(h);
    platform::SoundStopSample(h->config.driverHandle, s->sampleHandle);
    s->audioFlags &= ~kMovieAudioPlaying;
    if (Driver.audio_handle == h) Driver.audio_handle = nullptr;
}

int64_t MovieAudioFrames(MovieHandle* h) {
    const MovieStreamData* s = h->stream;
    if (!s) return 0;
    if (!(s->audioFlags & kMovieAudioPlaying)) return s->framesBefore;
    const uint32_t step =
        (s->sampleRecord.flags & platform::kSoundFlagRateConversion) ? s->sampleRecord.pitchStep : 0x10000;
    const int64_t mixed = platform::SoundMixedFrames() - s->mixedAtStart;
    // Driver frames are turned back into movie frames: 44100 mixed at a step of 0x8000 count as
    // 22050.
    return s->framesBefore + (mixed * step >> 16);
}

// Position in sixtieths of a second at the movie's own rate. Each underrun repeats a block that
// does not advance the movie, so it is taken off: in 16-bit stereo with blocks of 4096, that is
// 1024 frames each.
int32_t MovieAudioPosition(MovieHandle* h) {
    const MovieStreamData* s = h->stream;
    if (!s || s->audioRate == 0) return 0;
    platform::InterruptsOff off;
    const int64_t repeated = int64_t{s->underruns} * s->blockSize / FrameBytes(s);
    return static_cast<int32_t>((MovieAudioFrames(h) - repeated) * 60 / s->audioRate);
}

// Ends the sound: queues the waiting chunk and fills up the last partial block, which would
// otherwise never be marked or played. If the queue is busy it returns early and has to be called
// again; once all is written, further calls change nothing.
void MovieAudioFlush(MovieHandle* h) {
    MovieStreamData* s = h->stream;
    if (!SoundOn(h)) return;
    {
        platform::InterruptsOff off;
        s->audioEnded = true;
    }
    if (MovieAudioQueue(h) != kMovieOk) return;
    const uint32_t block = static_cast<uint32_t>(s->blockSize);
    const uint32_t inBlock = s->audioWrite % block;
    if (inBlock == 0) return;
    const int32_t last = static_cast<int32_t>(s->audioWrite / block);
    if (BlockFilled(s, last)) return;
    // Pads with silence, which is 0x80 in unsigned 8-bit sound and 0 in 16-bit. At offset 10000
    // with blocks of 4096, 2288 bytes complete block 2 and the write offset moves to 12288.
    std::memset(s->audioRing + s->audioWrite, s->audioBits == 8 ? 0x80 : 0, block - inBlock);
    MarkBlocks(s, last, last + 1);
    s->audioWrite =
        (static_cast<uint32_t>(last) + 1) * block % (block * static_cast<uint32_t>(s->blockCount));
}

// True once no block but the current one is filled and that one has been played to its end, or
// when nothing is playing. The current block's own flag is ignored because it stays set.
bool MovieAudioDrained(MovieHandle* h) {
    const MovieStreamData* s = h->stream;
    if (!s || !(s->audioFlags & kMovieAudioPlaying)) return true;
    platform::InterruptsOff off;
    for (int32_t b = 0; b < s->blockCount; ++b) {
        if (b != s->blockPlaying && s->blockFlags[b]) return false;
    }
    // The last block is played out only when the driver has asked for one after it.
    return s->playingBlockDone;
}
