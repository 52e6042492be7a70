#pragma once

#include <cstdint>

#include "core/surface.h"

// Icon sets: square icons (24 × 24 on the map) with a map from positions to stored icons and a
// transparency flag per stored icon. The image layout (little-endian, offsets from its start):
//   0 u16 icon width    2 u16 icon height    4 u16 icon count (map entries when there is a map)
//   6 u16 owned (1: IconSetFree frees it)    8 u32 size of the image's memory
//  12 u32 pixel offset (32)   16 8 bytes 0   24 u32 transparency offset   28 u32 map offset
//  32 the icon pixels, icon after icon, then the map (one byte a position), then the flags.

constexpr uint32_t kIconSetHeaderSize = 32;

// Loads an IFF "ICON" file into `buffer` (`size` bytes), or into new memory when buffer is null (its
// size is kept in LastIconSetSize). Null when the file is missing or not a FORM of type ICON, memory is
// short, the buffer is smaller than the image, or the map names icons the file does not hold.
uint8_t* IconSetLoad(const char* name, uint8_t* buffer, uint32_t size);
extern uint32_t LastIconSetSize;

// Frees an image the loader allocated (a current set is forgotten first).
void IconSetFree(uint8_t* set);

uint32_t IconSetSize(const uint8_t* set);
int32_t IconSetIconWidth(const uint8_t* set);
int32_t IconSetIconHeight(const uint8_t* set);
int32_t IconSetIconCount(const uint8_t* set);
const uint8_t* IconSetPixels(const uint8_t* set);
const uint8_t* IconSetTransparency(const uint8_t* set);
const uint8_t* IconSetMap(const uint8_t* set);

// Makes `set` current for the stamp routines (nothing for null or the current set).
void SelectIconSet(const uint8_t* set);

// Stamps position n of `set` at x, y without clipping (the icon's width and height must be
// multiples of 4). With a remap table every pixel is looked up and written unless the result is 0.
void DrawIcon(PixelView& view, const uint8_t* set, int32_t n, int32_t x, int32_t y, const uint8_t* remap);
// Stamps position n with x, y counted from the clip window's corner, clipped to the window (view
// coordinates, right and bottom edges exclusive).
void DrawIconClipped(PixelView& view, const uint8_t* set, int32_t n, int32_t x, int32_t y,
                     const uint8_t* remap, int32_t clipX, int32_t clipY, int32_t clipWidth,
                     int32_t clipHeight);

// Nine samples (3 × 3) of position n of a 24 × 24 set, in a static array shared by every call.
const uint8_t* IconRadarPixels(const uint8_t* set, int32_t n);
