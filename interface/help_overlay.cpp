/*
 * Puts a short help text, and optionally a price, in a box over the map display. ShowHelp only
 * records the request and starts a countdown; AI watches the mouse against the anchor, and the box
 * is placed by AI or, failing that, by Draw. Placing it also lists the map cells it covers, and
 * the next change of text uses that list to repaint them. The text pointer is kept without a copy,
 * so the string has to outlive the help.
 */
#include "interface/help_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "core/timer.h"
#include "interface/text_print.h"

namespace {

constexpr uint32_t kHelpStyle = kPrint6Point | kPrintEdgeFull;
constexpr uint8_t kHelpBackground = 12;
constexpr int16_t kRepaintSidebar = 0x7FFE;

// Comparing the characters as well lets a caller repeat the same words from another buffer without
// restarting the delay. Null matches only null.
bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a == b || std::strcmp(a, b) == 0;
}

}  // namespace

HelpOverlay::HelpOverlay() {
    colour_ = kHelpColour;
    help_countdown_.Set(0, true);
}

void HelpOverlay::Init() { TabBar::Init(); }

bool HelpOverlay::IsHelpShown() { return text_ != nullptr && help_countdown_.TimeLeft() == 0; }

void HelpOverlay::ShowHelp(const char* text, int32_t x, int32_t y, int32_t colour, bool at_once) {
    // Hiding help that is already hidden also ends here, since both texts are null, so HideHelp
    // can be called freely.
    if (SameText(text, text_)) return;
    if (text_ != nullptr) {
        // The cells under the old box are repainted (a box at the right edge repaints the sidebar
        // too); a box too wide for its list repaints everything.
        if (cells_overflowed_) {
            FlagTacticalRedraw();
            FlagToRedraw(true);
        } else if (box_placed_) {
            RefreshCells(ViewTopLeftCell(), cells_);
        }
    }
    // Each coordinate falls back to the mouse by itself, but the help follows the mouse only when
    // both are -1: (-1, 50) takes the mouse's x and still counts as fixed.
    anchor_x_ = x == -1 ? MouseX() : x;
    anchor_y_ = y == -1 ? MouseY() : y;
    help_flags_ =
        static_cast<uint8_t>((x == -1 && y == -1) ? help_flags_ & ~kHelpFixed : help_flags_ | kHelpFixed);
    help_countdown_.Set(at_once ? 1 : kHelpDelay, true);
    colour_ = colour;
    text_ = text;
    // Each new text clears the price, so SetCost has to come after ShowHelp; in the other order
    // the price is lost.
    cost_ = 0;
    box_placed_ = false;
    cells_overflowed_ = false;
    cells_[0] = kCellListEnd;
}

void HelpOverlay::AI(int32_t& key, int32_t x, int32_t y) {
    // The comparison is exact, so a move of one pixel counts. During the delay it restarts the
    // full count: after 40 ticks of rest a move costs another 60. After the delay it hides the
    // help. Fixed help ignores both.
    const bool moved = x != anchor_x_ || y != anchor_y_;
    if (help_countdown_.TimeLeft() == 0) {
        if (!IsHelpFixed() && moved) {
            HideHelp();
        } else if (text_ != nullptr && !box_placed_) {
            // The delay has just passed: the box is placed and the screen asked to show it.
            ComputeBox();
            FlagToRedraw(false);
        }
    } else if (text_ != nullptr) {
        if (!IsHelpFixed() && moved) {
            anchor_x_ = x;
            anchor_y_ = y;
            help_countdown_.Set(kHelpDelay, true);
        } else {
            ComputeBox();
        }
    }
    TabBar::AI(key, x, y);
}

void HelpOverlay::ComputeBox() {
    if (text_ == nullptr) return;
    PrintText(nullptr, 0, 0, 0, 0, kHelpStyle);  // chooses the font
    text_width_ = FontTextWidth(text_);
    // Fixed help ends at its anchor instead of starting there: anchor 300 with a text 60 wide
    // gives x 240. It is not fitted into the view.
    if (IsHelpFixed()) {
        box_x_ = anchor_x_ - text_width_;
        box_y_ = anchor_y_;
    } else {
        box_x_ = anchor_x_ + 10;
        box_y_ = anchor_y_;
        const int32_t right = view_x_ + PixelsFromLeptons(view_width_) - 3;
        const int32_t bottom = view_y_ + PixelsFromLeptons(view_height_) - 1;
        // Moves the box left by exactly its overhang: x 290 with width 40 and a limit of 317
        // sticks out by 13 and becomes 277.
        if (box_x_ + text_width_ > right) box_x_ -= box_x_ + text_width_ - right;
        if (box_y_ + 10 > bottom) box_y_ -= box_y_ + 10 - bottom;
        // The left and top limits come last and therefore win: a text wider than the view keeps
        // its beginning visible and runs over on the right.
        box_x_ = std::max(box_x_, view_x_ + 1);
        box_y_ = std::max(box_y_, view_y_ + 1);
    }
    TextBoxCells(box_y_, box_x_ - 1, text_);
    box_placed_ = true;
}

