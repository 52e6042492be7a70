#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ini_profile.h"
#include "objects/building.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/tactical_map.h"
#include "world/trigger.h"

// What the tactical map takes from the scenario and the sides as a game begins: the map section with
// its waypoints and cell triggers, and the view over the local player's forces. It stands above the
// triggers and the sides; the rest of the tactical map (world/tactical_map.cpp) stands below them.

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
    if (Waypoints[kViewWaypoint] == -1) Waypoints[kViewWaypoint] = static_cast<int16_t>(y * 64 + x);

    const CellNumber view = Waypoints[kViewWaypoint];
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
        if (cell <= 0 || cell >= 4096) continue;
        Cell& target = CellAt(static_cast<CellNumber>(cell));
        if (target.flags & kCellHasTrigger) continue;
        Trigger* trigger = FindTriggerByName(trigger_name);
        if (static_cast<uint32_t>(cell) < CellTriggers.Size())
            CellTriggers[static_cast<uint32_t>(cell)] = trigger;
        if (trigger == nullptr) continue;
        target.flags |= kCellHasTrigger;
        ++trigger->holders;
    }
}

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
    if (column > MapX() + MapWidth() - across) column = MapX() + MapWidth() - across;
    if (row > MapY() + MapHeight() - down) row = MapY() + MapHeight() - down;
    if (column < MapX()) column = MapX();
    if (row < MapY()) row = MapY();
    SetTacticalPosition(
        MakeCoord(static_cast<uint32_t>(column * 256 + 0x80), static_cast<uint32_t>(row * 256 + 0x80)));
    const CellNumber corner = CoordToCell(pending_coord_);
    for (int16_t& bookmark : bookmarks_) bookmark = corner;
}
