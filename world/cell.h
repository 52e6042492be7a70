#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/special_options.h"
#include "objects/coordinate.h"
#include "objects/object_kind.h"
#include "world/house_id.h"

class GameObject;
class Trigger;

// One square of the 64 × 64 map: the ground template and icon drawn there, the overlay and smudge
// lying on it, the land type that decides who may move or build there, the objects standing in it
// (an intrusive list through each object's next field) and up to three objects whose picture reaches
// into it, the taken infantry spots, what the player has seen, and a trigger or house flag.

// The land types and what each means for movement, building and the radar.
enum class LandType : int8_t { Clear = 0, Road, Water, Rock, Wall, Mineral, Beach };
constexpr int kLandTypeCount = 7;

struct LandRow {
    int32_t radarColor;  // palette index
    uint8_t speed[7];    // by movement class; 0 impassable
    int32_t buildable;
};

// clang-format off
constexpr std::array<LandRow, kLandTypeCount> LandTable = {{
    //  radar   speed by movement class 0..6         buildable
    {0x42, {112, 112, 112, 160, 255, 192,   0}, 1},  // clear
    {0x44, {192, 160, 160, 160, 255, 192,   0}, 1},  // road
    {0x0B, {  0,   0,   0,   0, 255, 192, 255}, 0},  // water
    {0x0D, {  0,   0,   0,   0, 255,   0,   0}, 0},  // rock
    {0x0D, {  0,   0,   0,   0, 255,   0,   0}, 0},  // wall
    {0x8F, {112, 112, 112, 160, 255, 192,   0}, 0},  // mineral
    {0x42, {112, 112, 112, 160, 255, 192,   0}, 0},  // beach
}};
// clang-format on

// The row of a land byte; a byte outside the table reads as rock (impassable, not buildable).
const LandRow& LandRowOf(LandType land);

// Cell flag bits.
constexpr uint8_t kCellRadarRepaint = 0x01;
constexpr uint8_t kCellPlacementGrid = 0x02;
constexpr uint8_t kCellMapped = 0x04;
constexpr uint8_t kCellVisible = 0x08;
constexpr uint8_t kCellHasTrigger = 0x10;
constexpr uint8_t kCellWaypoint = 0x20;
constexpr uint8_t kCellRadarViewBox = 0x40;
constexpr uint8_t kCellHouseFlag = 0x80;

// Occupancy bits: bits 0-4 the infantry spots.
constexpr uint8_t kOccupancySpots = 0x1F;
constexpr uint8_t kOccupiedByVehicle = 0x20;
constexpr uint8_t kOccupiedByTerrain = 0x40;
constexpr uint8_t kOccupiedByBuilding = 0x80;

constexpr uint8_t kNoTemplate = 255;
constexpr int8_t kNoOverlay = -1;
constexpr int8_t kNoSmudge = -1;

struct Cell {
    uint8_t flags = 0;
    uint8_t reserved1[3] = {};
    uint8_t templateType = kNoTemplate;          // TileTemplateType id
    uint8_t icon = 0;                            // row × template width + column
    int8_t overlay = kNoOverlay;                 // OverlayType id
    uint8_t overlayData = 0;                     // wall damage and connections, concrete piece, mineral stage
    int8_t smudge = kNoSmudge;                   // SmudgeType id
    uint8_t smudgeData = 0;                      // crater depth or bib piece
    HouseIdByte owner = HouseId::kNone;          // builder of a wall or bib, or the flag's house
    HouseIdByte infantryOwner = HouseId::kNone;  // side of the infantry standing here
    uint8_t unused12[4] = {};                    // the struct has no padding (see CellsAreCleared)
    GameObject* occupiers = nullptr;
    GameObject* overlappers[3] = {};
    uint8_t occupancy = 0;
    uint8_t reserved29[3] = {};
    LandType land = LandType::Clear;
    uint8_t unused53[3] = {};
    uint8_t unused56[8] = {};  // to 64 bytes, so that a cell lies at its number shifted from the first

    bool operator==(const Cell&) const = default;
};
static_assert(std::has_unique_object_representations_v<Cell>, "cells compare and copy as bytes");
static_assert(sizeof(Cell) == 64, "a cell lies at its number shifted from the first");

// Runs of cells as bytes: whether every cell equals a cleared one (Cell{}), and clearing them. The
// map-wide passes use these to pass over the cleared stretches of a map a row at a time.
bool CellsAreCleared(const Cell* cells, uint32_t count);
void ClearCellRun(Cell* cells, uint32_t count);

// The record in saved games: 33 packed bytes with the four object slots as 32-bit words. The slots
// hold whatever the pointer fields hold (Targets, after CellMap::EncodePointers).
constexpr size_t kCellRecordSize = 33;
void WriteCellRecord(const Cell& cell, uint8_t* out);
// False, with the cell unchanged, when the land byte is not a land type. Template, overlay and smudge
// ids are kept as they stand: every look-up of them is bounds-checked.
bool ReadCellRecord(const uint8_t* in, Cell& cell);

// The cell offset of each facing, 0 north, clockwise.
constexpr std::array<int16_t, 8> kFacingCellOffset = {-64, -63, 1, 65, 64, 63, -1, -65};

// Infantry spots: positions inside the cell in 1/256 cell, and the order in which the others are
// tried when a spot is taken. From spot 0 one of the four rotations is chosen at random.
struct SpotPosition {
    uint8_t x;
    uint8_t y;
};
constexpr std::array<SpotPosition, 5> kSpotPositions = {
    {{128, 128}, {64, 64}, {192, 64}, {64, 192}, {192, 192}}};
