#include "interface/cursor_layer.h"

#include "core/mix_archive.h"
#include "interface/shape_drawing.h"
#include "interface/theater_colours.h"
#include "objects/combat_hooks.h"
#include "objects/object_hooks.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/map_hooks.h"

void CursorLayer::OneTimeInit() { ScrollLayer::OneTimeInit(); }

void CursorLayer::Init() { ScrollLayer::Init(); }

void CursorLayer::AI(int32_t& key, int32_t x, int32_t y) { ScrollLayer::AI(key, x, y); }

void CursorLayer::SetDefaultCursor(int32_t shape, bool small) {
    default_shape_ = shape;
    SetCursorShape(shape, small);
}

void CursorLayer::SetCursorShape(int32_t shape, bool small) {
    cursor_shape_ = shape;
    small_ = small;
}

void CursorLayer::RevertCursorShape() { SetCursorShape(default_shape_, small_); }

void CursorLayer::SetSmallCursor(bool small) { small_ = small; }

void CursorLayer::EncodePointers() { ScrollLayer::EncodePointers(); }

void CursorLayer::DecodePointers() { ScrollLayer::DecodePointers(); }

void CursorLayer::DefaultCursor() { RevertCursorShape(); }

bool CursorLayer::Load(RecordReader& image) { return ReadImage(image); }

bool CursorLayer::Save(RecordWriter& image) {
    WriteImage(image);
    return !image.Overflowed();
}

CursorLayer& MapDisplay() {
    static CursorLayer display;
    return display;
}

namespace {

const uint8_t* HouseRemap(int32_t id, bool special) {
    const House* house = id >= 0 && id < kHouseTypeCount ? HouseAt(id) : nullptr;
    return house != nullptr ? HouseColorRemap(*house, true, special) : nullptr;
}

}  // namespace

void InstallMapDisplay() {
    InstallShapeDrawing();
    MapHooks.fadeTable = CurrentTheaterTable;
    MapHooks.houseRemap = [](int8_t house) { return HouseRemap(house, false); };
    MapHooks.flagShape = [] { return RetrieveMixData("FLAGFLY.SHP"); };
    CombatHooks.fade_table = CurrentTheaterTable;
    CombatHooks.house_remap = HouseRemap;
    ObjectHooks.coord_to_pixel = [](Coordinate coord, int32_t& x, int32_t& y) {
        const TacticalMap* map = dynamic_cast<const TacticalMap*>(GameMap);
        return map != nullptr && map->CoordToPixel(coord, x, y);
    };
}
