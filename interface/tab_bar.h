#pragma once

#include <cstdint>

#include "interface/sidebar.h"

// The tab-bar level of the map display object: the tabs above the screen and the credits display.
// Each operation passes the call on to the level below.
class TabBar : public Sidebar {
  public:
    void OneTimeInit() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
};
