#pragma once

#include <cstdint>

#include "core/timer.h"
#include "interface/tab_bar.h"

// The help level of the map display object: a short text in a framed box beside the mouse (the
// name of what lies under it), shown once the mouse has rested for a second or at once when the
// caller asks, and gone as soon as the mouse moves away or the view scrolls. A sidebar item's help
// has a second line with its price.
class HelpOverlay : public TabBar {
  public:
    static constexpr uint8_t kHelpFixed = 0x01;  // anchored where the caller said, not at the mouse
    static constexpr int32_t kHelpDelay = 60;    // ticks the mouse must rest
    static constexpr int32_t kHelpColour = 14;
    // The cells under a box: at most this many offsets, with the leading marker and the end marker.
    static constexpr int32_t kHelpCellOffsets = 28;
    // The bytes this level adds to the display's image in a saved game.
    static constexpr uint32_t kImageBytes = 1 + 4 * 8;

    HelpOverlay();

    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    void EncodePointers() override;
    void DecodePointers() override;
    // Asks for a help text at a screen position (-1, -1 at the mouse); null hides the help. The text
    // already asked for changes nothing.
    void ShowHelp(const char* text, int32_t x, int32_t y, int32_t colour, bool at_once) override;
    // A real scroll hides the help; a question does not.
    bool ScrollMap(Facing facing, int32_t& distance, bool really) override;
    // A new view position hides the help.
    void SetTacticalPosition(Coordinate coord) override;
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    // The price line of the next box (the sidebar's strips set it).
    void SetCost(int32_t amount) override { cost_ = amount; }
    void HideHelp() { ShowHelp(nullptr, -1, -1, kHelpColour, false); }

    const char* HelpText() const { return text_; }
    bool IsHelpFixed() const { return (help_flags_ & kHelpFixed) != 0; }
    int32_t HelpBoxX() const { return box_x_; }
    int32_t HelpBoxY() const { return box_y_; }
    int32_t HelpAnchorX() const { return anchor_x_; }
    int32_t HelpAnchorY() const { return anchor_y_; }
    int32_t HelpTextWidth() const { return text_width_; }
    // The offsets of the cells under the box, ended by 0x7FFF (a leading 0x7FFE when the box reaches
    // the view's right edge).
    const int16_t* HelpCells() const { return cells_; }
    // True once the delay has passed: the box is drawn.
    bool IsHelpShown();

  protected:
    // Places the box for the text and notes the cells under it.
    void ComputeBox();
    // The cells under a box at (x, y) for the text: offsets from the view's top-left cell. A text too
    // wide for the list leaves it empty and asks for a full redraw when the box goes away.
    void TextBoxCells(int32_t y, int32_t x, const char* text);

  private:
    // The delay before the box shows.
    TickCountdown help_countdown_{kSystemClock, false};
    uint8_t help_flags_ = 0;
    int32_t cost_ = 0;
    int32_t anchor_x_ = 0;
    int32_t anchor_y_ = 0;
    int32_t box_x_ = 0;
    int32_t box_y_ = 0;
    int32_t text_width_ = 0;
    const char* text_ = nullptr;
    int32_t colour_ = kHelpColour;

    int16_t cells_[kHelpCellOffsets + 2] = {0x7FFF};
    bool cells_overflowed_ = false;
    bool box_placed_ = false;
};
