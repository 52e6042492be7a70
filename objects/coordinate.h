#pragma once

#include <array>
#include <cstdint>

// Map positions, cells, facings and target handles, and the small operations on them. Everything
// here is integer arithmetic that every machine of a multiplayer game computes alike.

// A map position: x in the low 16 bits, y in the high 16 bits, each in 1/256 of a cell (the high byte
// the column or row 0 to 63, the low byte the position inside the cell, 0x80 the centre). y grows
// toward the south. All bits set means no coordinate.
using Coordinate = uint32_t;
constexpr Coordinate kNoCoordinate = 0xFFFFFFFF;

// A cell of the 64 by 64 map: row * 64 + column, 0 to 4095. Signed, because cell-offset lists step
// from it by signed offsets; a computed cell is checked with CellOnMap before it indexes anything.
using CellNumber = int16_t;
constexpr int32_t kMapCellCount = 4096;
// The end mark of the signed 16-bit cell-offset lists (footprints, overlap lists, reveal rings).
constexpr int16_t kCellListEnd = 0x7FFF;

// A direction in 256 steps: 0 north, 64 east, 128 south, 192 west, growing clockwise. Its eight-way
// index is the facing shifted right by five.
using Facing = uint8_t;

// The facing pair of objects that turn: byte 0 the current facing, byte 1 the desired one.
struct FacingPair {
    Facing current;
    Facing desired;
};
static_assert(sizeof(FacingPair) == 2);

// The kind nibble (bits 12 to 15) of a Target.
enum class TargetKind : uint8_t {
    None = 0,
    Cell = 1,
    Unit = 2,
    Infantry = 3,
    Building = 4,
    Terrain = 5,
    Aircraft = 6,
    Template = 7,
    Projectile = 8,
    Animation = 9,
    Trigger = 10,
    Team = 11,
    TeamType = 12,
};

// A 16-bit handle to anything that can be targeted: the kind in bits 12 to 15 and the pool index (or,
// for a cell, the CellNumber) in bits 0 to 11. 0 is no target.
using Target = uint16_t;
constexpr Target kNoTarget = 0;

constexpr Target MakeTarget(TargetKind kind, uint32_t index) {
    return static_cast<Target>(static_cast<uint32_t>(kind) << 12 | (index & 0xFFF));
}
constexpr TargetKind TargetKindOf(Target target) { return static_cast<TargetKind>(target >> 12); }
constexpr uint32_t TargetIndexOf(Target target) { return target & 0xFFFu; }

// The x and y halves of a coordinate, and a coordinate from its halves.
constexpr uint16_t CoordX(Coordinate coord) { return static_cast<uint16_t>(coord); }
constexpr uint16_t CoordY(Coordinate coord) { return static_cast<uint16_t>(coord >> 16); }
constexpr Coordinate MakeCoord(uint32_t x, uint32_t y) { return (x & 0xFFFF) | (y & 0xFFFF) << 16; }

// True when a computed cell number indexes the map (an unsigned test below 4096).
constexpr bool CellOnMap(int32_t cell) { return static_cast<uint32_t>(cell) < kMapCellCount; }

// The body frame (0 to 31) of a 32-frame body for each facing. The runs are irregular.
extern const std::array<uint8_t, 256> FacingToFrame32;
// The CellNumber step of each eight-way direction, in direction order.
extern const std::array<int16_t, 8> AdjacentCellOffset;
// The Coordinate step of each eight-way direction, x in the low and y in the high half.
extern const std::array<uint32_t, 8> AdjacentCoordDelta;