constexpr std::array<std::array<uint8_t, 4>, 5> kSpotPreference = {{
    {1, 2, 3, 4},  // from the centre: the first rotation; the others are drawn at random
    {0, 2, 3, 4},
    {0, 1, 4, 3},
    {0, 1, 4, 2},
    {0, 2, 3, 1},
}};
constexpr std::array<std::array<uint8_t, 4>, 4> kCentreSpotRotations = {{
    {1, 2, 3, 4},
    {2, 3, 4, 1},
    {3, 4, 1, 2},
    {4, 1, 2, 3},
}};

// Mineral stage by the number of mineral neighbours 0..8.
constexpr std::array<uint8_t, 9> kMineralStageByNeighbours = {0, 1, 3, 4, 6, 7, 8, 10, 11};

// The number of the cell at column x, row y.
constexpr CellNumber CellXY(int32_t x, int32_t y) { return static_cast<CellNumber>(y * 64 + x); }
// The cell at column x, row y, or the nearest one on the map's edge: an arrival cell just outside a
// playable area that reaches the map's border stays on the map rather than wrapping to its far side.
constexpr CellNumber CellXYOnMap(int32_t x, int32_t y) {
    return CellXY(x < 0 ? 0 : x > 63 ? 63 : x, y < 0 ? 0 : y > 63 ? 63 : y);
}

// Queries.
CellNumber CellNumberOf(const Cell& cell);
Coordinate CellCenterCoord(const Cell& cell);
LandType CellLandType(const Cell& cell);
int32_t CellRadarColor(const Cell& cell, bool noTerrain);
// The cell one step in the facing; the cell itself for a facing outside 0-7 or a step off the 4096
// cells (a step off the left or right edge wraps into the next row).
Cell& CellNeighbour(Cell& cell, int32_t facing);
// The first occupier whose active bit is set; inactive entries at the head of the list are dropped.
GameObject* CellFirstOccupier(Cell& cell);
GameObject* CellOccupierOfKind(const Cell& cell, ObjectKind kind);
GameObject* CellBuildingOccupier(const Cell& cell);
GameObject* CellTerrainOccupier(const Cell& cell);
GameObject* CellUnitOccupier(const Cell& cell);
GameObject* CellObjectNearPoint(const Cell& cell, int32_t pixelY, int32_t pixelX);
GameObject* CellPickObject(const Cell& cell, int32_t pixelY, int32_t pixelX);
bool IsCellClear(const Cell& cell);
// The same as the cell would be with `lifted` taken off it (its mark and its occupancy bit): how an
// object asks about its own cell without lifting itself.
bool IsCellClearWithout(const Cell& cell, const GameObject* lifted);
Trigger* CellTrigger(const Cell& cell);
// The infantry spot of a position: 0 when nearer than 60 to the centre, else 1-4 by quarter.
int32_t SubCellOfCoord(Coordinate coord);
bool IsSpotFree(const Cell& cell, int32_t spot);
Coordinate CellFreeSpot(const Cell& cell, bool forced, Coordinate coord);
// The clear template's icon shown where a cell has no template: (row & 3) × 4 + (column & 3).
uint8_t ClearTileIcon(const Cell& cell);
bool IsCellMarkedForRedraw(CellNumber cell);

// Changes.
// Tells the object that the local player has seen it; nothing while there is no player.
void MarkDiscoveredByPlayer(GameObject* object);
void CellAddOccupier(Cell& cell, GameObject* object);
void CellRemoveOccupier(Cell& cell, GameObject* object);
void CellAddOverlapper(Cell& cell, GameObject* object);
void CellRemoveOverlapper(Cell& cell, GameObject* object);
// The same, for a caller that knows the cell's number.
void CellAddOverlapper(Cell& cell, CellNumber number, GameObject* object);
void CellRemoveOverlapper(Cell& cell, CellNumber number, GameObject* object);
void CellRedraw(Cell& cell, bool forced);
void CellRedraw(Cell& cell, CellNumber number, bool forced);
// Sets the cell's land from its overlay and template: an overlay whose land is not clear decides, else
// the template's land at the cell's icon. Most cells have neither, and hold the clear template's land,
// which is clear (tile_template.cpp holds its row to that), without a call; the rest take the full form.
void CellRecalcLandOfTypes(Cell& cell);
inline void CellRecalcLand(Cell& cell) {
    if (cell.overlay == kNoOverlay && cell.templateType == kNoTemplate) {
        cell.land = LandType::Clear;
        return;
    }
    CellRecalcLandOfTypes(cell);
}
// Reshapes a concrete cell by its concrete neighbours (a 5-bit mask: north, south, south-west, west,
// north-west for an even column; north, north-east, east, south-east, south for an odd one), or asks
// for concrete in a gap between two concrete cells.
void CellConcreteShape(Cell& cell);
int32_t ConcretePiece(bool oddColumn, int32_t mask);
bool IsConcreteGap(bool oddColumn, int32_t mask);
void CellWallUpdate(Cell& cell);
bool CellDamageWall(Cell& cell, int32_t damage);
int32_t CellHarvest(Cell& cell, int32_t amount);
int32_t CellGrowthStage(Cell& cell, bool randomize);
bool CellPlaceFlag(Cell& cell, HouseId house);
bool CellRemoveFlag(Cell& cell);
// Asks the occupiers to scatter: the computer sides' combat objects, or every occupier when the
// scope says so (EveryoneScatters).
void ScatterCellObjects(Cell& cell, Coordinate from, bool forced, ScatterScope scope);
void UncloakCellObjects(Cell& cell);
void AdjustThreatNearCell(const Cell& cell, int32_t value, HouseId house);
// 1 when the taker still stands (nothing happened, or the crate was applied); 0 after a free unit or
// the special vehicle was placed, and after the infantry squad.
int32_t CellPickUpCrate(Cell& cell, GameObject* object);
void CellDraw(const Cell& cell, int32_t y, int32_t x);
