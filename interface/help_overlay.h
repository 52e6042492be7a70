#pragma once

#include <cstdint>

#include "interface/tab_bar.h"

// The help level of the map display object: the delayed help text at the mouse.
// Each operation passes the call on to the level below.
class HelpOverlay : public TabBar {
  public:
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void ShowHelp(const char* text, int32_t x, int32_t y, int32_t colour, bool at_once) override;
    bool ScrollMap(Facing facing, int32_t& distance, bool really) override;
    void SetTacticalPosition(Coordinate coord) override;
};
