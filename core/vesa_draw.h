#pragma once

#include <cstdint>

#include "core/surface.h"

// The banked drawing set of the VESA modes. The screen view addresses the frame as if it were linear
// from the start of the video window; every run of bytes is mapped through VesaSetBank and split where
// it crosses into the next bank. Apart from the bank switching each routine gives the result of its
// linear counterpart.

void VesaClear(PixelView& view, uint8_t colour);
void VesaPutPixel(PixelView& view, int32_t x, int32_t y, uint8_t colour);
uint8_t VesaGetPixel(const PixelView& view, int32_t x, int32_t y);
void VesaToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                  uint32_t length);
void VesaBufferToScreen(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer, PixelView& view);
// A linear source view onto the banked screen view.
void VesaBlitToScreen(const PixelView& source, PixelView& screen, int32_t sx, int32_t sy, int32_t dx,
                      int32_t dy, int32_t w, int32_t h, uint32_t flags);
// The banked screen view onto a linear destination view.
void VesaBlitFromScreen(const PixelView& screen, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                        int32_t dy, int32_t w, int32_t h, uint32_t flags);
// Within the screen, overlapping blocks included.
void VesaBlitScreenToScreen(const PixelView& screen, PixelView& same, int32_t sx, int32_t sy, int32_t dx,
                            int32_t dy, int32_t w, int32_t h, uint32_t flags);
void VesaScaleToScreen(const PixelView& source, PixelView& screen, int32_t sx, int32_t sy, int32_t dx,
                       int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                       int32_t destinationHeight, int32_t transparent, const uint8_t* remap);
void VesaScaleFromScreen(const PixelView& screen, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                         int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight, int32_t transparent, const uint8_t* remap);
void VesaScaleScreenToScreen(const PixelView& screen, PixelView& same, int32_t sx, int32_t sy, int32_t dx,
                             int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                             int32_t destinationHeight, int32_t transparent, const uint8_t* remap);
// The text printer on the banked screen: set by the font code (null until then).
extern uint8_t* (*VesaPrint)(PixelView& view, const char* text, int32_t x, int32_t y, uint8_t foreground,
                             uint8_t background);
