#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The drawing service through which every object, overlay, button, bar and icon of the game draws one
// frame of a keyframe shape into a text window.

// One frame of a keyframe shape drawn on the current drawing surface at (x, y) of a text window and
// clipped to it, with the frame blitter's flags (colour 0 always transparent): 0x100 through the fade
// table, 0x1000 through the ghost table, 0x200 shimmering; 0x100 and 0x200 together draw through a
// ghost table of zeros. The frame is built in a scratch buffer of 20,000 bytes; a larger frame, a
// null shape or frame -1 draws nothing.
void DrawShapeFrame(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window, uint32_t flags,
                    const uint8_t* fade, const uint8_t* ghost);

// The bytes of a keyframe shape as its frame table gives them (the entry after the last frame marks
// the end of the data), cut at the end of the archive body holding it; 0 for null or a shape whose
// frame table does not fit there.
size_t KeyframeShapeSize(const uint8_t* shape);

// The ghost table that a draw with fade and shimmer together (flags 0x300) goes through: 256 index
// bytes of 0, then the one tint row they select. The row leaves every colour as it is until a theater
// sets it (SetCloakTintRow).
constexpr size_t kCloakTintTableSize = 512;
const uint8_t* CloakTintTable();
// The tint row: 256 bytes, the colour each screen colour becomes under a cloaked object. A theater's
// load sets it to the fade of its palette toward colour kCloakTintColour by kCloakTintFraction / 256.
void SetCloakTintRow(const uint8_t* row);
constexpr int32_t kCloakTintColour = 12;
constexpr int32_t kCloakTintFraction = 100;

// The radar's images of a terrain or overlay shape: for each frame from `first` on (`count` of them,
// -1 for every frame), for each cell of 24 x 24 pixels (a part of 12 pixels or more counts as a cell),
// the 3 x 3 colours sampled at 8-pixel steps from (4, 4), row by row. The block starts with the column
// and row counts (one byte each); a frame that cannot be decoded, and any sample outside the frame,
// leave zeros. Empty for a null shape.
std::vector<uint8_t> BuildRadarIcons(const uint8_t* shape, int32_t first, int32_t count);
