#pragma once

#include <cstdint>

#include "media/aud_codec.h"
#include "media/movie_handle.h"
#include "platform/sound_kit.h"

// The decoding state of an open movie: the codebook and frame slot rings, the loader that reads frames
// ahead of the display, the scheduler that decides by the movie clock which frame is due, and the
// drawers that expand a frame's blocks onto the screen or into a buffer.

// A codebook slot: one complete codebook (or its parts while they arrive).
struct MovieCodebookSlot {
    uint8_t* buffer;
    MovieCodebookSlot* next;
    uint32_t flags;         // kMovieSlotPacked
    uint32_t packedOffset;  // where the packed bytes begin in the buffer
    uint32_t packedSize;
};
constexpr uint32_t kMovieSlotPacked = 0x02;

// A frame slot: one frame read ahead, with its block indices and palette.
struct MovieFrameSlot {
    uint8_t* pointers;
    MovieCodebookSlot* codebook;  // the codebook this frame is drawn with
    uint8_t* palette;
    MovieFrameSlot* next;
    uint32_t flags;
    int32_t frameNumber;
    uint32_t pointersOffset;  // packed block indices: where they begin in the pointer buffer
    uint32_t paletteOffset;   // packed palette: where it begins in the palette buffer
    uint32_t paletteSize;
};
constexpr uint32_t kFrameLoaded = 0x01;  // loaded and not yet shown
constexpr uint32_t kFrameKey = 0x02;
constexpr uint32_t kFrameHasPalette = 0x04;
constexpr uint32_t kFramePalettePacked = 0x08;
constexpr uint32_t kFramePointersPacked = 0x10;

// Player flags.
constexpr uint32_t kMovieFlipPending = 0x01;
constexpr uint32_t kMovieFramePrepared = 0x02;
constexpr uint32_t kMovieResumeAudio = 0x04;
constexpr uint32_t kMovieDrawingDone = 0x08;
constexpr uint32_t kMovieLoadingDone = 0x10;
constexpr uint32_t kMovieStarted = 0x20;
constexpr uint32_t kMoviePausedFlag = 0x40;

using MovieFrameRoutine = int32_t (*)(MovieHandle* handle);
using MovieFlipRoutine = int32_t (*)(MovieHandle* handle);
using MovieUnpackRoutine = void (*)(const uint8_t* codebook, uint32_t codebookEntries,
                                    const uint8_t* pointers, uint8_t* destination, int32_t blocksPerRow,
                                    int32_t blockRows, int32_t pitch);

struct MovieStreamData {
    MovieFrameRoutine frameRoutine;
    MovieFlipRoutine flipRoutine;
    MovieUnpackRoutine unpack;

    MovieCodebookSlot* codebooks;  // the ring's first slot

    // Audio (the ring of blocks the driver plays, and the chunk waiting to go into it). The block
    // flags, the playing block, the play position and the counts the driver's fill routine changes
    // are shared with it: the main loop reads and writes them with interrupts off.
    uint8_t* audioRing;
    bool audioRingOwned;
    uint32_t audioWrite;  // bytes of the ring filled, modulo its size
    int16_t* blockFlags;  // 1 filled and not yet played
    int32_t blockCount;
    int32_t blockSize;
    int32_t blockPlaying;
    int32_t blockNext;
    bool playingBlockDone;  // the driver played the playing block to its end and found no next one
    bool audioReceived;     // a chunk has come: later ones go through the chunk buffer
    bool audioEnded;        // the movie's last audio is in the ring: no block comes after it
    uint8_t* audioTemp;     // one chunk: two frames of audio + 100 bytes
    int32_t audioTempFill;
    int32_t audioTempSize;
    uint8_t* audioScratch;  // packed audio, read apart from where it is decoded to
    uint32_t audioScratchSize;
    uint32_t audioFlags;  // kMovieAudioPlaying
    uint32_t playPosition;
    uint32_t bytesHanded;
    int32_t underruns;
    uint16_t audioRate;
    uint8_t audioChannels;
    uint8_t audioBits;
    int32_t bytesPerSecond;
    int32_t sampleHandle;
    platform::SoundSampleRecord sampleRecord;
    int64_t mixedAtStart;  // the driver's mixed frames when the sample started
    int64_t framesBefore;  // frames of audio played before the last start
    AdpcmState adpcm;

