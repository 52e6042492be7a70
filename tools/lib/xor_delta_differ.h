#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Makes XOR deltas (core/xor_delta.h) between two frames: skips over unchanged bytes, fills where
// the change is one value over three bytes or more, literal runs elsewhere, in the short forms where
// they reach and the long forms beyond, closed by the end code.

enum class XorDeltaMode {
    kXor,    // the delta holds from ^ to, for applying onto `from`
    kStore,  // the delta holds the bytes of `to`, for store mode
};

// A delta that turns the `size` bytes of `from` into `to`.
std::vector<uint8_t> XorDeltaDiff(const uint8_t* from, const uint8_t* to, size_t size,
                                  XorDeltaMode mode = XorDeltaMode::kXor);

// The same over a rectangle of `height` rows of `width` bytes, `pitch` bytes from row start to row
// start in both frames; bytes between the rows play no part.
std::vector<uint8_t> XorDeltaDiffView(const uint8_t* from, const uint8_t* to, int width, int pitch,
                                      int height, XorDeltaMode mode = XorDeltaMode::kXor);
