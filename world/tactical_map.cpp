#include "world/tactical_map.h"

#include <strings.h>

#include "core/draw_primitives.h"
#include "objects/building_type.h"
#include "world/cell.h"
#include "world/game_state.h"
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
        pending_target_ = 0;
    }
}

void TacticalMapBase::SetViewSize(int32_t width, int32_t height) {
    view_width_ = width > 0 ? width : 256;
    view_height_ = height > 0 ? height : 256;
    SetTacticalPosition(pending_coord_);
}

Coordinate TacticalMapBase::KeepViewInside(Coordinate coord) const {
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
    if (ScenarioSetupDepth != 0) tactical_coord_ = pending_coord_;
    FlagTacticalRedraw();
    FlagToRedraw(false);
}

