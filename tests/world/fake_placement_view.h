#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/placement_cursor.h"

// A view of 8 × 6 cells from column 10, row 10, with the mouse over a chosen cell; records the mode
// calls together with whether a placement was pending at the time.
class FakePlacementView : public PlacementView {
  public:
    void ViewCells(int32_t& column, int32_t& row, int32_t& width, int32_t& height) const override {
        column = 10;
        row = 10;
        width = 8;
        height = 6;
    }
    CellNumber CellUnderMouse() const override { return mouse; }
    void SetSellMode(int32_t mode) override { calls.push_back(Call("sell", mode)); }
    void SetRepairMode(int32_t mode) override { calls.push_back(Call("repair", mode)); }

    static std::string Call(const char* what, int32_t mode) {
        return std::string(what) + " " + std::to_string(mode) +
               (PendingPlacementType != nullptr ? " pending" : "");
    }

    CellNumber mouse = -1;
    mutable std::vector<std::string> calls;
};
