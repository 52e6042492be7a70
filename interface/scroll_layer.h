#pragma once

#include <cstdint>

#include "interface/help_overlay.h"

// Scroll distances by speed step, in 1/256 cell: a higher scroll rate gives a shorter step.
constexpr int32_t kScrollDistances[9] = {448, 384, 320, 256, 192, 128, 64, 32, 16};

// The scrolling level of the map display object: with the mouse on the screen's border the view
// scrolls toward it, the cursor showing the arrow of the direction, or the cannot-scroll arrow at the
// map's edge.
class ScrollLayer : public HelpOverlay {
  public:
    static constexpr uint8_t kScrollingActive = 0x01;

    // The bytes this level adds to the display's image in a saved game.
    static constexpr uint32_t kImageBytes = 1;

    ScrollLayer();

    // The next scroll may happen at once.
    void ResetButtons() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    // The speed step of a scroll rate, one step shorter while the right button is held (then at most
    // 192 units); a rate outside the table is held to it.
    static int32_t ScrollStep(int32_t rate, bool right_button);
    // The point toward which a border position scrolls: pushed away from the centre near the corners.
    static void BendEdgePoint(int32_t x, int32_t y, int32_t& xs, int32_t& ys);

  private:
    // Spaces the scroll steps.
    TickCountdown scroll_countdown_{kSystemClock, false};
    uint8_t scroll_flags_ = kScrollingActive;
};
