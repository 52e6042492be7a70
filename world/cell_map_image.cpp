/*
 * Saves the cell map's fields as a plain run of 8, 16 and 32-bit values and restores them from it.
 * The image carries no tags, so both methods must go through the fields in the same order and
 * widths, and a field added to one needs the same place in the other. The reader fills locals
 * first, refuses values out of range, and only then assigns the members, so a refused image leaves
 * them as they were.
 */
#include "world/cell_map.h"

// The cell map's fields in the map object's saved-game image.

void CellMap::WriteImage(RecordWriter& writer) const {
    writer.Put8(redrawFlags_);
    writer.Put32(static_cast<uint32_t>(mapX_));
    writer.Put32(static_cast<uint32_t>(mapY_));
    writer.Put32(static_cast<uint32_t>(mapWidth_));
    writer.Put32(static_cast<uint32_t>(mapHeight_));
    writer.Put32(static_cast<uint32_t>(reservedCounter_));
    writer.Put32(static_cast<uint32_t>(cellsAcross_));
    writer.Put32(static_cast<uint32_t>(cellsDown_));
    writer.Put32(static_cast<uint32_t>(cellCount_));
    // The full array goes out whatever growthCount_ says, so the image keeps one length for empty
    // and full lists.
    for (const int16_t cell : growth_) writer.Put16(static_cast<uint16_t>(cell));
    writer.Put32(static_cast<uint32_t>(growthCount_));
    for (const int16_t cell : spread_) writer.Put16(static_cast<uint16_t>(cell));
    writer.Put32(static_cast<uint32_t>(spreadCount_));
    writer.Put16(static_cast<uint16_t>(scanPosition_));
    writer.Put8(scanFlags_);
}

bool CellMap::ReadImage(RecordReader& reader) {
    const uint8_t redraw = reader.Get8();
    int32_t fields[8];
    for (int32_t& field : fields) field = static_cast<int32_t>(reader.Get32());
    int16_t growth[kCandidateCapacity];
    for (int16_t& cell : growth) cell = static_cast<int16_t>(reader.Get16());
    const int32_t growth_count = static_cast<int32_t>(reader.Get32());
    int16_t spread[kCandidateCapacity];
    for (int16_t& cell : spread) cell = static_cast<int16_t>(reader.Get16());
    const int32_t spread_count = static_cast<int32_t>(reader.Get32());
    const int16_t scan = static_cast<int16_t>(reader.Get16());
    const uint8_t scan_flags = reader.Get8();
    if (reader.Overflowed()) return false;
    // The map is always 64 × 64; the playable area lies inside it.
    const auto [x, y, width, height, reserved, across, down, count] = fields;
    if (across != 64 || down != 64 || count != kMapCellCount) return false;
    // Checked as differences: the sum of two large fields would pass 32 bits and wrap into the map.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x > 64 || y > 64 || width > 64 - x || height > 64 - y)
        return false;
    // A count may equal the capacity, but the scan position must lie below the cell count:
    // GrowMinerals puts a finished pass back to 0.
    if (growth_count < 0 || growth_count > kCandidateCapacity || spread_count < 0 ||
        spread_count > kCandidateCapacity || scan < 0 || scan >= kMapCellCount) {
        return false;
    }
    // Slots past the counts are checked too, as the image holds them all.
    for (int32_t i = 0; i < kCandidateCapacity; ++i) {
        if (!CellOnMap(growth[i]) || !CellOnMap(spread[i])) return false;
    }
    // The three size fields are not assigned, having just been compared with their fixed values.
    redrawFlags_ = redraw;
    mapX_ = x;
    mapY_ = y;
    mapWidth_ = width;
    mapHeight_ = height;
    reservedCounter_ = reserved;
    for (int32_t i = 0; i < kCandidateCapacity; ++i) {
        growth_[i] = growth[i];
        spread_[i] = spread[i];
    }
    growthCount_ = growth_count;
    spreadCount_ = spread_count;
    scanPosition_ = scan;
    scanFlags_ = scan_flags;
    return true;
}
