#include "interface/radar_map.h"

void RadarMap::OneTimeInit() { TacticalMap::OneTimeInit(); }

void RadarMap::Init() { TacticalMap::Init(); }

void RadarMap::AI(int32_t& key, int32_t x, int32_t y) { TacticalMap::AI(key, x, y); }

void RadarMap::Draw(bool complete) { TacticalMap::Draw(complete); }

void RadarMap::EncodePointers() { TacticalMap::EncodePointers(); }

void RadarMap::DecodePointers() { TacticalMap::DecodePointers(); }

void RadarMap::SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    TacticalMap::SetMapBounds(x, y, width, height);
}

bool RadarMap::RevealCell(CellNumber cell, int8_t house) { return TacticalMap::RevealCell(cell, house); }

CellNumber RadarMap::ClickToCell(int32_t x, int32_t y) { return TacticalMap::ClickToCell(x, y); }

void RadarMap::RefreshCells(CellNumber cell, const int16_t* offsets) {
    TacticalMap::RefreshCells(cell, offsets);
}

void RadarMap::SetTacticalPosition(Coordinate coord) { TacticalMap::SetTacticalPosition(coord); }
