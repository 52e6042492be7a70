#include "interface/power_bar.h"

void PowerBar::OneTimeInit() { RadarMap::OneTimeInit(); }

void PowerBar::Init() { RadarMap::Init(); }

void PowerBar::AI(int32_t& key, int32_t x, int32_t y) { RadarMap::AI(key, x, y); }

void PowerBar::Draw(bool complete) { RadarMap::Draw(complete); }

void PowerBar::EncodePointers() { RadarMap::EncodePointers(); }

void PowerBar::DecodePointers() { RadarMap::DecodePointers(); }

void PowerBar::RefreshCells(CellNumber cell, const int16_t* offsets) {
    RadarMap::RefreshCells(cell, offsets);
}
