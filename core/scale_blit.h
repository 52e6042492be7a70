#pragma once

#include <cstdint>

#include "core/surface.h"

// The scaled copy between views: the source rectangle sx, sy, sourceWidth × sourceHeight is stretched
// or shrunk into the destination rectangle dx, dy, destinationWidth × destinationHeight, clipped to
// both views. Colour 0 is skipped when `transparent` is not 0; every pixel goes through `remap` when
// it is not null (colour 0 is tested before the remap).
void ScaleBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
               int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
               int32_t destinationHeight, int32_t transparent, const uint8_t* remap);

// The clipped plan of a scaled copy, for the linear and the banked destination alike.
struct ScalePlan {
    const uint8_t* source;  // the first source pixel of the first row
    int32_t sourcePitch;
    int32_t destinationX, destinationY;
    int32_t columns, rows;
    uint32_t step;  // source columns per destination column, 16.16
    int32_t rowAdvance, rowRemainder, destinationHeight;
};
// False when nothing is to be copied.
bool PlanScaleBlit(const PixelView& source, const PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                   int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                   int32_t destinationHeight, ScalePlan& plan);
// Writes one destination row from a source row.
void ScaleRow(const uint8_t* source, uint8_t* destination, int32_t columns, uint32_t step, bool transparent,
              const uint8_t* remap);

// Forwarders through the draw routine table: slot 3 and slot 1.
void DrawTableToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                       uint32_t length);
void DrawTableScale(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx,
                    int32_t dy, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                    int32_t destinationHeight, int32_t transparent, const uint8_t* remap);
