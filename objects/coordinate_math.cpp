/*
 * Scatters coordinates in random directions and picks the list of cells that an object overlaps.
 * Scattering moves the point through MoveCoord, which reads the sine table, and then checks the
 * result against the map. Overlap queries choose by size between a fixed block, lists prepared at
 * compile time and the inline small-object lists, so nothing is built or shared at run time.
 */
#include "objects/coordinate_math.h"

#include "core/random.h"

// clang-format off
const std::array<int8_t, 256> SineTable = {
       0,    3,    6,    9,   12,   15,   18,   21,   24,   27,   30,   33,   36,   39,   42,   45,  // 0
      48,   51,   54,   57,   59,   62,   65,   67,   70,   73,   75,   78,   80,   82,   85,   87,  // 16
      89,   91,   94,   96,   98,  100,  101,  103,  105,  107,  108,  110,  111,  113,  114,  116,  // 32
     117,  118,  119,  120,  121,  122,  123,  123,  124,  125,  125,  126,  126,  126,  126,  126,  // 48
     127,  126,  126,  126,  126,  126,  125,  125,  124,  123,  123,  122,  121,  120,  119,  118,  // 64
     117,  116,  114,  113,  112,  110,  108,  107,  105,  103,  102,  100,   98,   96,   94,   91,  // 80
      89,   87,   85,   82,   80,   78,   75,   73,   70,   67,   65,   62,   59,   57,   54,   51,  // 96
      48,   45,   42,   39,   36,   33,   30,   27,   24,   21,   18,   15,   12,    9,    6,    3,  // 112
       0,   -3,   -6,   -9,  -12,  -15,  -18,  -21,  -24,  -27,  -30,  -33,  -36,  -39,  -42,  -45,  // 128
     -48,  -51,  -54,  -57,  -59,  -62,  -65,  -67,  -70,  -73,  -75,  -78,  -80,  -82,  -85,  -87,  // 144
     -89,  -91,  -94,  -96,  -98, -100, -102, -103, -105, -107, -108, -110, -111, -113, -114, -116,  // 160
    -117, -118, -119, -120, -121, -122, -123, -123, -124, -125, -125, -126, -126, -126, -126, -126,  // 176
    -126, -126, -126, -126, -126, -126, -125, -125, -124, -123, -123, -122, -121, -120, -119, -118,  // 192
    -117, -116, -114, -113, -112, -110, -108, -107, -105, -103, -102, -100,  -98,  -96,  -94,  -91,  // 208
     -89,  -87,  -85,  -82,  -80,  -78,  -75,  -73,  -70,  -67,  -65,  -62,  -59,  -57,  -54,  -51,  // 224
     -48,  -45,  -42,  -39,  -36,  -33,  -30,  -27,  -24,  -21,  -18,  -15,  -12,   -9,   -6,   -3,  // 240
};
// clang-format on

namespace {

constexpr int16_t kEnd = kCellListEnd;

// The 5 × 5 block of large objects.
constexpr int16_t kLarge[] = {-126, -127, -128, -129, -130, -62, -63, -64, -65, -66, 2,   1,   0,
                              -1,   -2,   62,   63,   64,   65,  66,  126, 127, 128, 129, 130, kEnd};

// On the map each half stays below 0x4000, so its top two bits are clear. One mask catches both
// column 64 (0x4000) and a small step below zero, which wraps to 0xFFxx.
bool OffMap(Coordinate coord) { return (coord & 0xC000C000u) != 0; }

// The lists of medium objects by the sides they reach over (bit 0 left, 1 right, 2 up, 3 down): the
// cell, the sides, then the corners between two of them. Constant, so that a list stays as it was
// whatever is asked for between its use (a redraw while a list is walked asks other objects for theirs).
struct MediumLists {
    // Ten entries hold the fullest case: the cell, four sides, four corners and the end mark.
    int16_t lists[16][10];
};

// Evaluated at compile time, so writing beyond a list's ten entries fails the build. The side bits
// used as the index must match those that MediumOverlapList computes.
constexpr MediumLists MakeMediumLists() {
    MediumLists made{};
    for (int32_t sides = 0; sides < 16; ++sides) {
        const bool left = sides & 1;
        const bool right = sides & 2;
        const bool up = sides & 4;
        const bool down = sides & 8;
        int16_t* list = made.lists[sides];
        int count = 0;
        list[count++] = 0;
        if (left) list[count++] = -1;
        if (right) list[count++] = 1;
        if (up) list[count++] = -64;
        if (down) list[count++] = 64;
        if (left && up) list[count++] = -65;
        if (right && down) list[count++] = 65;
        if (left && down) list[count++] = 63;
        if (right && up) list[count++] = -63;
        list[count] = kEnd;
    }
    return made;
}

constexpr MediumLists kMediumLists = MakeMediumLists();

// Works in whole pixels of a 24-pixel cell, rounding the position to the nearest one. For size 30
// at the centre, 0x80, px is 12 and half is 15: -3 reaches left and 27 reaches right. The same
// holds for y, so all nine cells are listed.
const int16_t* MediumOverlapList(int32_t size, uint32_t x, uint32_t y) {
    const int32_t half = (size > 48 ? 48 : size) / 2;
    const int32_t px = static_cast<int32_t>((x * 24 + 128) / 256);
    const int32_t py = static_cast<int32_t>((y * 24 + 128) / 256);
    const int32_t sides = (px - half < 0 ? 1 : 0) | (px + half >= 24 ? 2 : 0) | (py - half < 0 ? 4 : 0) |
                          (py + half >= 24 ? 8 : 0);
    return kMediumLists.lists[sides];
}

}  // namespace

// A direction is drawn on every call, even when the move is then rejected. A rejected move returns
// the original position without centring it, whatever `centre` says.
Coordinate ScatterCoord(bool centre, int32_t distance, Coordinate coord) {
    const Facing direction = static_cast<Facing>(RandomBetween(0, 254));
    Coordinate result = MoveCoord(distance, direction, coord);
    if (OffMap(result)) return coord;
    // Keeps the column and row bytes and sets both low bytes to 0x80: 0x05120A34 becomes
    // 0x05800A80. The cell does not change, so the map check above still holds.
    if (centre) result = (result & 0xFF00FF00u) | 0x00800080u;
    return result;
}

// The offsets are not clipped at the map's edge, so a caller must check each resulting cell before
// indexing with it. The returned list is constant and is not the caller's to free.
const int16_t* OverlapList(int32_t size, Coordinate coord) {
    // Above 48 pixels the position inside the cell is ignored and the whole 5 × 5 block is
    // returned.
    if (size > 48) return kLarge;
    if (size > 24) return MediumOverlapList(size, CoordX(coord) & 0xFF, CoordY(coord) & 0xFF);
    return SmallOverlapList(size, coord);
}
