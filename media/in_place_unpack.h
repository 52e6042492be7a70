#pragma once

#include <cstddef>
#include <cstdint>

// Unpacking a run-copy stream in place: the packed bytes lie at the end of a buffer and unpack to
// its start, so that one buffer serves for both.

// Unpacks the `packedSize` bytes at the end of the `bufferSize` bytes of `buffer` to its start and
// returns the bytes written, or -1 (nothing unpacked) when the packed bytes do not fit the buffer or
// a command would be read after the output has written over it. Packed bytes that the decoder never
// reads (an end command after a full output) may be written over.
int32_t UnpackInPlace(uint8_t* buffer, uint32_t bufferSize, uint32_t packedSize);

// Unpacks the `packedSize` bytes at the end of the `bufferSize` bytes of `buffer` to its start, at
// most `length` bytes, without the check: the codec stays inside the buffer whatever the stream
// holds. Returns the bytes written; 0 when the packed bytes do not fit the buffer.
size_t UnpackAtEnd(uint8_t* buffer, uint32_t bufferSize, uint32_t packedSize, uint32_t length);
