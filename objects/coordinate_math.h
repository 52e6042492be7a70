#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"

// Moving coordinates along a direction, scattering them, and the cells an object of a given size
// overlaps.

// 127 × sin(2πi / 256) truncated toward zero for the 256-step direction i (0 north, 64 east), with
// four entries that differ: 38 is 101, 44 is 111, 172 is -111 and 192 is -126.
extern const std::array<int8_t, 256> SineTable;
// cos[i] = sin[(i + 64) mod 256].
int8_t CosineOf(Facing direction);

// Moves a coordinate `distance` (1/256 cell, signed 16-bit) along the direction: x grows by
// floor(d × sin / 128) and y falls by floor(d × cos / 128), each half wrapping in 16 bits. No check of
// the map.
Coordinate MoveCoord(int32_t distance, Facing direction, Coordinate coord);
// The same movement on separate signed 16-bit x and y.
void MoveXY(int32_t distance, Facing direction, int16_t& x, int16_t& y);

// Moves the coordinate by the distance in a random direction RandomBetween (0, 254); a result off the
// map (x or y outside 0 to 0x3FFF) gives the coordinate back unchanged; with `centre`, the result is
// moved to the centre of its cell.
Coordinate ScatterCoord(bool centre, int32_t distance, Coordinate coord);

// The cell offsets, ended by kCellListEnd, that an object `size` pixels across centred at the
// coordinate touches. Medium sizes (25 to 48) share one static buffer: use the list before the next
// call.
const int16_t* OverlapList(int32_t size, Coordinate coord);
