#include "world/tactical_map.h"

// The tactical map's fields in the map object's saved-game image (the theater has a byte of its own
// in the file and the bookmarks are kept with the globals).

void TacticalMap::WriteImage(RecordWriter& writer) const {
    CellMap::WriteImage(writer);
    writer.Put32(tactical_coord_);
    writer.Put32(pending_coord_);
    writer.Put32(static_cast<uint32_t>(view_width_));
    writer.Put32(static_cast<uint32_t>(view_height_));
}

bool TacticalMap::ReadImage(RecordReader& reader) {
    if (!CellMap::ReadImage(reader)) return false;
    const Coordinate position = reader.Get32();
    const Coordinate pending = reader.Get32();
    const int32_t width = static_cast<int32_t>(reader.Get32());
    const int32_t height = static_cast<int32_t>(reader.Get32());
    // The view lies on the map and is at most the map's size.
    constexpr int32_t kMapSide = 64 * 256;
    if (reader.Overflowed() || (position & 0xC000C000u) != 0 || (pending & 0xC000C000u) != 0 || width < 0 ||
        width > kMapSide || height < 0 || height > kMapSide) {
        return false;
    }
    tactical_coord_ = position;
    pending_coord_ = pending;
    view_width_ = width;
    view_height_ = height;
    return true;
}
