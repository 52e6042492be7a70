#pragma once

#include <cstdint>

#include "interface/tactical_map.h"
#include "interface/widget.h"

class RadarMap;

// The radar's widget over its box beside the battlefield: clicks move the view, zoom, or give the
// selected objects their orders at the clicked cell. The sidebar links it into the screen's list.
class RadarButton : public Widget {
  public:
    explicit RadarButton(RadarMap& radar) : radar_(radar) {}
    bool Clicked(uint16_t& key, uint32_t flags, int32_t x, int32_t y) override;
    bool Action(uint32_t flags, uint16_t& key) override;
    void Place(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t mask);

  private:
    RadarMap& radar_;
    int32_t click_x_ = 0;
    int32_t click_y_ = 0;
};

// One row of the radar's list of the players of a multiplayer game: the name as shown (cut to nine
// letters and a full stop), the score (kills of units and buildings), and the text's colour and style.
struct RadarPlayerRow {
    char name[16];
    int32_t score;
    int32_t colour;
    uint32_t style;
};
// The rows of the sides Multi1 on that exist, in order; a player without a name has no row.
int32_t RadarPlayerRows(RadarPlayerRow* rows, int32_t capacity);

// The radar level of the map display object: the small map in the 72 × 69 box at (244, 8), each
// cell 3 × 3 pixels around the view when zoomed in, one pixel over the whole playable area when
// zoomed out, with a box where the tactical view is. Cells that change are queued and repainted at
// most 200 a draw; the radar opens and closes with an animation of its frame shape.
class RadarMap : public TacticalMap {
  public:
    // RadarFlags.
    static constexpr uint32_t kRadarRedraw = 1u << 0;
    static constexpr uint32_t kRadarOpenedOnce = 1u << 1;
    static constexpr uint32_t kRadarPresent = 1u << 2;
    static constexpr uint32_t kRadarOpening = 1u << 3;
    static constexpr uint32_t kRadarClosing = 1u << 4;
    static constexpr uint32_t kRadarZoomed = 1u << 14;
    static constexpr uint32_t kRadarPlayerNames = 1u << 19;
    // The box and the most cells repainted in one draw.
    static constexpr int32_t kRadarX = 244;
    static constexpr int32_t kRadarY = 8;
    static constexpr int32_t kRadarWidth = 72;
    static constexpr int32_t kRadarHeight = 69;
    static constexpr int32_t kPendingCapacity = 200;
    // Frames of the frame shape: the opened radar behind the map, and closed after the first opening.
    static constexpr int32_t kFrameOpen = 22;
    static constexpr int32_t kFrameClosed = 41;
    // The bytes this level adds to the display's image in a saved game.
    static constexpr uint32_t kImageBytes = 4 * 10 + 2 + 2 * kPendingCapacity;

    RadarMap();

    void OneTimeInit() override;
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool RevealCell(CellNumber cell, HouseId house) override;
    // Inside the radar's map picture the cell under the pixel; -1 elsewhere in the radar's box.
    CellNumber ClickToCell(int32_t x, int32_t y) override;
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
    void SetTacticalPosition(Coordinate coord) override;
    // Queues a cell whose radar picture changed.
    void PlotRadarCell(CellNumber cell) override { PlotCell(cell); }
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    // -1 toggle, 0 close and 1 open with the animation (at once while the sidebar is hidden), 2 off and
    // 3 on at once, 4 back to never opened. Returns whether the radar was present before.
    bool Activate(int32_t mode);
    void PlotCell(CellNumber cell);
    void SetPlayerNamesMode(bool on);
    void ToggleZoom(CellNumber cell);
    bool SetRadarCenter(CellNumber cell);
    // 0 outside the radar's box (or with no radar), -1 in the box off the map picture, 1 on the map:
    // with `convert`, x and y become the column and row of the cell there.
    int32_t PixelToCell(int32_t& x, int32_t& y, bool convert) const;
    bool InRadarWindow(CellNumber cell) const;
    void DrawCell(CellNumber cell);
    void DrawViewBox(bool force);

