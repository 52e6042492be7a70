#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 8-bit indexed PNG pictures with their palette: the exchange format of the data tools and of the
// headless frame capture. Colours are 8-bit red, green and blue, as PNG stores them.

namespace platform {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;            // width × height colour indexes, row after row
    std::array<uint8_t, 768> palette = {};  // 256 entries of red, green, blue
    int paletteCount = 256;                 // entries stored in the file (1 to 256)
};

// The largest width or height accepted when reading.
constexpr int kPngMaxSide = 8192;

// Encodes the image as an 8-bit palette PNG. False, with a message in `error`, when the sizes do not
// agree, the palette count is outside 1 to 256 or a pixel lies beyond the palette.
bool EncodePng(const IndexedImage& image, std::vector<uint8_t>& png, std::string* error = nullptr);

// Decodes a palette PNG of bit depth 1, 2, 4 or 8 into one byte per pixel. False, with a message,
// for anything else: not a PNG, damaged data, another colour type, sides beyond kPngMaxSide.
bool DecodePng(const uint8_t* data, size_t size, IndexedImage& image, std::string* error = nullptr);

// The same over files; writing goes to a temporary file that is renamed over `path`.
bool WritePngFile(const std::string& path, const IndexedImage& image, std::string* error = nullptr);
bool ReadPngFile(const std::string& path, IndexedImage& image, std::string* error = nullptr);

}  // namespace platform
