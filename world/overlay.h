#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "world/cell.h"
#include "world/theater.h"

// Overlays: what lies on a cell above the ground template (concrete, walls and fences, the mineral in
// twelve looks, roads, debris, the flag pole, crates). A cell holds one, as an OverlayType id and a
// data byte. Placing one applies the rules of its kind: roads double up, walls connect, minerals take
// a stage from their neighbours, concrete reshapes its neighbours.

constexpr int32_t kOverlayTypeCount = 30;

// Ids with fixed roles.
constexpr int8_t kOverlayConcrete = 0;
constexpr int8_t kOverlaySandbag = 1;
constexpr int8_t kOverlayCyclone = 2;
constexpr int8_t kOverlayBrick = 3;
constexpr int8_t kOverlayBarbed = 4;
constexpr int8_t kOverlayWood = 5;
constexpr int8_t kOverlayFirstMineral = 6;
constexpr int8_t kOverlayLastMineral = 17;
constexpr int8_t kOverlayRoad = 18;
constexpr int8_t kOverlayPlaceholder = 19;
constexpr int8_t kOverlayFlagPole = 27;
constexpr int8_t kOverlayWoodCrate = 28;
constexpr int8_t kOverlaySteelCrate = 29;

// Flag bits of the type table.
constexpr uint8_t kOverlayTheater = 0x01;  // one shape file per theater
constexpr uint8_t kOverlayWall = 0x02;
constexpr uint8_t kOverlayHigh = 0x04;  // stops projectiles that do not fly high
constexpr uint8_t kOverlayMineral = 0x08;
constexpr uint8_t kOverlayWooden = 0x10;
constexpr uint8_t kOverlayCrate = 0x20;
constexpr uint8_t kOverlayRadar = 0x40;  // drawn on the radar

// The crushable and targetable bits of the object-type flags.
constexpr uint8_t kOverlayCrushable = 0x01;
constexpr uint8_t kOverlayTargetable = 0x08;

struct OverlayTypeRow {
    const char* name;
    int32_t text;
    LandType land;
    int32_t damageStages;
    int32_t strength;
    uint8_t flags;
    uint8_t objectFlags;  // crushable and targetable
};

extern const std::array<OverlayTypeRow, kOverlayTypeCount> OverlayTypeTable;

// The row of an id, null for an id outside the table (none included).
const OverlayTypeRow* OverlayRowOf(int32_t id);
bool IsWallOverlay(int32_t id);
bool IsMineralOverlay(int32_t id);
bool IsCrateOverlay(int32_t id);
// The land an overlay gives its cell; clear (no say) for none or an unknown id.
LandType OverlayLand(int32_t id);

// The id of the first type whose name equals the text ignoring case; -1 when none (or null).
int8_t OverlayTypeFromName(const char* name);

// The keyframe shape of the current theater (null when absent or for an unknown id), and its radar
// icons (two header bytes, then 9 bytes a frame).
const uint8_t* OverlayShape(int32_t id);
const uint8_t* OverlayRadarIcon(int32_t id, int32_t frame);
void LoadOverlayShapes(Theater theater);

// The crates placed as overlays (the random drops of the cell map are not counted).
extern int32_t CrateCount;

// Puts the overlay into the cell by the rules of its kind, the owner going to walls. False only for a
// refused wall.
bool PutOverlayIntoCell(int8_t id, CellNumber cell, int8_t owner);

// Creates an overlay and places it (CreateAndPlace of the type): false, creating nothing, while
// another overlay is being placed, since the overlay pool holds a single element.
bool CreateOverlay(int8_t id, CellNumber cell, int8_t owner);
// The concrete asked for in a cell (the partner of a concrete cell, or a gap).
void RequestConcrete(Cell& cell);

// The scenario's OVERLAY section: "cell=NAME" lines for cells 64 to 4032; crates are skipped while a
// multiplayer game is set up.
void ReadOverlays(const char* scenarioText);
