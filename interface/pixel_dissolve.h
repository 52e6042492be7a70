#pragma once

#include <cstdint>

#include "core/surface.h"

// A random pixel-by-pixel change of a picture: every pixel of the rectangle is copied from `source`
// to `destination` once, row by row in a shuffled order of columns and rows, with `pauses` 1-tick
// animated pauses on every odd pass. With the wipe, a V opening from the top centre of the screen is
// copied along.
enum class DissolveWipe : bool { kNone = false, kV = true };
void PixelDissolve(int32_t x, int32_t y, int32_t width, int32_t height, const PixelView& source,
                   PixelView& destination, int32_t pauses, DissolveWipe wipe);
