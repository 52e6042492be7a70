/*
 * Converts palettes between 6-bit and 8-bit colour and moves frame pixels between PNG images and
 * plain byte vectors.
 */
#include "tools/lib/png_palette.h"

#include <cstddef>

std::vector<uint8_t> PaletteFromPng(const platform::IndexedImage& image) {
    std::vector<uint8_t> palette(768, 0);
    // Each 8-bit level drops its two low bits, so 255 becomes 63. The count must not exceed 256,
    // the room in the vector.
    for (int i = 0; i < image.paletteCount * 3; ++i) palette[i] = image.palette[i] >> 2;
    return palette;
}

void PaletteToPng(const uint8_t* palette, platform::IndexedImage& image) {
    image.paletteCount = 256;
    for (int i = 0; i < 768; ++i) {
        // Without a palette, four neighbouring entries share a grey: entry 100 gets level 25.
        const uint8_t six =
            palette ? static_cast<uint8_t>(palette[i] & 0x3F) : static_cast<uint8_t>(i / 3 >> 2);
        // Repeating the top two bits at the bottom maps 63 to 255, and PaletteFromPng's shift
        // restores the exact 6-bit value.
        image.palette[i] = static_cast<uint8_t>(six << 2 | six >> 4);
    }
}

std::vector<std::vector<uint8_t>> SplitStrip(const platform::IndexedImage& strip, int frameWidth) {
    std::vector<std::vector<uint8_t>> frames;
    if (frameWidth < 1 || strip.width % frameWidth != 0) return frames;
    for (int f = 0; f < strip.width / frameWidth; ++f) {
        std::vector<uint8_t> frame;
        for (int y = 0; y < strip.height; ++y) {
            // Row y of frame f starts f frame widths into the strip's row.
            const auto row = strip.pixels.begin() + static_cast<ptrdiff_t>(y) * strip.width + f * frameWidth;
            frame.insert(frame.end(), row, row + frameWidth);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

platform::IndexedImage MakeIndexedImage(int width, int height, std::vector<uint8_t> pixels,
                                        const uint8_t* palette) {
    platform::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    PaletteToPng(palette, image);
    return image;
}