    // The sidebar level answers whether the sidebar is shown; the radar exists only beside it.
    virtual bool IsSidebarShown() const { return false; }

    Widget& RadarButtonWidget() { return button_; }
    // The radar's widget as an entry of the screen's list (the sidebar links it while it is shown).
    ScreenButton& RadarButtonEntry() { return button_entry_; }
    uint32_t RadarFlags() const { return radar_flags_; }
    bool IsRadarPresent() const { return (radar_flags_ & kRadarPresent) != 0; }
    bool IsRadarZoomed() const { return (radar_flags_ & kRadarZoomed) != 0; }
    bool IsPlayerNamesMode() const { return (radar_flags_ & kRadarPlayerNames) != 0; }
    int32_t RadarAnimationFrame() const { return static_cast<int32_t>((radar_flags_ >> 8) & 63); }
    int32_t ViewBoxStep() const { return static_cast<int32_t>((radar_flags_ >> 5) & 7); }
    int32_t RadarCellPixels() const { return static_cast<int32_t>((radar_flags_ >> 15) & 15); }
    int32_t RadarWindowColumn() const { return window_column_; }
    int32_t RadarWindowRow() const { return window_row_; }
    int32_t RadarWindowWidth() const { return window_width_; }
    int32_t RadarWindowHeight() const { return window_height_; }
    int32_t RadarXOffset() const { return x_offset_; }
    int32_t RadarYOffset() const { return y_offset_; }
    int32_t PendingCount() const { return pending_count_; }
    // How many cells the last draw of the radar painted.
    int32_t RadarCellsDrawn() const { return cells_drawn_; }

  protected:
    friend class RadarButton;
    // A click on the radar's box (RadarButton::Action).
    bool RadarClick(uint32_t flags, int32_t x, int32_t y);
    // Every cell of the map drawn anew with the box; the queued cells drawn.
    void FullRepaint();
    void IncrementalRepaint();

  private:
    void SetBoxStep(int32_t step);
    void SetAnimationFrame(int32_t frame);
    void SetFlag(uint32_t flag, bool on) { radar_flags_ = on ? radar_flags_ | flag : radar_flags_ & ~flag; }
    void LookUpFrameShape();
    void DrawFrame(int32_t frame);
    void DrawAnimationFrame();
    void DrawPlayerNames();
    void DrawCellOverlay(const Cell& cell, PixelView& page, int32_t x, int32_t y, int32_t p);
    void DrawCellTerrain(const Cell& cell, CellNumber number, PixelView& page, int32_t x, int32_t y,
                         int32_t p);
    void DrawCellUnits(const Cell& cell, PixelView& page, int32_t x, int32_t y, int32_t p);
    void WalkBoxCells(CellNumber corner, int32_t step, bool mark);
    void CopyToScreen(PixelView* previous, int32_t x, int32_t y, int32_t w, int32_t h);

    uint32_t radar_flags_ = 0;
    int32_t window_column_ = 0;
    int32_t window_row_ = 0;
    int16_t window_cell_ = -1;
    int32_t x_offset_ = 0;
    int32_t y_offset_ = 0;
    int32_t window_pixel_width_ = 0;
    int32_t window_width_ = 0;
    int32_t window_pixel_height_ = 0;
    int32_t window_height_ = 0;
    int32_t pending_count_ = 0;
    int16_t pending_[kPendingCapacity] = {};

    RadarButton button_{*this};
    ScreenButton button_entry_{button_};
    const uint8_t* frame_shape_ = nullptr;
    HouseId frame_house_ = HouseId::kNone;  // the side whose frame is loaded, none yet
    bool full_repaint_ = false;
    int32_t last_box_cell_ = -1;
    int32_t last_box_step_ = -1;
    int32_t cells_drawn_ = 0;
};
