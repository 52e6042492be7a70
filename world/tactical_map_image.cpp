#include "objects/game_object.h"
#include "world/tactical_map.h"

// The tactical map's fields in the map object's saved-game image, in the level's order and widths.
// Pointers are written as a Target (the pending object) or as zero (the footprint and the pending
// type, which the placement builds again from the pending object).

namespace {

constexpr int32_t kMapSide = 64 * 256;  // the map's width and height in 1/256 cell
// Band corners are pixels relative to the view; they stay within the screen's reach either way.
constexpr int32_t kBandReach = 640;

bool OnMapCoord(Coordinate coord) { return (coord & 0xC000C000u) == 0; }
bool InBandReach(int32_t value) { return value >= -kBandReach && value <= kBandReach; }

}  // namespace

void TacticalMapBase::WriteImage(RecordWriter& writer) const {
    CellMap::WriteImage(writer);
    writer.Put8(theater_ == Theater::None ? 0xFFu : static_cast<uint8_t>(theater_));
    writer.Put32(tactical_coord_);
    writer.Put32(static_cast<uint32_t>(view_width_));
    writer.Put32(static_cast<uint32_t>(view_height_));
    writer.Put16(static_cast<uint16_t>(placement_cell_));
    writer.Put16(static_cast<uint16_t>(placement_offset_));
    writer.Put32(0);  // the footprint
    writer.Put32(static_cast<uint32_t>(placement_allowed_));
    writer.Put32(pending_object_ != nullptr ? pending_object_->AsTarget() : 0);
    writer.Put32(0);  // the pending type
    writer.Put8(pending_house_.Byte());
    writer.Put32(static_cast<uint32_t>(view_x_));
    writer.Put32(static_cast<uint32_t>(view_y_));
    writer.Put32(pending_coord_);
    writer.Put8(flags_);
    writer.Put32(static_cast<uint32_t>(band_start_x_));
    writer.Put32(static_cast<uint32_t>(band_start_y_));
    writer.Put32(static_cast<uint32_t>(band_end_x_));
    writer.Put32(static_cast<uint32_t>(band_end_y_));
}

bool TacticalMapBase::ReadImage(RecordReader& reader) {
    if (!CellMap::ReadImage(reader)) return false;
    const uint8_t theater = reader.Get8();
    const Coordinate position = reader.Get32();
    const int32_t width = static_cast<int32_t>(reader.Get32());
    const int32_t height = static_cast<int32_t>(reader.Get32());
    const int16_t placement_cell = static_cast<int16_t>(reader.Get16());
    const int16_t placement_offset = static_cast<int16_t>(reader.Get16());
    reader.Get32();  // the footprint, rebuilt by the placement
    const int32_t placement_allowed = static_cast<int32_t>(reader.Get32());
    const uint32_t pending = reader.Get32();
    reader.Get32();  // the pending type, rebuilt by the placement
    const uint8_t pending_house = reader.Get8();
    const int32_t view_x = static_cast<int32_t>(reader.Get32());
    const int32_t view_y = static_cast<int32_t>(reader.Get32());
    const Coordinate requested = reader.Get32();
    const uint8_t flags = reader.Get8();
    int32_t band[4];
    for (int32_t& value : band) value = static_cast<int32_t>(reader.Get32());
    if (reader.Overflowed()) return false;
    // The view lies on the map and on the screen and is at most their size; the pending object's
    // Target fits its 16 bits.
    if ((theater > 3 && theater != 0xFF) || !OnMapCoord(position) || !OnMapCoord(requested) || width < 0 ||
        width > kMapSide || height < 0 || height > kMapSide || view_x < 0 || view_x >= 320 || view_y < 0 ||
        view_y >= 200 || placement_cell < -1 || placement_cell >= kMapCellCount || pending > 0xFFFFu) {
        return false;
    }
    for (const int32_t value : band) {
        if (!InBandReach(value)) return false;
    }
    theater_ = theater == 0xFF ? Theater::None : static_cast<Theater>(theater);
    tactical_coord_ = position;
    view_width_ = width;
    view_height_ = height;
    placement_cell_ = placement_cell;
    placement_offset_ = placement_offset;
    placement_footprint_ = nullptr;
    placement_allowed_ = placement_allowed;
    pending_object_ = nullptr;
    pending_type_ = nullptr;
    pending_target_ = static_cast<Target>(pending);
    pending_house_ = HouseIdByte::FromByte(pending_house);
    view_x_ = view_x;
    view_y_ = view_y;
    pending_coord_ = requested;
    flags_ = flags;
    band_start_x_ = band[0];
    band_start_y_ = band[1];
    band_end_x_ = band[2];
    band_end_y_ = band[3];
    return true;
}
