#pragma once

#include <cstddef>
#include <cstdint>

// The XOR delta: how one frame differs from the previous one. Runs of bytes are XORed into the
// target and unchanged stretches are skipped.
//
//   first byte   further bytes            effect
//   0x00         count c, byte v          XOR v into the next c target bytes
//   0x01-0x7F    c bytes                  XOR these bytes into the next c target bytes
//   0x81-0xFF    none                     skip (first byte - 0x80) target bytes
//   0x80         u16 0                    end of data
//   0x80         u16 1-0x7FFF             skip that many target bytes
//   0x80         u16 0x8000 + c           XOR the next c bytes into the next c target bytes
//   0x80         u16 0xC000 + c           XOR the next byte into the next c target bytes
//
// Counts are never 0 in a valid stream; 16-bit values are little-endian.

namespace xor_delta {

constexpr uint8_t kShortFill = 0x00;
constexpr uint8_t kLong = 0x80;
constexpr int kShortSkipMax = 127;
constexpr int kShortLiteralMax = 127;
constexpr int kShortFillMax = 255;
constexpr uint16_t kLongSkipMax = 0x7FFF;
constexpr uint16_t kLongLiteralFlag = 0x8000;
constexpr uint16_t kLongFillFlag = 0xC000;
constexpr uint16_t kLongCountMax = 0x3FFF;

}  // namespace xor_delta

// Applies the `deltaSize` bytes of `delta` to the `bufferSize` bytes of `buffer` until the end
// command. A command that would read past the delta or change bytes past the buffer ends it.
void XorDeltaToBuffer(uint8_t* buffer, size_t bufferSize, const uint8_t* delta, size_t deltaSize);

// Applies a delta to a rectangle of `height` rows of `width` bytes, one row start `pitch` bytes after
// the other, beginning at `target`; skips wrap from row to row. With `store` set, the bytes and fill
// values are written instead of XORed, so the delta paints onto whatever is there. A command that
// would read past the delta or change bytes below the last row ends it; bytes between the rows are
// never touched. Nothing happens unless 1 <= width <= pitch.
void XorDeltaToView(uint8_t* target, const uint8_t* delta, size_t deltaSize, int width, int pitch, int height,
                    bool store);
