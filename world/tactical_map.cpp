#include "world/tactical_map.h"

#include <strings.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ini_profile.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/map_hooks.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

const TheaterRow TheaterTable[4] = {
    {"DESERT", "DESERT", "DES"},
    {"JUNGLE", "JUNGLE", "JUN"},
    {"TEMPERATE", "TEMPERAT", "TEM"},
    {"WINTER", "WINTER", "WIN"},
};

int16_t Waypoints[kWaypointCount] = {};
TheaterLoadHooks TheaterHooks;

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
    if (TheaterHooks.theater_building_shapes != nullptr) TheaterHooks.theater_building_shapes(theater);
    // Three more such classes, then the smudges.
    LoadSmudgeShapes(theater);
}

TacticalMap* GameTacticalMap() { return dynamic_cast<TacticalMap*>(GameMap); }

void TacticalMap::Init() {
    CellMap::Init();
    for (int16_t& bookmark : bookmarks_) bookmark = -1;
}

void TacticalMap::LoadTheater(int32_t theater) {
    CellMap::LoadTheater(theater);
    theater_ = static_cast<Theater>(theater);
}

bool TacticalMap::IsCellInView(CellNumber cell) {
    if (!CellOnMap(cell)) return false;
    const int32_t left = CoordX(tactical_coord_) >> 8;
    const int32_t top = CoordY(tactical_coord_) >> 8;
    const int32_t right = (CoordX(tactical_coord_) + view_width_ + 255) >> 8;
    const int32_t bottom = (CoordY(tactical_coord_) + view_height_ + 255) >> 8;
    const int32_t column = cell % 64;
    const int32_t row = cell / 64;
    return column >= left && column < right && row >= top && row < bottom;
}

void TacticalMap::SetViewSize(int32_t width, int32_t height) {
    view_width_ = width > 0 ? width : 256;
    view_height_ = height > 0 ? height : 256;
    SetTacticalPosition(pending_coord_);
}

void TacticalMap::SetTacticalPosition(Coordinate coord) {
    // The view stays inside the playable area: as far right and down as the area lets it.
    const int32_t left = MapX() * 256;
    const int32_t top = MapY() * 256;
    const int32_t right = (MapX() + MapWidth()) * 256 - view_width_;
    const int32_t bottom = (MapY() + MapHeight()) * 256 - view_height_;
    int32_t x = CoordX(coord);
    int32_t y = CoordY(coord);
    if (x > right) x = right;
    if (y > bottom) y = bottom;
    if (x < left) x = left;
    if (y < top) y = top;
    pending_coord_ = MakeCoord(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (ScenarioSetupDepth != 0) tactical_coord_ = pending_coord_;
    FlagTacticalRedraw();
}

void TacticalMap::ReadMapSection(const char* text, int32_t buffer_size) {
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
        Trigger* trigger = MapHooks.findTrigger != nullptr ? MapHooks.findTrigger(trigger_name) : nullptr;
        if (static_cast<uint32_t>(cell) < CellTriggers.Size())
            CellTriggers[static_cast<uint32_t>(cell)] = trigger;
        if (trigger == nullptr) continue;
        target.flags |= kCellHasTrigger;
        if (MapHooks.raiseTriggerHolders != nullptr) MapHooks.raiseTriggerHolders(trigger);
    }
}
