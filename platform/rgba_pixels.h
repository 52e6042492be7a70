#pragma once

#include <cstddef>
#include <cstdint>

// Indexed pixels to 32-bit pixels (0xAARRGGBB, opaque) through a six-bit DAC of 256 × 3 bytes (red,
// green, blue), each channel widened to eight bits by repeating its top bits. The forms give the same
// bytes; the plain one states what they do and the tests hold the others against it.

namespace platform {

enum class RgbaForm {
    Plain,    // one table look-up a pixel
    Vector,   // one look-up a pixel, four pixels gathered into each 128-bit store
    Permute,  // sixty-four pixels at a time, the table held in registers (byte permutes)
};

// True when the processor can run the form (Plain and Vector everywhere; Permute where the 512-bit
// byte permutes are present).
bool RgbaFormAvailable(RgbaForm form);

// The fastest form the processor has.
RgbaForm BestRgbaForm();

// Converts `count` pixels from `src` into `out` with the given form, which must be available.
void IndexedToRgba(const uint8_t* src, size_t count, const uint8_t* dac, uint32_t* out, RgbaForm form);

}  // namespace platform
