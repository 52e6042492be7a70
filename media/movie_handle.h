#pragma once

#include <cstdint>

// What the movie player (media/movie_player.h) and its decoding state (media/movie_stream.h) both
// use: the file's layout, the results, the configuration and the handle of an open movie.
//
// File layout. Every chunk has an 8-byte header, a 4-character identifier and a big-endian u32 size of
// the data that follows; the data is padded to an even length.
//   "FORM", size (not 0), "WVQA"
//   header chunks until FINF: VQHD (the 42-byte header), FINF (one u32 per frame, little-endian: bits
//     0-27 the offset of the frame's first chunk / 2, bit 30 a key frame), CAP0 and EVA0 (caption
//     tracks: u16 unpacked size, run-copy packed caption records), others skipped
//   per frame, chunks ending with its block indices: CBF0/CBFZ a whole codebook (stored or packed),
//     CBP0/CBPZ one of group-size parts of a codebook, CPL0/CPLZ a palette, VPT0 (stored) or
//     VPTZ/VPTD/VPTK (packed; K a key frame) block indices, VQFR/VQFK a container of the frame's own
//     sub-chunks, SND0/SND1/SND2 audio (PCM, 8-bit delta, IMA ADPCM), SNA0-SNA2 the alternate track.
//
// VQHD, little-endian: 0 u16 version (1: audio 22,050 Hz 8-bit mono), 2 u16 flags (bit 0 audio,
// bit 1 an alternate track), 4 u16 frames, 6 u16 width, 8 u16 height, 10 u8 block width, 11 u8 block
// height, 12 u8 frame rate, 13 u8 group size, 14 u16 unused, 16 u16 codebook entries, 18 6 bytes
// unused, 24 u16 audio rate, 26 u8 channels, 27 u8 bits, 28 u16 alternate rate, 30 u8 alternate
// channels, 31 u8 alternate bits, 32 10 bytes unused.

constexpr uint32_t MovieChunkId(const char (&id)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 8 | static_cast<uint8_t>(id[3]);
}

constexpr int kMovieHeaderSize = 42;
// The blocks the picture is made of: the only size the player draws.
constexpr uint8_t kMovieBlockWidth = 4;
constexpr uint8_t kMovieBlockHeight = 2;
constexpr int kMoviePaletteBufferSize = 1792;
constexpr int kMoviePaletteMaxSize = 768;
constexpr int kMoviePendingPaletteSize = 1280;
constexpr uint32_t kMovieKeyFrameBit = 0x40000000;
constexpr uint32_t kMovieFrameOffsetMask = 0x0FFFFFFF;

// Results of the player's operations.
enum MovieResult : int32_t {
    kMovieOk = 0,
    kMovieEnded = -1,
    kMovieCannotOpen = -2,
    kMovieReadError = -3,
    kMovieSkipError = -5,
    kMovieNotMovie = -6,
    kMovieNoMemory = -7,
    kMovieNotReady = -8,
    kMovieNotDue = -9,
    kMovieBusy = -10,
    kMovieNoSound = -12,
    kMoviePaused = -13,
};

// MoviePlay modes.
constexpr int32_t kMoviePlayAll = 0;
constexpr int32_t kMoviePlayStep = 1;
constexpr int32_t kMoviePlayPause = 2;
constexpr int32_t kMoviePlayStop = 3;

// File callback operations; the callback returns 0 on success.
constexpr int32_t kMovieFileOpen = 3;
constexpr int32_t kMovieFileClose = 4;
constexpr int32_t kMovieFileRead = 5;
constexpr int32_t kMovieFileSkip = 7;

// Draw flags.
constexpr uint32_t kMovieDrawBuffered = 0x01;
constexpr uint32_t kMovieDrawNothing = 0x02;
constexpr uint32_t kMovieDrawNeverSkip = 0x04;
constexpr uint32_t kMovieDrawAlignShift = 4;  // bits 4-5: where x and y count from

