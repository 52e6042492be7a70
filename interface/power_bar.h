#pragma once

#include <cstdint>

#include "interface/radar_map.h"

// The power-bar level of the map display object: the gauge of the player's power output and drain.
// Each operation passes the call on to the level below.
class PowerBar : public RadarMap {
  public:
    void OneTimeInit() override;
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
};
