#pragma once

#include <cstdint>

#include "interface/power_bar.h"

// The sidebar level of the map display object: the production strips.
// Each operation passes the call on to the level below.
class Sidebar : public PowerBar {
  public:
    void OneTimeInit() override;
    void Init() override;
    void ResetButtons() override;
    void LoadTheater(int32_t theater) override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
};