// Option flags.
constexpr uint32_t kMovieSound = 0x001;
constexpr uint32_t kMovieSingleStep = 0x002;
constexpr uint32_t kMovieMonoOutput = 0x004;
constexpr uint32_t kMovieNoPalettes = 0x008;
constexpr uint32_t kMovieSlowPalette = 0x010;
constexpr uint32_t kMovieCallerDriver = 0x020;
constexpr uint32_t kMovieAlternateAudio = 0x040;
constexpr uint32_t kMovieShowCaptions = 0x080;
constexpr uint32_t kMovieShowTexts = 0x100;

// Notify flags.
constexpr uint32_t kMovieNotifyPalette = 0x01;

// Clock methods.
constexpr int32_t kMovieClockBest = -1;
constexpr int32_t kMovieClockSystem = 1;
constexpr int32_t kMovieClockTicks = 2;
constexpr int32_t kMovieClockAudio = 3;

constexpr int32_t kMovieVideoMode13 = 19;

// Called after each frame shown and for each frame skipped, with the image buffer (or null) and the
// frame number; a result other than 0 stops the movie.
using MovieFrameCallback = int32_t (*)(uint8_t* image, int32_t frame);
// Called with (1, palette, byte count) when a palette is set and palette notification is on.
using MovieEventCallback = int32_t (*)(int32_t event, const uint8_t* data, int32_t size);

struct MovieConfig {
    MovieFrameCallback frameCallback;
    MovieEventCallback eventCallback;
    uint32_t notifyFlags;
    int32_t videoMode;
    int32_t retraceSense;  // -1 measures it at open
    uint8_t* imageBuffer;
    int32_t bufferWidth;
    int32_t bufferHeight;
    int32_t x;  // both -1: centred
    int32_t y;
    int32_t frameRate;  // -1: the movie's
    int32_t drawRate;   // -1 or 0: the frame rate
    int32_t clockMethod;
    uint32_t drawFlags;
    uint32_t optionFlags;
    int32_t frameSlots;
    int32_t codebookSlots;
    uint8_t* audioBuffer;
    int32_t audioBufferSize;  // -1: block size × ⌊1.5 × bytes a second / block size⌋
    int32_t audioRate;        // -1: the movie's
    int32_t volume;           // 0 to 255
    int32_t audioBlockSize;
    int32_t driverHandle;  // -1: no sound
    int32_t cardId;
    int32_t port;
    int32_t irq;
    int32_t dma;
    const uint8_t* captionFont;  // without a font the track is not read
    const uint8_t* textFont;
};

// The movie's header, from its VQHD chunk.
struct MovieHeader {
    uint16_t version;
    uint16_t flags;
    uint16_t frames;
    uint16_t width;
    uint16_t height;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t frameRate;
    uint8_t groupSize;
    uint16_t codebookEntries;
    uint16_t audioRate;
    uint8_t audioChannels;
    uint8_t audioBits;
    uint16_t alternateRate;
    uint8_t alternateChannels;
    uint8_t alternateBits;
};
constexpr uint16_t kMovieHasAudio = 0x01;
constexpr uint16_t kMovieHasAlternate = 0x02;

struct MovieHandle;
struct MovieStreamData;
struct MovieCaptionList;

using MovieIoCallback = int32_t (*)(MovieHandle* handle, int32_t operation, void* buffer, int32_t size);

struct MovieHandle {
    void* fileObject;  // the caller's, for the file callback
    MovieIoCallback io;
    MovieStreamData* stream;  // null while no movie is open
    MovieConfig config;
    uint8_t headerBytes[kMovieHeaderSize];
    MovieHeader header;
    MovieCaptionList* captions;  // CAP0
    MovieCaptionList* texts;     // EVA0
};

struct MovieInfo {
    int32_t frames;
    int32_t width;
    int32_t height;
    uint8_t* imageBuffer;
};

struct MovieStats {
    int32_t startTime;
    int32_t stopTime;
    int32_t framesLoaded;
    int32_t framesDrawn;
    int32_t framesSkipped;
    int32_t largestFrame;
    int32_t memoryUsed;
};
