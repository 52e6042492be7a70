#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The demo set's palette, made from a short text list of entries and ramps (tools/data/palette.txt):
//   INDEX R G B              one entry
//   FIRST-LAST R G B R G B   a straight ramp from the first colour to the last, both included
// Components are 6-bit (0 to 63); '#' starts a comment; later lines override earlier ones and
// entries never named stay black.

using DemoPalette = std::array<uint8_t, 768>;

// False with a message naming the line for a malformed line, an index outside 0 to 255, a ramp whose
// last index is below its first, or a component above 63.
bool ParsePaletteSource(std::string_view source, DemoPalette& palette, std::string& error);
