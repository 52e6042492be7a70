#pragma once

#include <cstdint>

#include "interface/help_overlay.h"

// The scrolling level of the map display object: scrolling by the mouse at a screen edge.
// Each operation passes the call on to the level below.
class ScrollLayer : public HelpOverlay {
  public:
    void ResetButtons() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void EncodePointers() override;
    void DecodePointers() override;
};
