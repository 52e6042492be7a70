#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_file.h"

// The game's palettes hold 6-bit colours, PNG palettes 8-bit ones. These helpers carry pictures
// between the two for the data tools.

// The PNG's palette as 768 bytes of 6-bit colours (entries past its count are 0).
std::vector<uint8_t> PaletteFromPng(const platform::IndexedImage& image);

// Sets the PNG's 256-entry palette from 6-bit colours, or to a grey ramp when `palette` is null.
void PaletteToPng(const uint8_t* palette, platform::IndexedImage& image);

// Splits a strip of frames side by side into frames of `frameWidth` pixels; empty when the strip's
// width is not a multiple of it.
std::vector<std::vector<uint8_t>> SplitStrip(const platform::IndexedImage& strip, int frameWidth);

// An indexed image of the given pixels with the palette of `palette` (or grey).
platform::IndexedImage MakeIndexedImage(int width, int height, std::vector<uint8_t> pixels,
                                        const uint8_t* palette);