// Coordinates and cells.
// These run for every shot, step and target check, so they are defined in this header for every
// caller to inline (CoordFacing at its end).
// The cell under a coordinate: (y >> 8) * 64 + (x >> 8).
constexpr CellNumber CoordToCell(Coordinate coord) {
    return static_cast<CellNumber>((CoordY(coord) >> 8) * 64 + (CoordX(coord) >> 8));
}
// The centre of a cell.
constexpr Coordinate CellToCoord(CellNumber cell) {
    const uint32_t x = (cell & 63) * 256 + 128;
    const uint32_t y = ((cell >> 6) & 63) * 256 + 128;
    return MakeCoord(x, y);
}
// The target of a cell: kind 1 with the cell number.
constexpr Target CellToTarget(CellNumber cell) {
    return static_cast<Target>(0x1000 | static_cast<uint16_t>(cell));
}
// The distance in 1/256 cell of two points whose halves differ by dx and dy, of either sign and taken
// modulo 2^16: the larger axis difference plus half the smaller, in 16 bits.
constexpr uint16_t DistanceOfDifferences(int32_t dx, int32_t dy) {
    const auto axis = [](int32_t difference) {
        const int16_t diff = static_cast<int16_t>(difference);
        return static_cast<uint16_t>(diff > 0 ? diff : -diff);
    };
    const uint16_t along_x = axis(dx);
    const uint16_t along_y = axis(dy);
    const uint16_t larger = along_x > along_y ? along_x : along_y;
    const uint16_t smaller = along_x > along_y ? along_y : along_x;
    return static_cast<uint16_t>(larger + (smaller >> 1));
}
// The distance of two coordinates.
constexpr uint16_t CoordDistance(Coordinate a, Coordinate b) {
    return DistanceOfDifferences(CoordX(b) - CoordX(a), CoordY(b) - CoordY(a));
}
// The 256-step facing from `from` toward `to`.
Facing CoordFacing(Coordinate from, Coordinate to);
// The eight-way facing (a multiple of 32) from `from` toward `to`.
Facing CoordDirection(Coordinate from, Coordinate to);
// The eight-way facing from one cell toward another.
Facing CellDirection(CellNumber from, CellNumber to);
// The centre of the neighbouring cell in the eight-way direction (direction & 7); each half wraps in
// 16 bits.
Coordinate AdjacentCoord(int32_t direction, Coordinate coord);
// The direction from point 1 toward point 2 on any grid whose y grows toward the south: in eight steps
// (a multiple of 32; two equal points give 32) and in 256 steps (two equal points give 255; the
// mirrored octants count back from 63, so due east is 63 and due south 127).
Facing Facing8From(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
inline Facing Facing256From(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Facing pair.
void ClearFacing(FacingPair& pair);
// Store the desired or current facing; true when it differed (false, and nothing changes, when not).
bool SetDesiredFacing(FacingPair& pair, Facing facing);
bool SetCurrentFacing(FacingPair& pair, Facing facing);
// One turn step toward the desired facing, the short way round, by at most `rate` (capped at 127); a
// difference of exactly 128 turns counter-clockwise. True when the step changed the body frame.
bool RotateFacing(FacingPair& pair, int32_t rate);

// True when the target is set. It does not look at the object.
constexpr bool TargetIsSet(Target target) { return target != 0; }

// |value| of a signed 32-bit difference, without overflow for the most negative value.
constexpr uint32_t FacingMagnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Facing256From of the differences toward the second point, dx = x2 - x1 and dy = y1 - y2 (north
// positive). Every step of a soldier and every aim of a vehicle asks it: inline in CoordFacing.
inline Facing FacingOfDifferences(int32_t dx_signed, int32_t dy_signed) {
    uint32_t base = dx_signed < 0 ? 192 : 0;
    if (dy_signed < 0) base ^= 64;
    const uint32_t dx = FacingMagnitude(dx_signed);
    const uint32_t dy = FacingMagnitude(dy_signed);

    uint32_t mirror = (base & 64) ^ 64;
    uint32_t small = dy;
    uint32_t large = dx;
    if (dy >= dx) {
        small = dx;
        large = dy;
        mirror ^= 64;
    }
    if (small < 256) {
        while (large >= 256) {
            large >>= 1;
            small >>= 1;
        }
    }
    uint32_t step = 0x1FFFFFFF;
    if (large != 0) step = static_cast<uint32_t>((static_cast<uint64_t>(small) * 256 / large) >> 3);
    const uint32_t result = mirror == 0 ? base + step : base + 63 - step;
    return static_cast<Facing>(result);
}

inline Facing Facing256From(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return FacingOfDifferences(static_cast<int32_t>(static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1)),
                               static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y2)));
}

inline Facing CoordFacing(Coordinate from, Coordinate to) {
    return Facing256From(static_cast<int16_t>(CoordX(from)), static_cast<int16_t>(CoordY(from)),
                         static_cast<int16_t>(CoordX(to)), static_cast<int16_t>(CoordY(to)));
}