    // Loading.
    MovieCodebookSlot* fillCodebook;
    MovieCodebookSlot* currentCodebook;  // the last complete codebook
    MovieFrameSlot* loadSlot;
    int32_t partCount;
    uint32_t partBytes;
    uint32_t partBase;    // packed parts: where they are collected, fixed at the first part
    uint32_t partPadded;  // packed parts: the first part's padded size
    int32_t groupFirstFrame;
    int32_t framesLoaded;
    int32_t loaderWaits;
    uint32_t frameBytes;
    uint32_t largestFrame;
    uint32_t chunkId;
    uint32_t chunkSize;

    // Drawing.
    MovieFrameSlot* frameSlots;  // the ring's first slot
    MovieFrameSlot* drawSlot;
    bool pendingPalette;
    uint32_t pendingPaletteSize;
    uint8_t pendingPaletteData[kMoviePendingPaletteSize];
    uint8_t* imageBuffer;
    bool imageBufferOwned;
    int32_t bufferWidth;
    int32_t bufferHeight;
    int32_t screenOffset;
    int32_t blocksPerRow;
    int32_t blockRows;
    int32_t blocksInAll;
    int32_t lastSkipTime;  // -60 at open
    int32_t lastFrameDrawn;
    int32_t preparedWhileFlipping;
    int32_t framesSkipped;
    int32_t frameOnScreen;
    MovieFrameSlot* slotOnScreen;
    uint32_t flags;

    bool timerOpen;        // the player's 60 Hz tick counts for this movie
    uint32_t* frameIndex;  // one entry a frame
    int32_t retraceSense;
    uint32_t codebookSize;
    uint32_t paletteSize;
    uint32_t pointerSize;
    int32_t framesDrawn;
    int32_t drawWaits;
    int32_t startTime;
    int32_t pauseTime;
    int32_t stopTime;
    int32_t memoryUsed;
};
constexpr uint32_t kMovieAudioPlaying = 0x40;

// Builds the decoding state for the handle's header and configuration; -7 when memory is short or
// there are no slots.
int32_t MovieAllocStream(MovieHandle* handle);
void MovieFreeStream(MovieHandle* handle);

// Loads the next frame into its slot: 0, -1 no more frames, -8 the slot is still in use, -10 the
// audio ring is full (the chunk is resumed at the next call), -3 or -5 on read or skip errors.
int32_t MovieLoadFrame(MovieHandle* handle);
int32_t MovieReadFrameChunk(MovieHandle* handle, uint32_t size);
// Loads frame-slot-count frames: 0, or the first loader result other than 0, -8 and -10.
int32_t MoviePrimeFrames(MovieHandle* handle);

void MovieConfigureDrawer(MovieHandle* handle);
// 0 the next frame is to be drawn, -8 none is loaded, -9 not due yet, -1 the callback asked to stop.
int32_t MovieFrameDue(MovieHandle* handle);
void MovieUnpackParts(MovieStreamData* stream);

int32_t MovieDrawDirect(MovieHandle* handle);
int32_t MovieDrawBuffered(MovieHandle* handle);
int32_t MovieDrawToBuffer(MovieHandle* handle);
int32_t MovieFlipDirect(MovieHandle* handle);
int32_t MovieFlipBuffered(MovieHandle* handle);
int32_t MovieNoFlip(MovieHandle* handle);
// Runs a pending flip, records the frame on screen and frees its slot; the flip's result.
int32_t MoviePresentPending(MovieHandle* handle);
// Moves to frame a through the frame index: a, or -10, -5 or a loader error.
int32_t MovieSeekFrame(MovieHandle* handle, int32_t frame);

