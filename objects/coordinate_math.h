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
inline int8_t CosineOf(Facing direction) { return SineTable[static_cast<uint8_t>(direction + 64)]; }

// The same movement as MoveCoord on separate signed 16-bit x and y.
inline void MoveXY(int32_t distance, Facing direction, int16_t& x, int16_t& y) {
    // floor(d × s / 128) of the 32-bit product.
    const int32_t d = static_cast<int16_t>(distance);
    x = static_cast<int16_t>(x + ((d * SineTable[direction]) >> 7));
    y = static_cast<int16_t>(y - ((d * CosineOf(direction)) >> 7));
}

// Moves a coordinate `distance` (1/256 cell, signed 16-bit) along the direction: x grows by
// floor(d × sin / 128) and y falls by floor(d × cos / 128), each half wrapping in 16 bits. No check of
// the map.
inline Coordinate MoveCoord(int32_t distance, Facing direction, Coordinate coord) {
    int16_t x = static_cast<int16_t>(CoordX(coord));
    int16_t y = static_cast<int16_t>(CoordY(coord));
    MoveXY(distance, direction, x, y);
    return MakeCoord(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

// Moves the coordinate by the distance in a random direction RandomBetween (0, 254); a result off the
// map (x or y outside 0 to 0x3FFF) gives the coordinate back unchanged; with `centre`, the result is
// moved to the centre of its cell.
Coordinate ScatterCoord(bool centre, int32_t distance, Coordinate coord);

// The cell offsets, ended by kCellListEnd, that an object `size` pixels across centred at the
// coordinate touches: constant lists.
const int16_t* OverlapList(int32_t size, Coordinate coord);

// The lists of small objects (24 pixels and less), which stay within the cell and its neighbours: the
// cell and the sides it reaches over.
namespace overlap_detail {
inline constexpr int16_t kOwnCell[] = {0, kCellListEnd};
inline constexpr int16_t kLeft[] = {0, -1, kCellListEnd};
inline constexpr int16_t kRight[] = {0, 1, kCellListEnd};
inline constexpr int16_t kUp[] = {0, -64, kCellListEnd};
inline constexpr int16_t kDown[] = {0, 64, kCellListEnd};
inline constexpr int16_t kUpLeft[] = {0, -1, -64, -65, kCellListEnd};
inline constexpr int16_t kUpRight[] = {0, -64, 1, -63, kCellListEnd};
inline constexpr int16_t kDownLeft[] = {0, -1, 64, 63, kCellListEnd};
inline constexpr int16_t kDownRight[] = {0, 1, 64, 65, kCellListEnd};
// How far (in 1/256 cell) a small object may stand off the centre before it reaches a neighbour,
// indexed by (24 - size) / 2.
inline constexpr int32_t kSmallMargin[] = {0, 11, 21, 32, 43, 53, 64, 75, 85, 96, 107, 117, 128};
}  // namespace overlap_detail

// OverlapList for a size of 24 or less (the commonest: soldiers and vehicles), inline.
inline const int16_t* SmallOverlapList(int32_t size, Coordinate coord) {
    using namespace overlap_detail;
    int32_t index = (24 - size) / 2;
    if (index > 12) index = 12;  // sizes below 0 count as 0
    const int32_t margin = kSmallMargin[index];
    const int32_t dx = static_cast<int32_t>(CoordX(coord) & 0xFF) - 128;
    const int32_t dy = static_cast<int32_t>(CoordY(coord) & 0xFF) - 128;
    const bool down = dy > margin;
    const bool up = dy < -margin;
    const bool right = dx > margin;
    const bool left = dx < -margin;
    if (up) return left ? kUpLeft : right ? kUpRight : kUp;
    if (down) return left ? kDownLeft : right ? kDownRight : kDown;
    return left ? kLeft : right ? kRight : kOwnCell;
}
