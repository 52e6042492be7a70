#pragma once

#include <cstddef>
#include <cstdint>

#include "core/surface.h"

// The drawing and decoding paths as they stood before they were tuned, kept so that one run of the
// benchmarks shows the old figures beside the new. Each computes what its namesake computes.
namespace earlier {

void ViewBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t flags);
// Plain and transparent frames only, without the centring and effect flags.
void FrameBlitter(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels, PixelView& view,
                  bool transparent);
// Without a mouse cursor.
void ShadowBlitToScreen(int32_t x, int32_t y, int32_t w, int32_t rows, const PixelView& source,
                        uint8_t* const* screen, uint8_t* shadow);
size_t RunCopyDecode(const uint8_t* source, size_t sourceSize, uint8_t* output, size_t length);
void FrameToRgba(const uint8_t* frame, int width, int height, uint32_t offset, const uint8_t* dac,
                 uint32_t* out);

}  // namespace earlier
