/*
 * Keeps the view's position and size, the bookmarks and the placement state on top of the cell
 * map, and sets the map up from a scenario text. ReadMapSection fixes the bounds and theater,
 * calls InitAll, loads the shapes, and then reads the waypoints, the view and the cell triggers.
 * Moves of the view go through SetTacticalPosition, which clamps them with KeepViewInside against
 * the map bounds, so the bounds have to be set first. A cell is 256 coordinate units wide, and a
 * row of the grid is 64 cells.
 */
#include "world/tactical_map.h"

#include <strings.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/draw_primitives.h"
#include "core/ini_profile.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"
#include "world/trigger.h"

// The rows must stay in the order of Theater, because TheaterFromName casts the row index to it.
const TheaterRow TheaterTable[4] = {
    {"DESERT", "DESERT", "DES"},
    {"JUNGLE", "JUNGLE", "JUN"},
    {"TEMPERATE", "TEMPERAT", "TEM"},
    {"WINTER", "WINTER", "WIN"},
};

int32_t WaypointCell(int32_t waypoint) {
    // The result -1 covers both an index out of range and a waypoint that is not set.
    return waypoint >= 0 && waypoint < kWaypointCount ? Waypoints[waypoint] : -1;
}

Theater TheaterFromName(const char* name) {
    if (name == nullptr) return Theater::None;
    for (int i = 0; i < 4; ++i) {
        if (strcasecmp(TheaterTable[i].name, name) == 0) return static_cast<Theater>(i);
    }
    return Theater::None;
}

void LoadTheaterShapes(Theater theater) {
    LoadTerrainShapes(theater);
    LoadTemplateShapes(theater);
    LoadOverlayShapes(theater);
    // Two type classes whose objects look the same in every theater have nothing to load here.
    LoadTheaterBuildingShapes(ArchivedBuildingShapes(), theater);
    // Three more such classes, then the smudges.
    LoadSmudgeShapes(theater);
}

// Null when the global map is not a TacticalMapBase, so callers need to test the result.
TacticalMapBase* GameTacticalMap() { return dynamic_cast<TacticalMapBase*>(GameMap); }

void TacticalMapBase::Init() {
    CellMap::Init();
    for (int16_t& bookmark : bookmarks_) bookmark = -1;
    pending_object_ = nullptr;
    pending_type_ = nullptr;
    pending_house_ = kNoHouse;
    placement_footprint_ = nullptr;
    pending_target_ = 0;
    flags_ &= static_cast<uint8_t>(~(kRepairMode | kSellMode | kTargetingMask | kBandShown | kBandPending));
}

void TacticalMapBase::LoadTheater(int32_t theater) {
    CellMap::LoadTheater(theater);
    theater_ = static_cast<Theater>(theater);
}

void TacticalMapBase::EncodePointers() { CellMap::EncodePointers(); }

void TacticalMapBase::DecodePointers() {
    CellMap::DecodePointers();
    // A pending object that no longer lives is no longer pending.
    if (pending_target_ != 0) {
        pending_object_ = TargetToObject(pending_target_);
        // Clearing the target makes the conversion happen once; a further call leaves
        // pending_object_ alone.
        pending_target_ = 0;
    }
}

void TacticalMapBase::SetViewSize(int32_t width, int32_t height) {
    // A size of zero or less falls back to one cell, 256 units. The position is then set again,
    // since a larger view could reach past the map's edge.
    view_width_ = width > 0 ? width : 256;
    view_height_ = height > 0 ? height : 256;
    SetTacticalPosition(pending_coord_);
}

Coordinate TacticalMapBase::KeepViewInside(Coordinate coord) const {
    // The clamp works relative to the map area's corner, which is added back at the end: with
    // MapX() 10, the area starts at 2560.
    int32_t x = static_cast<int32_t>(CoordX(coord)) - MapX() * 256;
    int32_t y = static_cast<int32_t>(CoordY(coord)) - MapY() * 256;
    KeepRectInside(x, y, view_width_, view_height_, MapWidth() * 256, MapHeight() * 256);
    // An area smaller than the view keeps the view at the area's corner.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return MakeCoord(static_cast<uint32_t>(x + MapX() * 256), static_cast<uint32_t>(y + MapY() * 256));
}

void TacticalMapBase::SetTacticalPosition(Coordinate coord) {
    pending_coord_ = KeepViewInside(coord);
    // During scenario setup the view jumps at once; otherwise only pending_coord_ changes here and
    // tactical_coord_ keeps its value.
    if (ScenarioSetupDepth != 0) tactical_coord_ = pending_coord_;
    FlagTacticalRedraw();
    FlagToRedraw(false);
}

