#pragma once

#include <cstddef>
#include <cstdint>

// Keyframe shape files: the animated images of units, buildings, infantry, effects and the
// interface. All frames have one size; some are stored whole (run-copy), the others as XOR deltas
// on a decoded key frame, singly or as a chain.
//
// File (little-endian):
//   0    u16   frame count
//   2    u16   not used here
//   4    u16   not used here
//   6    u16   width in pixels
//   8    u16   height in rows
//   10   u16   not used here
//   12   u16   flags: bit 0, a 768-byte palette lies between the frame table and the frame data
//   14   frame table: 8 bytes × (frame count + 1), one entry per frame and one after the last
//
// Frame entry, two u32 words:
//   word 0 bits 0-23   offset of the frame's data
//   word 0 bits 24-31  type: 0x80 key frame; 0x20 chained delta; anything else, delta on a key frame
//   word 1 bits 0-23   a delta on a key frame: the key frame's data offset; a chained delta: bits
//                      0-15 hold the number of the frame where the chain starts
// Offsets count from the start of the file, without the palette when there is one.

constexpr size_t kKeyframeHeaderSize = 14;
constexpr size_t kKeyframeEntrySize = 8;
constexpr size_t kKeyframePaletteSize = 768;
constexpr uint16_t kKeyframeHasPalette = 0x0001;
constexpr uint8_t kKeyframeKey = 0x80;
constexpr uint8_t kKeyframeChained = 0x20;
constexpr uint8_t kKeyframeDeltaOnKey = 0x40;  // the type this project writes; any other value reads so

// 0 for a null shape.
uint16_t KeyframeCount(const uint8_t* shape);
uint16_t KeyframeWidth(const uint8_t* shape);
uint16_t KeyframeHeight(const uint8_t* shape);
uint16_t KeyframeFlags(const uint8_t* shape);

// Builds frame n of a file of `shapeSize` bytes into `buffer` as width × height bytes (the frame
// size taken as 16 bits). Returns the bytes decoded for a key frame and the frame size for a delta
// frame. Returns 0, with the buffer untouched, when shape or buffer is null, n is not below the frame
// count, the frame does not fit `bufferSize`, or the table, an offset or a chain lies outside the
// file. Frame data that is cut short by the file's end ends the decoding there.
uint32_t BuildKeyframe(const uint8_t* shape, size_t shapeSize, uint16_t n, uint8_t* buffer,
                       size_t bufferSize);