void HelpOverlay::TextBoxCells(int32_t y, int32_t x, const char* text) {
    int32_t n = 0;
    cells_overflowed_ = false;
    int32_t w = FontTextWidth(text) + 24;
    const int32_t edge = view_x_ + PixelsFromLeptons(view_width_);
    // A box reaching the view's edge is cut there and marked for the sidebar: x 300 with w 64 and
    // an edge at 320 leaves w at 20.
    if (x + w >= edge) {
        w = edge - x;
        cells_[n++] = kRepaintSidebar;
    }
    const auto finish = [&] { cells_[n] = kCellListEnd; };
    // A box wholly right of the view (a right strip's help, over the left strip) lies on the sidebar
    // alone: the marker alone has it repainted.
    if (edge < x) return finish();
    // Starts one pixel higher to take in the frame's top line; where that point has no cell, y
    // itself is tried.
    CellNumber first = ClickToCell(x, y - 1);
    if (first == -1) first = ClickToCell(x, y);
    const CellNumber last = ClickToCell(x + w - 1, std::min(std::max(y + 24, view_y_), 199));
    if (first == -1 || last == -1) {
        n = 0;
        return finish();
    }
    // The count starts behind a possible sidebar marker, so 28 offsets, the marker and the end
    // marker just fill the 30 slots.
    const int32_t start = n;
    const int32_t corner = ViewTopLeftCell();
    // A cell number is row * 64 + column. Cell 650 is row 10, column 10; with the view's corner at
    // cell 520 (row 8, column 8) its offset is 130.
    for (int32_t row = first >> 6; row <= (last >> 6); ++row) {
        for (int32_t column = first & 63; column <= (last & 63); ++column) {
            if (n - start >= kHelpCellOffsets) {
                // More cells than the list holds: it stays empty and the whole screen is repainted.
                cells_overflowed_ = true;
                cells_[0] = kCellListEnd;
                return;
            }
            cells_[n++] = static_cast<int16_t>(row * 64 + column - corner);
        }
    }
    finish();
}

void HelpOverlay::Draw(bool complete) {
    // The levels below draw first, so that the box ends up on top of them.
    TabBar::Draw(complete);
    if (text_ == nullptr || (!complete && help_countdown_.TimeLeft() != 0)) return;
    if (!box_placed_) ComputeBox();
    PixelView* const page = CurrentDrawSurface;
    if (page == nullptr) return;
    PrintText(text_, box_x_, box_y_, colour_, kHelpBackground, kHelpStyle);
    ViewDrawBox(*page, box_x_ - 1, box_y_ - 1, box_x_ + text_width_ + 1, box_y_ + 7, colour_);
    if (cost_ == 0) return;
    char price[16];
    std::snprintf(price, sizeof price, "$%d", cost_);
    // Measured with the font that the PrintText call above selected, so it has to stay behind that
    // call.
    const int32_t w2 = FontTextWidth(price);
    const int32_t h = FontHeight;
    PrintText(price, box_x_, box_y_ + h - 1, colour_, kHelpBackground, kHelpStyle);
    ViewDrawBox(*page, box_x_ - 1, box_y_ + h - 2, box_x_ + w2 + 1, box_y_ + h + 6, colour_);
    // Opens the border between the two frames.
    ViewDrawLine(*page, box_x_, box_y_ + h - 2, box_x_ + std::min(text_width_, w2 + 1), box_y_ + h - 2,
                 kHelpBackground);
}

void HelpOverlay::EncodePointers() { TabBar::EncodePointers(); }

void HelpOverlay::DecodePointers() { TabBar::DecodePointers(); }

bool HelpOverlay::ScrollMap(Facing facing, int32_t& distance, bool really) {
    // The help goes before the view moves, because its cell offsets are resolved against the
    // current top-left cell; afterwards they would name the wrong cells.
    if (really) HideHelp();
    return TabBar::ScrollMap(facing, distance, really);
}

void HelpOverlay::SetTacticalPosition(Coordinate coord) {
    if (coord != tactical_coord_) HideHelp();
    TabBar::SetTacticalPosition(coord);
}

// One byte and eight 32-bit values make the 33 bytes of kImageBytes, which ReadImage skips as a
// block. A field added here has to be counted there too, or everything read after it shifts.
void HelpOverlay::WriteImage(RecordWriter& writer) const {
    TabBar::WriteImage(writer);
    writer.Put8(help_flags_);
    writer.Put32(static_cast<uint32_t>(cost_));
    writer.Put32(static_cast<uint32_t>(anchor_x_));
    writer.Put32(static_cast<uint32_t>(anchor_y_));
    writer.Put32(static_cast<uint32_t>(box_x_));
    writer.Put32(static_cast<uint32_t>(box_y_));
    writer.Put32(static_cast<uint32_t>(text_width_));
    // The text itself lives in the program, not in the file: a loaded game starts without help.
    writer.Put32(0);
    writer.Put32(static_cast<uint32_t>(colour_));
}

// The saved values are passed over, not restored: anchor and box mean nothing without their text.
bool HelpOverlay::ReadImage(RecordReader& reader) {
    if (!TabBar::ReadImage(reader)) return false;
    reader.Skip(kImageBytes);
    if (reader.Overflowed()) return false;
    text_ = nullptr;
    help_flags_ = 0;
    box_placed_ = false;
    cells_[0] = kCellListEnd;
    return true;
}