// Centres the view on the average cell of the local player's objects, where a building weighs as
// much as 16 infantry or units. One building in column 20 and four infantry in column 10 give (320
// + 40) / 20 = 18. A view 15 cells across then starts 7 columns further left, at 11. Without any
// objects the average counts as 0 and the limits below decide.
void TacticalMapBase::CenterOnOwnForces() {
    const HouseId player = LocalPlayerHouse();
    int64_t columns = 0;
    int64_t rows = 0;
    int64_t weight = 0;
    const auto count = [&](const GameObject& object, int32_t times) {
        if (object.IsOffMap() || object.Owner() != player || player == HouseId::kNone) return;
        const CellNumber cell = CoordToCell(object.coord);
        columns += int64_t{cell & 63} * times;
        rows += int64_t{cell >> 6} * times;
        weight += times;
    };
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) count(*InfantryPool.LiveObjectAt(i), 1);
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) count(*UnitPool.LiveObjectAt(i), 1);
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) count(*BuildingPool.LiveObjectAt(i), 16);
    const int32_t across = (view_width_ + 128) >> 8;
    const int32_t down = (view_height_ + 128) >> 8;
    int32_t column = (weight > 0 ? static_cast<int32_t>(columns / weight) : 0) - across / 2;
    int32_t row = (weight > 0 ? static_cast<int32_t>(rows / weight) : 0) - down / 2;
    // The far edges are applied before the near ones, so an area smaller than the view ends up at
    // its own left or top edge.
    if (column > MapX() + MapWidth() - across) column = MapX() + MapWidth() - across;
    if (row > MapY() + MapHeight() - down) row = MapY() + MapHeight() - down;
    if (column < MapX()) column = MapX();
    if (row < MapY()) row = MapY();
    SetTacticalPosition(
        MakeCoord(static_cast<uint32_t>(column * 256 + 0x80), static_cast<uint32_t>(row * 256 + 0x80)));
    // Read back from pending_coord_ because SetTacticalPosition may have moved the position that
    // was asked for.
    const CellNumber corner = CoordToCell(pending_coord_);
    for (int16_t& bookmark : bookmarks_) bookmark = corner;
}

void TacticalMapBase::ReadMapSection(const char* text, int32_t buffer_size) {
    (void)buffer_size;
    // Each value is pulled into the grid's neighbourhood (-64 to 128 cells) as it is read: no sum of
    // them made from here on can pass 32 bits. A rectangle that lies partly off the grid is kept as
    // written, for what draws or checks the map to see.
    auto near_grid = [text](const char* key, int32_t default_value) {
        return std::clamp(ProfileGetInt("MAP", key, default_value, text), -64, 128);
    };
    const int32_t height = near_grid("Height", 62);
    const int32_t width = near_grid("Width", 62);
    const int32_t y = near_grid("Y", 1);
    const int32_t x = near_grid("X", 1);
    SetMapBounds(x, y, width, height);

    char name[13];
    ProfileGetString("MAP", "Theater", "DESERT", name, sizeof name, text);
    Theater theater = TheaterFromName(name);
    // A name outside the table would index no row: the default theater serves instead.
    if (theater == Theater::None) theater = Theater::Desert;
    theater_ = theater;
    // The waypoints, view and bookmarks are set after this call, since Init puts the bookmarks
    // back to -1.
    InitAll(static_cast<int32_t>(theater));
    LoadTheaterShapes(theater);

    for (int32_t i = 0; i < kWaypointCount; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%d", i);
        int32_t cell = ProfileGetInt("Waypoints", key, -1, text);
        // A value that names no cell is no waypoint.
        if (!CellOnMap(cell)) cell = -1;
        Waypoints[i] = static_cast<int16_t>(cell);
        if (cell != -1) CellAt(static_cast<CellNumber>(cell)).flags |= kCellWaypoint;
    }
    // Without a view waypoint the view starts at the area's corner: the default X 1 and Y 1 give
    // cell 65. This fallback does not flag the cell as a waypoint.
    if (Waypoints[kViewWaypoint] == -1) Waypoints[kViewWaypoint] = static_cast<int16_t>(y * 64 + x);

    const CellNumber view = Waypoints[kViewWaypoint];
    // Splits the cell number into column and row: 65 is column 1 and row 1, so the coordinate is
    // 256, 256.
    SetTacticalPosition(
        MakeCoord(static_cast<uint32_t>((view % 64) * 256), static_cast<uint32_t>((view / 64) * 256)));
    for (int16_t& bookmark : bookmarks_) bookmark = view;

    // The key list of [CellTriggers]: names ended by NUL, the list by an empty name.
    std::vector<char> keys(std::strlen(text) + 2, 0);
    if (ProfileGetString("CellTriggers", nullptr, "", keys.data(), static_cast<int>(keys.size()), text) ==
        nullptr) {
        return;
    }
    for (const char* key = keys.data(); *key != 0; key += std::strlen(key) + 1) {
        char trigger_name[19];
        ProfileGetString("CellTriggers", key, "", trigger_name, sizeof trigger_name, text);
        const long cell = std::strtol(key, nullptr, 10);
        // strtol returns 0 for a key that is no number, so cell 0 is refused along with such keys.
        // The upper limit is the grid's 64 × 64 cells.
        if (cell <= 0 || cell >= 4096) continue;
        Cell& target = CellAt(static_cast<CellNumber>(cell));
        // The first line that names a known trigger for a cell wins; later lines for that cell are
        // skipped.
        if (target.flags & kCellHasTrigger) continue;
        Trigger* trigger = FindTriggerByName(trigger_name);
        if (static_cast<uint32_t>(cell) < CellTriggers.Size())
            CellTriggers[static_cast<uint32_t>(cell)] = trigger;
        // An unknown name leaves null in the table and the flag unset, so a later line can still
        // give the cell a trigger.
        if (trigger == nullptr) continue;
        target.flags |= kCellHasTrigger;
        // Counts this cell as one more holder of the trigger, in step with the flag set above.
        ++trigger->holders;
    }
}
