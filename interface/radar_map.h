#pragma once

#include <cstdint>

#include "interface/tactical_map.h"

// The radar level of the map display object: the small map beside the battlefield.
// Each operation passes the call on to the level below.
class RadarMap : public TacticalMap {
  public:
    void OneTimeInit() override;
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool RevealCell(CellNumber cell, int8_t house) override;
    CellNumber ClickToCell(int32_t x, int32_t y) override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
    void SetTacticalPosition(Coordinate coord) override;
};
