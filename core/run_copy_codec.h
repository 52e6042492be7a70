#pragma once

#include <cstddef>
#include <cstdint>

// The run-copy codec: a byte-command stream of literal runs, fills and copies of bytes already
// produced, which carries nearly all compressed picture data.
//
//   first byte            further bytes   effect
//   0ccc hhhh (00-7F)     l               copy c + 3 bytes from (h << 8 | l) bytes back
//   0x80                  none            end of data
//   10nn nnnn (81-BF)     n bytes         copy the n following source bytes
//   11nn nnnn (C0-FD)     u16 a           copy n + 3 bytes from output offset a
//   0xFE                  u16 n, byte v   write v n times
//   0xFF                  u16 n, u16 a    copy n bytes from output offset a
//
// Copies from the output run byte by byte in increasing order, so an overlapping source repeats a
// pattern. 16-bit values are little-endian.

namespace run_copy {

constexpr uint8_t kEnd = 0x80;
constexpr uint8_t kLiteralBase = 0x80;   // 0x80 + n, n 1 to 63
constexpr uint8_t kAbsoluteBase = 0xC0;  // 0xC0 + (n - 3), n 3 to 64
constexpr uint8_t kFill = 0xFE;
constexpr uint8_t kLongCopy = 0xFF;

constexpr int kShortCopyMin = 3;
constexpr int kShortCopyMax = 10;
constexpr int kShortCopyDistanceMax = 4095;
constexpr int kLiteralMax = 63;
constexpr int kAbsoluteCopyMin = 3;
constexpr int kAbsoluteCopyMax = 64;
constexpr int kLongCountMax = 0xFFFF;

}  // namespace run_copy

// Decodes the `sourceSize` bytes at `source` into `output` until `length` bytes are written or the
// end command is read, and returns the bytes written. A command that would read past the source,
// copy from before the output start or from bytes not yet written ends the stream; counts are cut
// to what is left of `length` (the command's other bytes are still consumed). The source may lie
// inside the output buffer behind the output start (in-place unpacking).
size_t RunCopyDecode(const uint8_t* source, size_t sourceSize, uint8_t* output, size_t length);