// Expands blocks of 4 × 2 pixels: per block a low byte from the first plane and a high byte
// blocks-in-all further on; high 15 is a solid block of the low byte's colour, any other high byte
// the codebook entry high × 256 + low (8 bytes: the top row, then the bottom row). An entry past the
// codebook's `codebookEntries` leaves its block as it is.
void MovieUnpack4x2(const uint8_t* codebook, uint32_t codebookEntries, const uint8_t* pointers,
                    uint8_t* destination, int32_t blocksPerRow, int32_t blockRows, int32_t pitch);
void MovieNoUnpack(const uint8_t* codebook, uint32_t codebookEntries, const uint8_t* pointers,
                   uint8_t* destination, int32_t blocksPerRow, int32_t blockRows, int32_t pitch);

// The VGA side: colours written from colour 0 (slowly three bytes at a time), retrace waits by the
// sense (0: the status bit is set during the retrace), and the copies to mode 13h's screen.
void DacUpload(const uint8_t* palette, int32_t bytes, bool slow);
void DacSetColor(int32_t index, uint8_t red, uint8_t green, uint8_t blue);
void DacRead(uint8_t* buffer);
void Palette24To15(const uint8_t* colours, uint16_t* words, int32_t bytes);
void WaitRetraceEnd(int32_t sense);
void WaitRetraceStart(int32_t sense);
int32_t MovieRetraceSense();
void McgaCopyScreen(const uint8_t* source);
void McgaCopyRect(const uint8_t* source, int32_t destinationOffset, int32_t width, int32_t height);
void McgaClear();

// The movie clock in 1/60 s, and its sources (audio position, the 60 Hz tick, system time).
void MovieClockSet(MovieHandle* handle, int32_t time, int32_t method);
int32_t MovieClockRead(MovieHandle* handle);
int32_t MovieClockMethod();
int32_t MovieTimerOpen(MovieHandle* handle, bool callerOwnsTimer);
void MovieTimerClose(MovieHandle* handle);
void MovieTimerTick();
// The tick counter of the player's 60 Hz event.
uint32_t MovieTickCount();
// The play position of the movie's audio in 1/60 s.
int32_t MovieAudioPosition(MovieHandle* handle);
// Lets time pass while the player waits for the clock.
void MovieIdle();

// Audio: the ring the driver plays from and the chunk readers that fill it.
int32_t MovieAudioOpen(MovieHandle* handle);
void MovieAudioClose(MovieHandle* handle);
int32_t MovieAudioStart(MovieHandle* handle);
void MovieAudioStop(MovieHandle* handle);
int32_t MovieAudioQueue(MovieHandle* handle);
int32_t MovieReadAudioRaw(MovieHandle* handle, uint32_t size);
int32_t MovieReadAudioDelta(MovieHandle* handle, uint32_t size);
int32_t MovieReadAudioAdpcm(MovieHandle* handle, uint32_t size);
// Frames of the movie's audio played; the clock's audio source.
int64_t MovieAudioFrames(MovieHandle* handle);
// At the end of the loading: the chunk still waiting goes into the ring, and the last, partly filled
// block is completed with silence so that it is played.
void MovieAudioFlush(MovieHandle* handle);
// True when no filled block waits to be played.
bool MovieAudioDrained(MovieHandle* handle);

// The devices a detection found (at most six are looked at), and the first card for a sample width
// and channel count; -1 when none. A device 0xE009 gives way to a later 8-bit mono 0xE00F.
struct MovieDetectedDevice {
    uint32_t id;
    int32_t bits;
    int32_t channels;
};
struct MovieDetection {
    int32_t count;
    MovieDetectedDevice devices[6];
};
int32_t MovieFindCard(const MovieDetection* detection, int32_t bits, int32_t channels);
// The driver's name as the player recorded it ("App-Specific" for the caller's driver).
const char* MovieDriverName();

// Allocates the audio ring and the chunk buffer for the movie's format: 0 or -7.
int32_t MovieAllocAudio(MovieHandle* handle);
void MovieFreeAudio(MovieStreamData* stream);

// Reads through the handle's file callback: `size` bytes, or a skip.
bool MovieRead(MovieHandle* handle, void* buffer, uint32_t size);
bool MovieSkip(MovieHandle* handle, uint32_t size);
constexpr uint32_t MoviePadded(uint32_t size) { return (size + 1) & ~1u; }
