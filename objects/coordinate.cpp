/*
 * Turns positions into directions, steps to neighbouring cells and rotates facing pairs, all in
 * integers. The coordinate and cell direction queries both reduce to Facing8From, which classifies
 * the difference of two points and looks the answer up. RotateFacing moves a pair's current facing
 * toward the desired one and uses the frame table to tell whether the drawn body changes.
 */
#include "objects/coordinate.h"

namespace {

// The frames of a 32-frame body by facing runs: frame f covers the facings from kFrameRunStart[f] to
// the next run's start minus one; facings 250 to 255 fall back to frame 0.
constexpr std::array<uint8_t, 33> kFrameRunStart = {0,   5,   14,  22,  33,  39,  46,  53,  60,  67,  74,
                                                    81,  88,  96,  104, 113, 122, 133, 142, 151, 161, 167,
                                                    174, 181, 188, 195, 202, 209, 216, 224, 232, 241, 250};

// Expands the run starts into one entry per facing; the 33rd start, 250, only closes the run of
// frame 31.
constexpr std::array<uint8_t, 256> BuildFacingToFrame32() {
    std::array<uint8_t, 256> table{};
    for (int frame = 0; frame < 32; ++frame) {
        for (int facing = kFrameRunStart[frame]; facing < kFrameRunStart[frame + 1]; ++facing) {
            table[facing] = static_cast<uint8_t>(frame);
        }
    }
    return table;  // 250 to 255 stay 0
}

// Indexed by the four bits that Facing8From collects; the values are eighths clockwise from north.
constexpr std::array<uint8_t, 16> kFacing8Table = {1, 2, 1, 0, 7, 6, 7, 0, 3, 2, 3, 4, 5, 6, 5, 4};

}  // namespace

const std::array<uint8_t, 256> FacingToFrame32 = BuildFacingToFrame32();

const std::array<int16_t, 8> AdjacentCellOffset = {-64, -63, 1, 65, 64, 63, -1, -65};

const std::array<uint32_t, 8> AdjacentCoordDelta = {
    MakeCoord(0, -256), MakeCoord(256, -256), MakeCoord(256, 0),  MakeCoord(256, 256),
    MakeCoord(0, 256),  MakeCoord(-256, 256), MakeCoord(-256, 0), MakeCoord(-256, -256),
};

// The signed casts make a half that wrapped below zero count as just off the map: 0xFF80 is -128,
// not 65408.
Facing CoordDirection(Coordinate from, Coordinate to) {
    return Facing8From(static_cast<int16_t>(CoordX(from)), static_cast<int16_t>(CoordY(from)),
                       static_cast<int16_t>(CoordX(to)), static_cast<int16_t>(CoordY(to)));
}

Facing CellDirection(CellNumber from, CellNumber to) {
    return Facing8From(from & 63, from >> 6, to & 63, to >> 6);
}

Coordinate AdjacentCoord(int32_t direction, Coordinate coord) {
    const uint32_t delta = AdjacentCoordDelta[direction & 7];
    // The halves are added separately so that a carry from x cannot spill into y. Stepping east
    // from x 0x0510 gives 0x0610, then 0x0680, the centre.
    const uint32_t x = ((CoordX(coord) + CoordX(delta)) & 0xFF00) | 0x80;
    const uint32_t y = ((CoordY(coord) + CoordY(delta)) & 0xFF00) | 0x80;
    return MakeCoord(x, y);
}

Facing Facing8From(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    uint32_t index = 0;
    // Subtracting as unsigned avoids signed overflow for far-apart inputs.
    const int32_t dy_signed = static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y2));
    const int32_t dx_signed = static_cast<int32_t>(static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1));
    if (dy_signed < 0) index |= 8;  // the target lies south
    if (dx_signed < 0) index |= 4;  // the target lies west
    const uint32_t dy = FacingMagnitude(dy_signed);
    const uint32_t dx = FacingMagnitude(dx_signed);
    if (dx < dy) index |= 2;  // steeper than 45 degrees
    const uint32_t small = dx < dy ? dx : dy;
    const uint32_t large = dx < dy ? dy : dx;
    // From (0, 0) to (10, 3), 3 is below 5, so index 9 gives 64, east; to (10, 5) the test fails
    // and index 8 gives 96, southeast.
    if (small < (large + 1) >> 1) index |= 1;  // nearer an axis than the diagonal
    return static_cast<Facing>(kFacing8Table[index] * 32);
}

void ClearFacing(FacingPair& pair) {
    pair.current = 0;
    pair.desired = 0;
}

bool SetDesiredFacing(FacingPair& pair, Facing facing) {
    if (pair.desired == facing) return false;
    pair.desired = facing;
    return true;
}

bool SetCurrentFacing(FacingPair& pair, Facing facing) {
    if (pair.current == facing) return false;
    pair.current = facing;
    return true;
}

bool RotateFacing(FacingPair& pair, int32_t rate) {
    if (pair.desired == pair.current) return false;
    if (rate > 127) rate = 127;
    const Facing old = pair.current;
    // The signed byte picks the shorter way: from 250 to 10 the difference is 16, not -240.
    const int32_t diff = static_cast<int8_t>(static_cast<uint8_t>(pair.desired - pair.current));
    const int32_t magnitude = diff < 0 ? -diff : diff;
    if (magnitude < rate) {
        pair.current = pair.desired;
    } else {
        // A magnitude equal to the rate lands exactly on the desired facing; the cast wraps past
        // north, so 255 + 5 becomes 4.
        pair.current = static_cast<Facing>(diff < 0 ? old - rate : old + rate);
    }
    // False does not mean the turn is finished: going from 0 to 4 stays within frame 0.
    return FacingToFrame32[pair.current] != FacingToFrame32[old];
}
