#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writers of full-screen pictures (core/picture.h): CPS files and IFF ILBM and PBM pictures of
// 320 × 200 bytes. Palettes are given as 768 bytes of 6-bit red, green, blue.

// A CPS file: method 4 (run-copy) or 0 (stored), with the palette when one is given.
std::vector<uint8_t> WriteCps(const std::vector<uint8_t>& picture, uint8_t method, const uint8_t* palette);

enum class IffCompression : uint8_t { kNone = 0, kByteRun = 1 };

// An ILBM of `planes` bit planes (1 to 8; pixels must fit them), optionally with a mask plane behind
// every row's planes (set for non-zero pixels), rows stored raw or byte-run packed. The palette,
// when given, becomes a CMAP of 1 << planes colours in 8-bit form.
std::vector<uint8_t> WriteIlbm(const std::vector<uint8_t>& picture, int planes, bool masked,
                               IffCompression compression, const uint8_t* palette);

// A PBM: 8 planes of chunky pixels, one byte each.
std::vector<uint8_t> WritePbm(const std::vector<uint8_t>& picture, IffCompression compression,
                              const uint8_t* palette);

// The byte-run packing of one row: literal runs (count c >= 0 and c + 1 bytes) and repeats (count
// 1 - n as a signed byte, then the byte).
std::vector<uint8_t> PackByteRun(const uint8_t* row, size_t size);
