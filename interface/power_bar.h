#pragma once

#include <cstdint>

#include "interface/radar_map.h"
#include "interface/widget.h"

// The power-bar level of the map display object: the narrow gauge left of the sidebar strips that
// shows the player's power output as a coloured column and the drain as a marker, both on the same
// non-linear scale. The column and the marker move toward a new value one pixel a pass and then
// wobble a little; the gauge draws and moves only while the sidebar is shown.

class PowerBar;

// The widget over the gauge: with the mouse on it, the help tells the power state.
class PowerBarButton : public Widget {
  public:
    explicit PowerBarButton(PowerBar& bar);
    bool Action(uint32_t flags, uint16_t& key) override;

  private:
    PowerBar& bar_;
};

class PowerBar : public RadarMap {
  public:
    // The gauge's screen rectangle and its scale.
    static constexpr int32_t kGaugeLeft = 240;
    static constexpr int32_t kGaugeTop = 90;
    static constexpr int32_t kGaugeRight = 247;
    static constexpr int32_t kGaugeBottom = 199;
    static constexpr int32_t kScaleHeight = 108;
    static constexpr int32_t kWobbleStart = 12;
    // The marker that asks every level of the sidebar's side to redraw in a RefreshCells list.
    static constexpr int16_t kRefreshMarker = 0x7FFE;
    // The level's part of the display image, in bytes.
    static constexpr uint32_t kImageSize = 37;

    PowerBar();

    void OneTimeInit() override;
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    // Each further 100 units of power cover a sixth of the height still free; 0 to 108 pixels.
    static int32_t PowerToHeight(int32_t power);

    // Takes the marker's shape from the archives (again after they were opened anew).
    void LoadPowerShapes();
    // Asks for the gauge to be drawn again at the next render.
    void FlagPowerRedraw();
    PowerBarButton& Button() { return button_; }
    ScreenButton& ButtonEntry() { return button_entry_; }

    // What the gauge shows, for the tests.
    int32_t ShownOutputHeight() const { return shown_output_; }
    int32_t ShownDrainHeight() const { return shown_drain_; }
    int32_t OutputWobble() const { return output_wobble_; }
    int32_t DrainWobble() const { return drain_wobble_; }

  private:
    // One of the two readings follows a new power value: its target height, and the direction in
    // which the shown height must move.
    void Track(int32_t power, int32_t& last_seen, int32_t& target, int32_t& shown, int32_t& wobble,
               int16_t& step);
    // One pass of a reading: a wobble at the target, else a pixel toward it. True when it moved.
    bool Animate(int32_t target, int32_t& shown, int32_t& wobble, int16_t step);
    static int32_t DrawnHeight(int32_t shown, int32_t target, int32_t wobble, int16_t step);
    void ResetReadings();

    uint8_t power_flags_ = 0;  // bit 0: redraw
    int32_t last_drain_ = -1;
    int32_t last_output_ = -1;
    int32_t target_drain_ = 0;
    int32_t target_output_ = 0;
    int32_t shown_drain_ = 0;
    int32_t shown_output_ = 0;
    int32_t drain_wobble_ = 0;
    int32_t output_wobble_ = 0;
    int16_t output_step_ = 0;
    int16_t drain_step_ = 0;

    const uint8_t* marker_shape_ = nullptr;
    PowerBarButton button_;
    ScreenButton button_entry_{button_};
};
