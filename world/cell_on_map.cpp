/*
 * Works out what a cell is from its surroundings and carries out overlay changes that reach beyond
 * one cell. A cell's number is its distance from the start of the map's array, so functions that
 * need a number or a neighbour must be given a cell of that array, not a copy. Concrete and walls
 * keep their shape in overlayData, rebuilt from the neighbours that hold the same overlay. When a
 * wall or mineral goes, the overlay is cleared before the land is recalculated, because the land
 * is read from the overlay.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/random.h"
#include "objects/game_object.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/overlay.h"
#include "world/tile_template.h"

// A cell's answers and changes that read the map around it or what lies on it: its number, place and
// neighbours, its land from its template and overlay, its concrete, walls, mineral and flag. They stand
// above the map, the overlays and the templates; the cell itself and its record (world/cell.cpp) stand
// below them.

CellNumber CellNumberOf(const Cell& cell) { return static_cast<CellNumber>(&cell - GameMap->Items()); }

Coordinate CellCenterCoord(const Cell& cell) { return CellToCoord(CellNumberOf(cell)); }

LandType CellLandType(const Cell& cell) { return cell.land; }

// A facing outside 0 to 7, or a step off the map, gives back the cell itself. Callers compare
// addresses to tell a missing neighbour from a real one.
Cell& CellNeighbour(Cell& cell, int32_t facing) {
    if (facing < 0 || facing > 7) return cell;
    const int32_t next = CellNumberOf(cell) + kFacingCellOffset[facing];
    if (!CellOnMap(next)) return cell;
    return GameMap->CellAt(static_cast<CellNumber>(next));
}

// Clear ground repeats in blocks of 4 by 4 icons. The row stands above the low six bits of the
// number, so cell 133 (row 2, column 5) gives 2 * 4 + 1 = 9.
uint8_t ClearTileIcon(const Cell& cell) {
    const CellNumber number = CellNumberOf(cell);
    return static_cast<uint8_t>(((number >> 6) & 3) * 4 + (number & 3));
}

bool IsCellMarkedForRedraw(CellNumber cell) {
    // Numbers off the map or past the end of the bitmap count as unmarked. The bit must be
    // selected before the cached value is read.
    if (!CellOnMap(cell) || static_cast<uint32_t>(cell) >= CellRedrawMap.BitCount()) return false;
    CellRedrawMap.SelectBit(cell);
    return CellRedrawMap.CachedValue() != 0;
}

Trigger* CellTrigger(const Cell& cell) {
    if (!(cell.flags & kCellHasTrigger)) return nullptr;
    const uint32_t number = static_cast<uint32_t>(CellNumberOf(cell));
    return number < CellTriggers.Size() ? CellTriggers[number] : nullptr;
}

// Spot 0 is the centre, closer than 60 to (128, 128); the quadrants are 1 to 4. An offset of (200,
// 40) lies too far out and gives 1 + 1 + 0 = 2. An offset of exactly 128 counts to the low half of
// its axis.
int32_t SubCellOfCoord(Coordinate coord) {
    const Coordinate inCell = MakeCoord(CoordX(coord) & 0xFF, CoordY(coord) & 0xFF);
    if (CoordDistance(inCell, MakeCoord(128, 128)) < 60) return 0;
    return 1 + ((CoordX(inCell) > 128) ? 1 : 0) + ((CoordY(inCell) > 128) ? 2 : 0);
}

bool IsSpotFree(const Cell& cell, int32_t spot) {
    return spot >= 0 && spot < 5 && !(cell.occupancy & (1u << spot));
}

// Returns 0 when no spot can be given. With forced set, vehicles and terrain are ignored and the
// asked spot comes back even when it is taken.
Coordinate CellFreeSpot(const Cell& cell, bool forced, Coordinate coord) {
    if (!forced && (cell.occupancy & (kOccupiedByVehicle | kOccupiedByTerrain))) return 0;
    // Dropping the low byte of x and of y turns the centre into the cell's corner, from which the
    // spot offsets are measured.
    const Coordinate corner = CellCenterCoord(cell) & 0xFF00FF00;
    auto spotCoord = [corner](int32_t spot) {
        return corner + MakeCoord(kSpotPositions[spot].x, kSpotPositions[spot].y);
    };
    const int32_t asked = SubCellOfCoord(coord);
    if (forced || IsSpotFree(cell, asked)) return spotCoord(asked);
    // The random generator is drawn from only when the centre was asked for and is taken; a corner
    // has one fixed order of alternatives.
    const std::array<uint8_t, 4>& order =
        asked == 0 ? kCentreSpotRotations[RandomBetween(0, 3)] : kSpotPreference[asked];
    for (const uint8_t spot : order) {
        if (IsSpotFree(cell, spot)) return spotCoord(spot);
    }
    return 0;
}

// An overlay decides the land unless its own land is Clear, in which case the template below shows
// through. A cell without a template counts as icon 0 of the clear template.
void CellRecalcLandOfTypes(Cell& cell) {
    if (cell.overlay != kNoOverlay) {
        const LandType overlayLand = OverlayLand(cell.overlay);
        if (overlayLand != LandType::Clear) {
            cell.land = overlayLand;
            return;
        }
    }
    if (cell.templateType == kNoTemplate) {
        cell.land = TemplateLand(kClearTemplate, 0);
    } else {
        cell.land = TemplateLand(cell.templateType, cell.icon);
    }
}

namespace {

bool HoldsConcrete(Cell& cell, int32_t facing) {
    Cell& neighbour = CellNeighbour(cell, facing);
    return &neighbour != &cell && neighbour.overlay == kOverlayConcrete;
}

// Facings whose concrete makes the mask bits 0-4 of a cell in an even and in an odd column.
constexpr std::array<int32_t, 5> kEvenConcreteFacings = {0, 4, 5, 6, 7};  // N, S, SW, W, NW
constexpr std::array<int32_t, 5> kOddConcreteFacings = {0, 1, 2, 3, 4};   // N, NE, E, SE, S

bool MaskIn(int32_t mask, std::initializer_list<int32_t> masks) {
    for (const int32_t m : masks) {
        if (m == mask) return true;
    }
    return false;
}

}  // namespace

// Turns the neighbour mask into the icon of the concrete. In an odd column, concrete to the north
// and east sets bits 0 and 2, so mask 5 gives piece 10; in an even column, north and west set bits
// 0 and 3, so mask 9 gives piece 11.
int32_t ConcretePiece(bool oddColumn, int32_t mask) {
    if (oddColumn) {
        if (MaskIn(mask, {2, 3, 5, 6, 7, 19})) return 10;
        if (MaskIn(mask, {8, 12, 20, 24, 25, 28})) return 8;
        if (MaskIn(mask, {10, 11, 13, 15, 21, 22, 23, 26, 27, 29, 30, 31})) return 2;
        return 1;
    }
    if (MaskIn(mask, {4, 6, 7, 10, 12, 14})) return 9;
    if (MaskIn(mask, {9, 16, 17, 19, 24, 25})) return 11;
    if (MaskIn(mask, {11, 13, 15, 20, 21, 22, 23, 26, 27, 29, 30, 31})) return 3;
    return 0;
}

// The diagonal bits are masked out first. What remains must hold the side neighbour (east in odd
// columns, west in even ones) together with north, south or both; north and south alone make no
// gap.
bool IsConcreteGap(bool oddColumn, int32_t mask) {
    if (oddColumn) return MaskIn(mask & ~(0x02 | 0x08), {5, 20, 21});
    return MaskIn(mask & ~(0x04 | 0x10), {9, 10, 11});
}

void CellConcreteShape(Cell& cell) {
    // Rows are 64 cells wide, so the lowest bit of the number is also the parity of the column.
    const bool odd = CellNumberOf(cell) & 1;
    const std::array<int32_t, 5>& facings = odd ? kOddConcreteFacings : kEvenConcreteFacings;
    int32_t mask = 0;
    for (int bit = 0; bit < 5; ++bit) {
        if (HoldsConcrete(cell, facings[bit])) mask |= 1 << bit;
    }
    if (cell.overlay == kOverlayConcrete) {
        const uint8_t piece = static_cast<uint8_t>(ConcretePiece(odd, mask));
        if (piece != cell.overlayData) {
            cell.overlayData = piece;
            CellRedraw(cell, false);
        }
    } else if (IsConcreteGap(odd, mask)) {
        // The gap asks for concrete while the placing overlay holds the only element of the overlay
        // pool, so nothing is created.
        RequestConcrete(cell);
    }
}

namespace {

// A wall section at its last damage stage with no connection left falls.
bool WallCrumbles(const Cell& cell) {
    // The high four bits hold the damage stage and the low four the connections, so one comparison
    // tests both: brick at 0x30 falls, while 0x31 still leans on its northern neighbour.
    switch (cell.overlay) {
        case kOverlayBrick: return cell.overlayData == 0x30;
        case kOverlaySandbag:
        case kOverlayBarbed: return cell.overlayData == 0x10;
        case kOverlayCyclone: return cell.overlayData == 0x20;
        default: return false;
    }
}

void ForgetCellAsTarget(const Cell& cell) { BroadcastDetach(CellToTarget(CellNumberOf(cell)), true); }

// North, east, south and west: the facings of the connection bits 0-3.
constexpr std::array<int32_t, 4> kWallFacings = {0, 2, 4, 6};

}  // namespace

void CellWallUpdate(Cell& cell) {
    // The cell comes last, so it already sees which neighbours have crumbled. At the map's edge a
    // missing neighbour is the cell itself, which is then simply worked out more than once.
    Cell* visits[5] = {&CellNeighbour(cell, 0), &CellNeighbour(cell, 2), &CellNeighbour(cell, 4),
                       &CellNeighbour(cell, 6), &cell};
    for (Cell* visited : visits) {
        if (!IsWallOverlay(visited->overlay)) continue;
        uint8_t connections = 0;
        for (int bit = 0; bit < 4; ++bit) {
            // Only walls of the same overlay connect. A section at stage 2 with matching walls to
            // the north and west gets bits 0 and 3, which makes 0x29.
            Cell& neighbour = CellNeighbour(*visited, kWallFacings[bit]);
            if (&neighbour != visited && neighbour.overlay == visited->overlay) connections |= 1 << bit;
        }
        visited->overlayData = static_cast<uint8_t>((visited->overlayData & 0xF0) | connections);
        if (WallCrumbles(*visited)) {
            visited->overlay = kNoOverlay;
            visited->overlayData = 0;
            ForgetCellAsTarget(*visited);
        }
        CellRecalcLand(*visited);
        CellRedraw(*visited, false);
    }
}

// True means the wall has fallen. False covers a cell without a wall, a hit that did not count and
// a wall that took a stage of damage but still stands.
bool CellDamageWall(Cell& cell, int32_t damage) {
    const OverlayTypeRow* row = OverlayRowOf(cell.overlay);
    if (row == nullptr || !(row->flags & kOverlayWall)) return false;
    // Damage of at least the strength counts without a random draw. Below that the draw must be
    // lower than the damage: with strength 20 and damage 5, draws of 0 to 4 count.
    const bool counted = damage >= row->strength || RandomBetween(0, row->strength) < damage;
    if (!counted) return false;
    // Adding 16 raises the stage by one and leaves the connection bits alone, as from 0x05 to
    // 0x15.
    cell.overlayData = static_cast<uint8_t>(cell.overlayData + 16);
    if ((cell.overlayData >> 4) < row->damageStages) return false;
    ForgetCellAsTarget(cell);
    cell.owner = HouseId::kNone;
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    CellRecalcLand(cell);
    CellRedraw(cell, false);
    // The neighbours are updated after the overlay is gone, so that they drop their connection to
    // this cell and may crumble in turn.
    for (const int32_t facing : {0, 6, 4, 2}) CellWallUpdate(CellNeighbour(cell, facing));
    return true;
}

// Returns what was really taken. At stage 6, an amount of 2 leaves stage 4 and returns 2, while an
// amount of 6 or more removes the mineral and returns 6.
int32_t CellHarvest(Cell& cell, int32_t amount) {
    if (amount == 0 || cell.land != LandType::Mineral) return 0;
    if (amount < cell.overlayData) {
        cell.overlayData = static_cast<uint8_t>(cell.overlayData - amount);
        return amount;
    }
    const int32_t stage = cell.overlayData;
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    CellRecalcLand(cell);
    return stage;
}

int32_t CellGrowthStage(Cell& cell, bool randomize) {
    if (!IsMineralOverlay(cell.overlay)) return 0;
    if (randomize)
        cell.overlay = static_cast<int8_t>(RandomBetween(kOverlayFirstMineral, kOverlayLastMineral));
    int32_t neighbours = 0;
    for (int facing = 0; facing < 8; ++facing) {
        Cell& neighbour = CellNeighbour(cell, facing);
        if (&neighbour != &cell && IsMineralOverlay(neighbour.overlay)) ++neighbours;
    }
    // The count runs from 0 to 8 and indexes the table directly. The returned value follows from
    // the stage, so stage 3 gives (3 + 1) * 25 = 100.
    cell.overlayData = kMineralStageByNeighbours[neighbours];
    return (cell.overlayData + 1) * 25;
}

// The flag's house is kept in the cell's owner field, which CellRemoveFlag resets to none. A cell
// takes one flag at a time.
bool CellPlaceFlag(Cell& cell, HouseId house) {
    if ((cell.flags & kCellHouseFlag) || !IsCellClear(cell)) return false;
    cell.flags |= kCellHouseFlag;
    cell.owner = house;
    CellRedraw(cell, false);
    return true;
}

bool CellRemoveFlag(Cell& cell) {
    if (!(cell.flags & kCellHouseFlag)) return false;
    cell.flags &= static_cast<uint8_t>(~kCellHouseFlag);
    cell.owner = HouseId::kNone;
    CellRedraw(cell, false);
    return true;
}
