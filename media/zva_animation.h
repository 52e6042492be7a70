#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "core/surface.h"

// ZVA animations: short animations drawn over a picture already on the screen. Every frame is the
// XOR difference to the frame before it, packed with the run-copy codec, so an animation steps
// forward and backward from the frame it shows to any frame asked for.
//
// File layout, little-endian:
//   0   u16  frames
//   2   u16  x, 4 u16 y, 6 u16 width, 8 u16 height of the animation's rectangle
//   10  u16  work size: the largest unpacked delta + 37
//   12  u16  flags (kZvaHasPalette, kZvaXorFirstFrame)
//   14  (frames + 2) × u32 offsets: entry i (below frames) where frame i's delta begins, entry
//       frames where the loop delta begins (it turns the last frame into the first), entry
//       frames + 1 where it ends or 0 when there is none. Entry 0 is 0 when there is no first frame.
//       The offsets do not count the palette; with one, 768 is added to each.
//   then the 768-byte palette (flag bit 0), then the packed deltas in frame order, the loop delta last.

constexpr int kZvaHeaderSize = 14;
constexpr int kZvaPaletteSize = 768;
constexpr int kZvaWorkSlack = 37;  // the work size's part that is not delta buffer

// Header flags.
constexpr uint16_t kZvaHasPalette = 0x01;
constexpr uint16_t kZvaXorFirstFrame = 0x02;  // clear: the first frame is copied over the picture

// AnimFileOpen flags.
constexpr uint16_t kAnimOpenStream = 0x01;  // stream even when the whole file would fit
constexpr uint16_t kAnimOpenDirect = 0x02;  // draw straight onto the target, no own picture

// AnimFile flags.
constexpr uint16_t kAnimCallerBuffer = 0x001;
constexpr uint16_t kAnimAllocated = 0x002;
constexpr uint16_t kAnimStreaming = 0x004;
constexpr uint16_t kAnimInMemory = 0x008;
constexpr uint16_t kAnimOwnPicture = 0x010;
constexpr uint16_t kAnimNoLoopDelta = 0x020;
constexpr uint16_t kAnimNoFirstFrame = 0x040;
constexpr uint16_t kAnimHadPalette = 0x100;
constexpr uint16_t kAnimXorFirst = 0x200;

// An open animation. It heads one block of memory that holds, behind the record, the own picture
// (width × height, unless drawing straight), the delta buffer and, when the file is kept in memory,
// the offset table and the data of frames 1 onward.
struct AnimFile {
    uint16_t currentFrame;  // the frame the picture shows; the frame count until the first draw
    uint16_t frames;
    uint16_t x, y, width, height;
    uint16_t deltaBufferSize;  // work size - 37
    uint8_t* deltaBuffer;
    uint32_t* offsetTable;  // null when streaming
    char fileName[13];
    uint16_t flags;
    int16_t fileHandle;  // open while streaming, -1 otherwise
    int32_t size;        // bytes of the block in use, counted as the file format's record of 43 bytes

    uint8_t* picture;      // own picture, or null
    uint8_t* data;         // in memory: the data of frames 1 onward, which table entries index
    uint32_t dataSize;     // bytes at `data`
    uint32_t firstOffset;  // offset entry 1: where the in-memory data begins in the file
    uint32_t fileSize;     // without the palette, as the offsets count
    uint32_t deltaLength;  // bytes of the delta unpacked in the delta buffer
};

// Opens an animation. `buffer` and `bufferSize`: memory of the caller's to use, or null and a size
// limit (0 for none). The palette, when the file has one, is read into `palette` when given. Null
// when the file cannot be read, its header is malformed, or it does not fit even streaming.
AnimFile* AnimFileOpen(const char* name, void* buffer, int32_t bufferSize, uint16_t flags, uint8_t* palette);
// Closes the file when streaming and frees the block when it was allocated here; null is ignored.
void AnimFileClose(AnimFile* anim);

// Draws frame n with the animation's own position moved by (x, y): 1 when drawn, 0 for a null
// animation, n past the last frame, or a rectangle that does not lie inside the view when drawing
// straight onto it. Also 0 when a delta on the way could not be read: it was left out and the rest
// applied, so the picture shown is not frame n.
int AnimFrameToView(AnimFile* anim, PixelView& view, int n, int x, int y);
int AnimFrameToScreen(AnimFile* anim, ScreenView& view, int n, int x, int y);

// Applies delta i (1 to frames) to `destination`: the own picture, or a rectangle of the animation's
// size with the given pitch. 1, or 0 when the delta cannot be read (it is not applied).
int AnimFrameStep(AnimFile* anim, int i, uint8_t* destination, int pitch);

// The record's fields; 0 for null.
int AnimFrameCount(const AnimFile* anim);
int AnimFrameX(const AnimFile* anim);
int AnimFrameY(const AnimFile* anim);
int AnimFrameWidth(const AnimFile* anim);
int AnimFrameHeight(const AnimFile* anim);
int AnimHasPalette(const AnimFile* anim);
int32_t AnimMemorySize(const AnimFile* anim);

// Whether a streamed delta whose start offset is 0 is refused (builds 1.22 and later) or only one
// whose two offsets are equal (older builds).
bool AnimRefusesZeroOffset(GameVersion version = GameBuild::Version());
