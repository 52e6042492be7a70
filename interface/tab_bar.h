#pragma once

#include <cstdint>

#include "interface/sidebar.h"

// The tab-bar level of the map display object: the strip across the top of the battle screen with
// the options tab at the left, the sidebar tab at the right and between them the player's money,
// which rolls toward a new value with ticking sounds instead of jumping.

// The money counter of the tab bar.
struct CreditsDisplay {
    static constexpr uint8_t kRedraw = 0x01;
    static constexpr uint8_t kCountedUp = 0x02;
    static constexpr uint8_t kTick = 0x04;
    static constexpr int32_t kLargestStep = 143;

    // Follows the player's money; instant takes it at once.
    void AI(bool instant);
    void Draw(bool forced);

    int32_t current = 0;
    int32_t shown = 0;
    uint8_t flags = 0;
    int32_t delay = 0;
};

class TabBar : public Sidebar {
  public:
    static constexpr uint8_t kRedraw = 0x01;
    // The level's part of the display image, in bytes.
    static constexpr uint32_t kImageSize = 4 + 4 + 1 + 4 + 1;

    TabBar();

    void OneTimeInit() override;
    // The tab's shape is looked up again with each theater, in case the archives were opened anew.
    void LoadTheater(int32_t theater) override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    // Tab 0 asks for the options menu, tab 1 shows or hides the sidebar.
    void ClickTab(int32_t tab);
    void FlagTabRedraw();

    const CreditsDisplay& Credits() const { return credits_; }
    CreditsDisplay& Credits() { return credits_; }

  private:
    CreditsDisplay credits_;
    uint8_t tab_flags_ = kRedraw;
    const uint8_t* tab_shape_ = nullptr;
};
