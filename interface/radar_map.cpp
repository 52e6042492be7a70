/*
 * Keeps and draws the radar, a small picture of the map with a box around the part in view.
 * PlotCell collects changed cells and AI advances the opening, closing and box animations; Draw
 * then picks the player names, an animation frame, the closed frame, a full repaint or just the
 * pending cells. Painting goes to HiddenPage and is copied on only if a visible page was selected.
 * ToggleZoom and SetRadarCenter choose which cells the window covers, and DrawCell, PixelToCell
 * and, through it, RadarClick rely on that window.
 */
#include "interface/radar_map.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/draw_primitives.h"
#include "core/icon_set.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "interface/box_drawing.h"
#include "interface/game_text.h"
#include "interface/multiplayer_state.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"
#include "interface/theater_colours.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "world/cell.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/scenario.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

constexpr int32_t kSoundRadarDown = 56;
constexpr int32_t kSoundRadarUp = 37;
constexpr uint8_t kNeverSeenColour = 12;
constexpr uint8_t kNarrowMapColour = 13;
constexpr uint8_t kViewBoxColour = 3;
constexpr uint8_t kTerrainDotColour = 60;
constexpr int16_t kOffsetListEnd = -32767;
constexpr int32_t kTextPlayersTitle = 327;
constexpr int32_t kTextScoreTitle = 641;
constexpr int32_t kTextComputerPlayer = 637;
constexpr int32_t kRadarMoveCursor = 28;

// The view box always spans 10 × 8 cells. Its corner cells (list C), the corners of the box grown by a
// cell (B, the animation zoomed in) and the band three cells wide around its corners (A, the
// animation zoomed out), as offsets from the view's top-left cell.
constexpr int16_t kBoxCorners[] = {0, 1, 8, 9, 64, 73, 384, 393, 448, 449, 456, 457, kOffsetListEnd};
// With 64 cells to a row, -65 is one row up and one column left of the view's corner, 10 is just
// right of its first row, and 522 = 8 * 64 + 10 lies one cell beyond its bottom right corner.
constexpr int16_t kGrownBoxCorners[] = {-65, -64, -55, -54,           -1, 10, 447, 458, 511,
                                        512, 521, 522, kOffsetListEnd};
// Rows -3 to -1 and 8 to 10 give eight cells each (columns -3 to 0 and 9 to 12), and rows 0 and 7
// give six each: 6 * 8 + 2 * 6 = 60 offsets, with the end mark in the last of the 61 places.
constexpr std::array<int16_t, 61> MakeAnimationBand() {
    std::array<int16_t, 61> list{};
    int32_t n = 0;
    for (int32_t r = -3; r <= 10; ++r) {
        const bool band_row = r <= -1 || r >= 8;
        const bool edge_row = r == 0 || r == 7;
        if (!band_row && !edge_row) continue;
        for (int32_t c = -3; c <= 12; ++c) {
            const bool take = band_row ? (c <= 0 || c >= 9) : (c <= -1 || c >= 10);
            if (take) list[n++] = static_cast<int16_t>(r * 64 + c);
        }
    }
    list[n] = kOffsetListEnd;
    return list;
}
constexpr std::array<int16_t, 61> kAnimationBand = MakeAnimationBand();
// Fewer than 60 offsets would leave this last element 0, so a change to the ranges above that
// shortens the list stops the build here.
static_assert(kAnimationBand[60] == kOffsetListEnd);

// The orders the radar gives: anything else (selecting, selling, repairing) becomes a move.
bool IsRadarOrder(int32_t action) {
    switch (action) {
        case MouseAction::kMove:
        case MouseAction::kNoMove:
        case MouseAction::kEnter:
        case MouseAction::kAttack:
        case MouseAction::kCapture:
        case MouseAction::kSabotage: return true;
        default: return false;
    }
}

// A drawing step called from inside another finds HiddenPage already selected, so its previous
// surface is not a visible one and it copies nothing. Only the outermost step brings the finished
// picture to the screen.
bool IsVisibleScreen(const PixelView* view) { return view == &VisiblePage || view == &ScreenSurface; }

}  // namespace

// ---- The radar's widget ----

void RadarButton::Place(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t mask) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    inputMask_ = mask;
    sticky_ = true;
}

bool RadarButton::Clicked(uint16_t& key, uint32_t flags, int32_t x, int32_t y) {
    // The click's own position, as the key queue gave it, is the one the order goes to.
    click_x_ = x;
    click_y_ = y;
    // The position is stored before this call because Action, which is given none, reads it from
    // the members.
    return Widget::Clicked(key, flags, x, y);
}

// A click that RadarClick declines, which happens while the radar is not present, is reported as
// not handled, and the base class's Action is skipped.
bool RadarButton::Action(uint32_t flags, uint16_t& key) {
    if (!radar_.RadarClick(flags, click_x_, click_y_)) return false;
    Widget::Action(0, key);
    return true;
}

// ---- The level ----

RadarMap::RadarMap() {
    plots_radar_ = true;
    // radar_flags_ also holds small numbers: the box step in bits 5 to 7, the animation frame in
    // bits 8 to 13 and the pixels per cell in bits 15 to 18. The start is zoomed in, at 3 pixels a
    // cell.
    radar_flags_ = kRadarZoomed | (3u << 15);
    pending_count_ = 0;
}

void RadarMap::OneTimeInit() {
    TacticalMap::OneTimeInit();
    button_.Place(kRadarX, kRadarY, kRadarWidth, kRadarHeight, 31);
    // The frame is looked up again in the archives registered now.
    frame_shape_ = nullptr;
    frame_house_ = HouseId::kNone;
}

void RadarMap::Init() {
    TacticalMap::Init();
    radar_flags_ |= kRadarRedraw;
    radar_flags_ &= ~(kRadarOpenedOnce | kRadarPresent | kRadarOpening | kRadarClosing | kRadarPlayerNames);
    pending_count_ = 0;
    // -1 says that no box has been drawn yet, so DrawViewBox has nothing to erase.
    last_box_cell_ = -1;
    last_box_step_ = -1;
    if (MapWidth() > 0 && MapHeight() > 0) {
        // ToggleZoom flips the zoom flag, so clearing it first leaves the radar zoomed in. Without
        // map bounds there is nothing to size the window by, and the step is skipped.
        radar_flags_ &= ~kRadarZoomed;
        ToggleZoom(ViewTopLeftCell());
    }
}

// Only three bits are kept, so the step must lie in 0 to 7; 8 would be stored as 0.
void RadarMap::SetBoxStep(int32_t step) {
    radar_flags_ = (radar_flags_ & ~(7u << 5)) | (static_cast<uint32_t>(step & 7) << 5);
}

// Keeps six bits, frames 0 to 63, the same range AI wraps to when it counts.
void RadarMap::SetAnimationFrame(int32_t frame) {
    radar_flags_ = (radar_flags_ & ~(63u << 8)) | (static_cast<uint32_t>(frame & 63) << 8);
}

// Mode -1 switches between open and closed, 0 and 1 close and open with the animation, 2 and 3 do
// it at once, and 4 goes back to the state before the first opening. The result tells whether the
// radar was present before the call, not whether anything changed. Without the sidebar no
// animation is run: 0 and 1 turn into 2 and 3.
bool RadarMap::Activate(int32_t mode) {
    const bool was_present = IsRadarPresent();
    switch (mode) {
        case -1: return Activate(was_present ? 0 : 1);
        case 0:
            if (!IsSidebarShown()) return Activate(2);
            // An opening radar closes too, turning round at the frame it has reached.
            if ((was_present || (radar_flags_ & kRadarOpening) != 0) && (radar_flags_ & kRadarClosing) == 0) {
                PlaySoundAt(kSoundRadarDown, 0);
                radar_flags_ |= kRadarClosing;
                radar_flags_ &= ~kRadarPresent;
                // An opening in progress turns round where it stands.
                if (radar_flags_ & kRadarOpening) {
                    radar_flags_ &= ~kRadarOpening;
                } else {
                    SetAnimationFrame(kFrameOpen);
                }
            }
            // The animated modes return here without the redraw code at the end, because AI flags
            // the frames for drawing as it steps through them.
            return was_present;
        case 1:
            if (!IsSidebarShown()) return Activate(3);
            if ((radar_flags_ & (kRadarOpening | kRadarPresent)) == 0) {
                PlaySoundAt(kSoundRadarUp, 0);
                radar_flags_ |= kRadarOpening;
                if (radar_flags_ & kRadarClosing) {
                    radar_flags_ &= ~kRadarClosing;
                } else {
                    // The first opening counts up from frame 0 to kFrameOpen; later ones count
                    // down from kFrameClosed to that same frame.
                    SetAnimationFrame((radar_flags_ & kRadarOpenedOnce) ? kFrameClosed : 0);
                }
            }
            return was_present;
        case 2:
            if (!IsMultiplayer()) button_.Disable();
            radar_flags_ &= ~(kRadarPresent | kRadarOpening | kRadarClosing);
            break;
        case 3:
            if (!IsMultiplayer()) button_.Enable();
            radar_flags_ |= kRadarPresent;
            radar_flags_ &= ~(kRadarOpening | kRadarClosing);
            break;
        case 4:
            radar_flags_ &= ~(kRadarOpenedOnce | kRadarPresent | kRadarOpening | kRadarClosing);
            FlagToRedraw(false);
            radar_flags_ |= kRadarRedraw;
            break;
        default: break;
    }
    if (IsRadarPresent() != was_present) {
        radar_flags_ |= kRadarRedraw;
        FlagToRedraw(false);
    }
    // This does not ask whether the state changed, so Activate(3) on a radar already present still
    // brings a full repaint.
    full_repaint_ = IsRadarPresent();
    return was_present;
}

void RadarMap::AI(int32_t& key, int32_t x, int32_t y) {
    // The box closes in on its place by one pixel a call. RadarClick sets step 4, so the boxes
    // drawn from here have steps 3, 2, 1 and 0. The draw is forced because the view's corner stays
    // the same meanwhile.
    if (IsRadarPresent() && IsSidebarShown() && ViewBoxStep() != 0) {
        SetBoxStep(ViewBoxStep() - 1);
        DrawViewBox(true);
    }
    // Activate clears the opening flag when it sets the closing one and the other way round, so
    // only one of the two animations moves the frame.
    if (radar_flags_ & kRadarOpening) {
        if ((radar_flags_ & kRadarOpenedOnce) == 0) {
            const int32_t frame = (RadarAnimationFrame() + 1) & 63;
            SetAnimationFrame(frame);
            if (frame < kFrameOpen) {
                radar_flags_ |= kRadarRedraw;
            } else if (frame == kFrameOpen) {
                // From here on the closed radar is drawn with kFrameClosed instead of frame 0, and
                // the next opening counts down from there.
                radar_flags_ |= kRadarOpenedOnce;
                Activate(3);
            }
        } else {
            const int32_t frame = (RadarAnimationFrame() - 1) & 63;
            SetAnimationFrame(frame);
            if (frame > kFrameOpen) {
                radar_flags_ |= kRadarRedraw;
            } else if (frame == kFrameOpen) {
                Activate(3);
            }
        }
    }
    // Closing counts up from kFrameOpen to kFrameClosed, the later openings in reverse, which is
    // why either can turn into the other without a jump in the picture.
    if (radar_flags_ & kRadarClosing) {
        const int32_t frame = (RadarAnimationFrame() + 1) & 63;
        SetAnimationFrame(frame);
        if (frame == kFrameClosed) {
            radar_flags_ &= ~kRadarClosing;
        } else {
            radar_flags_ |= kRadarRedraw;
        }
    }
    TacticalMap::AI(key, x, y);
}

void RadarMap::LookUpFrameShape() {
    // The frame is the player's side's, or the "Special" side's (RADAR.JP) in the bonus mode: it is
    // remembered by the side whose suffix it was loaded with, so that the mode's change loads it anew.
    const bool bonus = SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode;
    const HouseId house = bonus                    ? HouseId::kSpecial
                          : PlayerHouse != nullptr ? PlayerHouse->Id()
                                                   : HouseId::kGoodGuy;
    // The shape must be there as well as the side: if the last lookup gave null, it is tried again
    // at the next draw.
    if (house == frame_house_ && frame_shape_ != nullptr) return;
    frame_house_ = house;
    char name[16];
    std::snprintf(name, sizeof name, "RADAR.%s", HouseTypeAt(house).tag);
    frame_shape_ = RetrieveMixData(name);
}

void RadarMap::DrawFrame(int32_t frame) {
    DrawShapeFrame(frame_shape_, frame, 240, 8, 0, 0, nullptr, nullptr);
}

// The order of the tests decides what shows: player names go before a running animation, and an
// animation before the map. Neither of those branches clears full_repaint_, so a repaint asked for
// in the meantime is still due afterwards.
void RadarMap::Draw(bool complete) {
    TacticalMap::Draw(complete);
    cells_drawn_ = 0;
    if (!complete && (radar_flags_ & kRadarRedraw) == 0 && !full_repaint_) return;
    LookUpFrameShape();
    if (IsPlayerNamesMode()) {
        DrawPlayerNames();
        radar_flags_ &= ~kRadarRedraw;
        return;
    }
    if (radar_flags_ & (kRadarOpening | kRadarClosing)) {
        DrawAnimationFrame();
        radar_flags_ &= ~kRadarRedraw;
        return;
    }
    // The redraw flag is left set, so the drawing stays due until the sidebar is shown again.
    if (!IsSidebarShown()) return;
    if (!IsRadarPresent()) {
        PixelView* const previous = SelectDrawSurface(&HiddenPage);
        DrawFrame((radar_flags_ & kRadarOpenedOnce) ? kFrameClosed : 0);
        RestoreDrawSurface(previous);
        // Drawn once; the closed frame stays until something changes.
        radar_flags_ &= ~kRadarRedraw;
        return;
    }
    if (complete || full_repaint_) {
        FullRepaint();
    } else {
        IncrementalRepaint();
    }
}

void RadarMap::FullRepaint() {
    cells_drawn_ = 0;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    DrawFrame(kFrameOpen);
    // Offsets above 0 mean the map is smaller than the window, and the border left around it gets
    // a colour of its own.
    ViewFillBox(HiddenPage, kRadarX, kRadarY, kRadarX + kRadarWidth - 1, kRadarY + kRadarHeight - 1,
                x_offset_ != 0 || y_offset_ != 0 ? kNarrowMapColour : kNeverSeenColour);
    // The whole grid is offered, and DrawCell turns away what lies outside the map or the window.
    // The pending list is not emptied, so its cells are simply drawn once more by the next
    // incremental repaint.
    for (int32_t cell = 0; cell < kMapCellCount; ++cell) DrawCell(static_cast<CellNumber>(cell));
    DrawViewBox(true);
    full_repaint_ = false;
    radar_flags_ &= ~kRadarRedraw;
    RestoreDrawSurface(previous);
    CopyToScreen(previous, 240, 7, 80, 70);
}

void RadarMap::IncrementalRepaint() {
    cells_drawn_ = 0;
    radar_flags_ &= ~kRadarRedraw;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    bool under_box = false;
    for (int32_t i = 0; i < pending_count_; ++i) {
        const CellNumber cell = pending_[i];
        // A cell that the window has left is dropped from the list but keeps its repaint flag. A
        // window that moves while zoomed in asks for a full repaint anyway.
        if (!InRadarWindow(cell)) continue;
        Cell& at = CellAt(cell);
        at.flags &= static_cast<uint8_t>(~kCellRadarRepaint);
        DrawCell(cell);
        // Painting a cell wipes out the box lines over it, so the box must be drawn again even if
        // the view has not moved.
        if (at.flags & kCellRadarViewBox) under_box = true;
    }
    DrawViewBox(under_box);
    // PlotCell stops adding at the capacity, so a full list may have missed cells. The count has
    // to be tested before it is reset below.
    const bool overflowed = pending_count_ >= kPendingCapacity;
    pending_count_ = 0;
    if (overflowed) {
        // The cells that did not fit in the list still carry their flag: the next draws find them.
        for (int32_t row = MapY(); row < MapY() + MapHeight() && pending_count_ < kPendingCapacity; ++row) {
            for (int32_t column = MapX(); column < MapX() + MapWidth() && pending_count_ < kPendingCapacity;
                 ++column) {
                const CellNumber cell = static_cast<CellNumber>(row * 64 + column);
                if (InRadarWindow(cell) && (CellAt(cell).flags & kCellRadarRepaint)) {
                    pending_[pending_count_++] = cell;
                    // The cells found wait for the next Draw, which takes another batch of at most
                    // kPendingCapacity; without the flag that Draw would return early.
                    radar_flags_ |= kRadarRedraw;
                }
            }
        }
    }
    RestoreDrawSurface(previous);
    if (IsVisibleScreen(previous)) {
        CopyToScreen(previous, kRadarX + x_offset_, kRadarY + y_offset_, window_pixel_width_,
                     window_pixel_height_);
    }
}

void RadarMap::CopyToScreen(PixelView* previous, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!IsVisibleScreen(previous)) return;
    MouseHide();
    ViewBlit(HiddenPage, *previous, x, y, x, y, w, h, 0);
    MouseShow();
}

void RadarMap::PlotCell(CellNumber cell) {
    // Changes need not be remembered while the radar is off, because becoming present brings a
    // full repaint.
    if (!IsRadarPresent() || !IsSidebarShown() || !InRadarWindow(cell)) return;
    radar_flags_ |= kRadarRedraw;
    // The flag is set even when the list has no room, which is how the scan in IncrementalRepaint
    // finds the cell. A cell plotted twice may stand in the list twice and is then drawn twice,
    // with the same result.
    CellAt(cell).flags |= kCellRadarRepaint;
    if (pending_count_ < kPendingCapacity) pending_[pending_count_++] = cell;
}

bool RadarMap::InRadarWindow(CellNumber cell) const {
    // Cell numbers past the map are refused, whatever the window.
    if (static_cast<uint32_t>(static_cast<int32_t>(cell)) >= static_cast<uint32_t>(kMapCellCount))
        return false;
    if (!IsRadarZoomed()) return true;
    // The unsigned comparison refuses cells before the window too, as their negative distance
    // becomes a huge number. With window column 10 and width 20, column 9 is refused and 10 to 30
    // pass; column 30 is one past the picture, and DrawCell leaves it out with its own test.
    return static_cast<uint32_t>((cell & 63) - window_column_) <= static_cast<uint32_t>(window_width_) &&
           static_cast<uint32_t>((cell >> 6) - window_row_) <= static_cast<uint32_t>(window_height_);
}

void RadarMap::SetPlayerNamesMode(bool on) {
    SetFlag(kRadarPlayerNames, on);
    radar_flags_ |= kRadarRedraw;
    FlagToRedraw(true);
}

void RadarMap::ToggleZoom(CellNumber cell) {
    radar_flags_ ^= kRadarZoomed;
    x_offset_ = 0;
    y_offset_ = 0;
    const int32_t p = IsRadarZoomed() ? 3 : 1;
    radar_flags_ = (radar_flags_ & ~(15u << 15)) | (static_cast<uint32_t>(p) << 15);
    // The window takes as many cells as fit at p pixels each, but at most 62 either way.
    int32_t w = std::min(kRadarWidth / p, 62);
    int32_t h = std::min(kRadarHeight / p, 62);
    // A map narrower than the window shrinks the window and moves the picture in. At 1 pixel a
    // cell, a window of 62 cells and a map of 40 give an offset of (62 - 40) / 2 + 5 = 16 pixels
    // and a window of 40 cells. The height is handled alike, with 3 added.
    if (w > MapWidth()) {
        x_offset_ = (w - MapWidth()) / 2 + 5;
        w = MapWidth();
    }
    if (h > MapHeight()) {
        y_offset_ = (h - MapHeight()) / 2 + 3;
        h = MapHeight();
    }
    window_width_ = w;
    window_pixel_width_ = w * p;
    window_height_ = h;
    window_pixel_height_ = h * p;
    window_cell_ = -1;  // the window is placed anew for the new size
    SetRadarCenter(cell);
    radar_flags_ |= kRadarRedraw;
    FlagToRedraw(false);
    full_repaint_ = true;
}

bool RadarMap::SetRadarCenter(CellNumber cell) {
    // The cell compared is the one last asked for, not the corner the window ended up with, so
    // asking twice for the same cell costs nothing.
    if (cell == window_cell_) return false;
    // Zoomed out, the window starts at the map's corner and does not follow the view.
    if (!IsRadarZoomed()) {
        window_column_ = MapX();
        window_row_ = MapY();
    } else {
        // The corner is worked out relative to the map so that it can be held against the map's
        // size, and MapX and MapY are added back afterwards. For cell 1960 (column 40, row 30), a
        // map starting at 1, 1 and a window of 20 by 20, the corner is 29, 19 in the map and 30,
        // 20 in the grid.
        int32_t column = (cell & 63) - MapX() - window_width_ / 2;
        int32_t row = (cell >> 6) - MapY() - window_height_ / 2;
        KeepRectInside(column, row, window_width_, window_height_, MapWidth(), MapHeight());
        window_column_ = MapX() + column;
        window_row_ = MapY() + row;
    }
    window_cell_ = static_cast<int16_t>(cell);
    radar_flags_ |= kRadarRedraw;
    FlagToRedraw(false);
    // Zoomed in, a new centre moves the picture under the window, so every cell in it changes.
    // Zoomed out, only the box moves, and a full repaint would be wasted.
    if (IsRadarZoomed()) full_repaint_ = IsRadarPresent();
    return true;
}

// Returns 1 for a point on the map picture, -1 for one on the radar but beside the picture, and 0
// for one off the radar or while it is not shown. x and y are overwritten, with a grid column and
// row, only for the result 1 and when convert is set.
int32_t RadarMap::PixelToCell(int32_t& x, int32_t& y, bool convert) const {
    if (!IsRadarPresent() || !IsSidebarShown()) return 0;
    int32_t px = x - kRadarX;
    int32_t py = y - kRadarY;
    if (static_cast<uint32_t>(px) >= static_cast<uint32_t>(kRadarWidth) ||
        static_cast<uint32_t>(py) >= static_cast<uint32_t>(kRadarHeight))
        return 0;
    px -= x_offset_;
    py -= y_offset_;
    if (static_cast<uint32_t>(px) >= static_cast<uint32_t>(window_pixel_width_) ||
        static_cast<uint32_t>(py) >= static_cast<uint32_t>(window_pixel_height_))
        return -1;
    const int32_t p = RadarCellPixels();
    if (convert) {
        // At 3 pixels a cell, a point 14 pixels into the picture lies in window column 14 / 3 = 4.
        x = window_column_ + px / p;
        y = window_row_ + py / p;
    }
    return 1;
}

CellNumber RadarMap::ClickToCell(int32_t x, int32_t y) {
    int32_t column = x;
    int32_t row = y;
    // The conversion works on copies, so the base class still gets the screen position when the
    // point is not on the radar.
    switch (PixelToCell(column, row, true)) {
        case 1: return static_cast<CellNumber>(row * 64 + column);
        case -1: return -1;
        default: return TacticalMap::ClickToCell(x, y);
    }
}

void RadarMap::DrawCell(CellNumber number) {
    if (!IsRadarPresent() || static_cast<uint32_t>(static_cast<int32_t>(number)) >= kMapCellCount ||
        !InMapBounds(number) || !InRadarWindow(number))
        return;
    const int32_t column = (number & 63) - window_column_;
    const int32_t row = (number >> 6) - window_row_;
    // InRadarWindow lets through more than fits: the whole grid when zoomed out, one extra column
    // and row when zoomed in. This exact test keeps the pixels inside the picture.
    if (column < 0 || row < 0 || column >= window_width_ || row >= window_height_) return;
    const int32_t p = RadarCellPixels();
    const int32_t x = kRadarX + x_offset_ + column * p;
    const int32_t y = kRadarY + y_offset_ + row * p;
    PixelView& page = HiddenPage;
    const Cell& cell = CellAt(number);
    const bool seen = (cell.flags & kCellVisible) != 0 || RevealWholeMap;
    // An unseen cell takes a fixed colour that is not 0, so it ends in the flat fill below and
    // shows nothing of its ground.
    const int32_t colour = seen ? CellRadarColor(cell, true) : kNeverSeenColour;
    ++cells_drawn_;
    // A colour of 0 means that the ground itself is to show: a single pixel in its plain colour at
    // 1 pixel a cell, or the nine sample pixels of its tile at 3.
    if (colour != 0) {
        FillViewSquare(x, y, static_cast<uint8_t>(colour), p, page);
    } else if (p == 1) {
        ViewWritePixel(page, x, y, static_cast<uint8_t>(CellRadarColor(cell, false)));
    } else {
        // A cell without a template, or with one whose shape is not there, is drawn as clear
        // ground, and its icon is then chosen by ClearTileIcon instead of the cell's own number.
        const bool clear = cell.templateType == kNoTemplate || TemplateShape(cell.templateType) == nullptr;
        const uint8_t* set = TemplateShape(clear ? kClearTemplate : cell.templateType);
        const uint8_t icon = clear ? ClearTileIcon(cell) : cell.icon;
        // An icon number past the end of the set has no samples to read, so such a cell falls back
        // to the plain colour.
        if (set != nullptr && icon < IconSetIconCount(set)) {
            const uint8_t* samples = IconRadarPixels(set, icon);
            for (int32_t j = 0; j < 3; ++j) {
                // The samples run row by row: the pixel at i = 2, j = 1 is samples[5].
                for (int32_t i = 0; i < 3; ++i) ViewWritePixel(page, x + i, y + j, samples[j * 3 + i]);
            }
        } else {
            FillViewSquare(x, y, static_cast<uint8_t>(CellRadarColor(cell, false)), p, page);
        }
    }
    // What stands on an unseen cell must not show. On a seen one the later layers cover the
    // earlier: overlay, terrain, then units.
    if (!seen) return;
    DrawCellOverlay(cell, page, x, y, p);
    DrawCellTerrain(cell, number, page, x, y, p);
    DrawCellUnits(cell, page, x, y, p);
}

namespace {

// A 3 × 3 radar block over the cell's pixels: all nine at 3 pixels a cell, the middle one at 1;
// entries of 0 leave the ground showing.
void DrawRadarBlock(const uint8_t* block, const uint8_t* remap, PixelView& page, int32_t x, int32_t y,
                    int32_t p) {
    if (block == nullptr) return;
    for (int32_t j = 0; j < 3; ++j) {
        for (int32_t i = 0; i < 3; ++i) {
            if (p == 1 && (i != 1 || j != 1)) continue;
            const uint8_t colour = block[j * 3 + i];
            if (colour == 0) continue;
            // The test for 0 comes before the remapping, so it is the block's own value that
            // decides what is see-through, not the colour it turns into.
            const uint8_t shown = remap != nullptr ? remap[colour] : colour;
            if (p == 1) {
                ViewWritePixel(page, x, y, shown);
            } else {
                ViewWritePixel(page, x + i, y + j, shown);
            }
        }
    }
}

}  // namespace

void RadarMap::DrawCellOverlay(const Cell& cell, PixelView& page, int32_t x, int32_t y, int32_t p) {
    const OverlayType* overlay = OverlayTypeAt(cell.overlay);
    if (overlay == nullptr || (overlay->row.flags & kOverlayRadar) == 0) return;
    const uint8_t* remap = (overlay->row.flags & kOverlayMineral) ? CurrentTheaterTable("GREEN")
                                                                  : CurrentTheaterColours.radar_remap;
    DrawRadarBlock(OverlayRadarIcon(cell.overlay, cell.overlayData), remap, page, x, y, p);
}

void RadarMap::DrawCellTerrain(const Cell& cell, CellNumber number, PixelView& page, int32_t x, int32_t y,
                               int32_t p) {
    // Room for the first occupier and three overlappers, so cell.overlappers must not hold more
    // than three. Of the occupier list only the head is looked at.
    const Terrain* found[4] = {};
    int32_t count = 0;
    const auto consider = [&](const GameObject* object) {
        if (object != nullptr && object->Kind() == ObjectKind::Terrain)
            found[count++] = static_cast<const Terrain*>(object);
    };
    consider(cell.occupiers);
    for (const GameObject* overlapper : cell.overlappers) consider(overlapper);
    if (count == 0) return;
    // One pixel has no room for a picture, so however many terrain objects are found, they make a
    // single dot.
    if (p == 1) {
        ViewWritePixel(page, x, y, kTerrainDotColour);
        return;
    }
    // Blocks are painted in rising SortCoord order, so the object with the highest one ends on top
    // where they overlap; equal ones keep the order in which they were found.
    std::stable_sort(found, found + count,
                     [](const Terrain* a, const Terrain* b) { return a->SortCoord() < b->SortCoord(); });
    for (int32_t i = 0; i < count; ++i)
        DrawRadarBlock(TerrainRadarIcon(*found[i], number), CurrentTheaterColours.radar_remap, page, x, y, p);
}

void RadarMap::DrawCellUnits(const Cell& cell, PixelView& page, int32_t x, int32_t y, int32_t p) {
    for (const GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
        if (!object->IsCombatObject()) continue;
        const CombatObject& combat = static_cast<const CombatObject&>(*object);
        // Without a player house nobody counts as an ally, and cloaked objects stay hidden.
        const bool ally = PlayerHouse != nullptr && IsAlliedWithId(*PlayerHouse, object->Owner());
        if (combat.cloak == CloakState::Cloaked && !ally) continue;
        const int32_t colour = HouseColorOf(object->Owner());
        const ObjectKind kind = object->Kind();
        if (kind == ObjectKind::Infantry) {
            int32_t dx = 0;
            int32_t dy = 0;
            if (IsRadarZoomed()) {
                // The low byte of a coordinate is the place inside the cell, 0 to 255, and
                // dividing by 86 gives the third it falls in: 85 gives 0, 86 gives 1 and 172 gives
                // 2. Soldiers sharing a cell can thus show as separate dots when zoomed in.
                dx = static_cast<int32_t>(CoordX(object->coord) & 0xFF) / 86;
                dy = static_cast<int32_t>(CoordY(object->coord) & 0xFF) / 86;
            }
            ViewWritePixel(page, x + dx, y + dy, static_cast<uint8_t>(colour));
        } else if (kind == ObjectKind::Unit || kind == ObjectKind::Aircraft) {
            // The whole block is filled, so an object later in the occupier list covers those
            // before it. Combat objects of other kinds draw nothing here.
            FillViewSquare(x, y, static_cast<uint8_t>(colour), p, page);
        }
    }
}

// With mark set, the cells under the box's corners are only flagged, so that IncrementalRepaint
// knows when it has painted over the box. Without it, the flags are taken off and the cells
// painted afresh, which removes the old lines.
void RadarMap::WalkBoxCells(CellNumber corner, int32_t step, bool mark) {
    const int16_t* list = kBoxCorners;
    // At 3 pixels a cell, a box grown by 1 to 3 pixels stays within the next cell around it. At 1
    // pixel a cell each step reaches a cell further out, hence the band of three.
    if (step != 0) list = IsRadarZoomed() ? kGrownBoxCorners : kAnimationBand.data();
    for (; *list != kOffsetListEnd; ++list) {
        const int32_t number = corner + *list;
        // Near the map's edge an offset can lead off the grid: -65 from cell 10 gives -55. Such
        // numbers must be refused before CellAt is used.
        if (!InRadarWindow(static_cast<CellNumber>(number))) continue;
        Cell& cell = CellAt(static_cast<CellNumber>(number));
        if (mark) {
            cell.flags |= kCellRadarViewBox;
        } else {
            cell.flags &= static_cast<uint8_t>(~kCellRadarViewBox);
            DrawCell(static_cast<CellNumber>(number));
        }
    }
}

void RadarMap::DrawViewBox(bool force) {
    // While the radar opens or closes there is no map to lay a box on, so a forced call draws the
    // current animation frame instead.
    if (radar_flags_ & (kRadarOpening | kRadarClosing)) {
        if (force) DrawAnimationFrame();
        return;
    }
    const int32_t corner = ViewTopLeftCell();
    // A changed step alone does not get past this test; AI forces the call for that.
    if (corner == last_box_cell_ && !force) return;
    const int32_t step = ViewBoxStep();
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    // The old box is erased with the corner and step it was drawn with, and before the new lines
    // are laid, since painting its cells afterwards could cut into them. A forced redraw at the
    // same place and step has nothing to erase.
    if (last_box_cell_ >= 0 && (corner != last_box_cell_ || step != last_box_step_))
        WalkBoxCells(static_cast<CellNumber>(last_box_cell_), last_box_step_, false);
    // This view covers just the map picture, so the line coordinates below count from the
    // picture's corner instead of the screen's.
    PixelView view(&HiddenPage, kRadarX + x_offset_, kRadarY + y_offset_, window_pixel_width_,
                   window_pixel_height_);
    const int32_t z = RadarCellPixels();
    const int32_t s = step;
    // Each corner is two short lines, s pixels further out than the box itself. At rest l adds a
    // pixel inward so that they can be seen: with x0 = 9 the top left line runs from 9 to 10, and
    // at step 2 from 7 to 9. At 3 pixels a cell that box ends at x1 = 9 + 30 - 1 = 38.
    const int32_t l = s == 0 ? 1 : 0;
    const int32_t x0 = ((corner & 63) - window_column_) * z;
    const int32_t y0 = ((corner >> 6) - window_row_) * z;
    const int32_t x1 = x0 + 10 * z - 1;
    const int32_t y1 = y0 + 8 * z - 1;
    ViewDrawLine(view, x0 - s, y0 - s, x0 + l, y0 - s, kViewBoxColour);
    ViewDrawLine(view, x0 - s, y0 - s, x0 - s, y0 + l, kViewBoxColour);
    ViewDrawLine(view, x1 - l, y0 - s, x1 + s, y0 - s, kViewBoxColour);
    ViewDrawLine(view, x1 + s, y0 - s, x1 + s, y0 + l, kViewBoxColour);
    ViewDrawLine(view, x0 - s, y1 - l, x0 - s, y1 + s, kViewBoxColour);
    ViewDrawLine(view, x0 - s, y1 + s, x0 + l, y1 + s, kViewBoxColour);
    ViewDrawLine(view, x1 + s, y1 - l, x1 + s, y1 + s, kViewBoxColour);
    ViewDrawLine(view, x1 - l, y1 + s, x1 + s, y1 + s, kViewBoxColour);
    // The cells under the new box are the ones its next move must repaint (chosen by the step last
    // drawn, as the erasing above was).
    WalkBoxCells(static_cast<CellNumber>(corner), last_box_step_ < 0 ? step : last_box_step_, true);
    RestoreDrawSurface(previous);
    CopyToScreen(previous, kRadarX + x_offset_, kRadarY + y_offset_, window_pixel_width_,
                 window_pixel_height_);
    last_box_cell_ = corner;
    last_box_step_ = step;
}

void RadarMap::DrawAnimationFrame() {
    if (IsPlayerNamesMode() || !IsSidebarShown()) return;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    DrawBox(243, 7, 74, 71, 1, BoxFill::kNone);
    ViewFillBox(HiddenPage, kRadarX, kRadarY, kRadarX + kRadarWidth - 1, kRadarY + kRadarHeight - 1, 0);
    DrawFrame(RadarAnimationFrame());
    RestoreDrawSurface(previous);
    // Nothing is copied to the screen here; the frame stays on HiddenPage and a redraw is
    // requested.
    FlagToRedraw(false);
}

// Writes the rows in house order and returns how many there are, at most capacity. Houses that do
// not exist, and human ones for which no player name is found, take no row, so a row's place does
// not tell its house.
int32_t RadarPlayerRows(RadarPlayerRow* rows, int32_t capacity) {
    int32_t count = 0;
    for (int32_t id = IndexOf(HouseId::kMulti1);
         id < IndexOf(HouseId::kMulti1) + MaxPlayers() && count < capacity; ++id) {
        const House* house = HouseAt(HouseIdOf(id));
        if (house == nullptr) continue;
        const char* name = GameText(kTextComputerPlayer);
        if (house->IsHuman()) {
            name = "";
            // Only the game's players: the table's unused entries hold id 0, which is also the id of
            // the first colour on the first side.
            const uint8_t wanted = MakeNetPlayerId(house->Scheme(), IndexOf(house->ActLike()));
            // A human house is tied to its player by the id made from its colour scheme and side.
            // The count is held to the table's size so that the search cannot run past its end.
            const int32_t players = std::clamp<int32_t>(PlayerCount, 0, kPlayerTableSize);
            for (int32_t i = 0; i < players; ++i) {
                if (PlayerIds[i] != wanted) continue;
                name = PlayerNames[i];
                break;
            }
        }
        if (name == nullptr || name[0] == '\0') continue;
        RadarPlayerRow& row = rows[count++];
        // A long name is cut to nine letters and a full stop.
        if (std::strlen(name) > 9) {
            // A name of ten letters such as Commandant becomes Commandan. with the full stop, so
            // no row is wider than ten characters.
            std::snprintf(row.name, sizeof row.name, "%.9s.", name);
        } else {
            std::snprintf(row.name, sizeof row.name, "%s", name);
        }
        const bool defeated = house->IsDefeated();
        row.colour = defeated ? 13 : PlayerTextColorOf(house->Scheme());
        row.style = defeated ? kPrintDialogFont : kPrintDialogText;
        row.score = 0;
        // Units and buildings count one point each, summed over the entries of kHouseIds.
        for (HouseId k : kHouseIds) row.score += house->UnitsKilled(k) + house->BuildingsKilled(k);
    }
    return count;
}

void RadarMap::DrawPlayerNames() {
    if (!IsSidebarShown()) return;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    DrawFrame(kFrameOpen);
    ViewFillBox(HiddenPage, kRadarX, kRadarY, kRadarX + kRadarWidth - 1, kRadarY + kRadarHeight - 1,
                kNeverSeenColour);
    PrintTextId(kTextPlayersTitle, 244, 8, 14, 0, kPrintDialogFont);
    PrintTextId(kTextScoreTitle, 314, 8, 14, 0, kPrintDialogFont | kPrintRight);
    ViewDrawLine(HiddenPage, 244, 15, 315, 15, 14);
    RadarPlayerRow rows[kPlayerTableSize];
    const int32_t count = RadarPlayerRows(rows, kPlayerTableSize);
    for (int32_t i = 0; i < count; ++i) {
        // The rows stand 7 pixels apart below the line at 15: at 17, 24, 31 and so on.
        const int32_t y = 17 + 7 * i;
        char figure[16];
        std::snprintf(figure, sizeof figure, "%2d", rows[i].score);
        PrintText(rows[i].name, 244, y, rows[i].colour, kNeverSeenColour, rows[i].style);
        PrintText(figure, 314, y, rows[i].colour, kNeverSeenColour, rows[i].style | kPrintRight);
    }
    RestoreDrawSurface(previous);
}

// Returns whether the radar took the click. That is false only while the radar is not present, so
// clicks beside the picture or on the player names are used up without an order.
bool RadarMap::RadarClick(uint32_t flags, int32_t x, int32_t y) {
    if (IsSidebarShown()) ShowHelp(nullptr, -1, -1, 14, false);
    if (!IsRadarPresent()) {
        if (IsSidebarShown()) SetCursorShape(0, true);
        return false;
    }
    if (IsPlayerNamesMode()) return true;
    int32_t column = x;
    int32_t row = y;
    // Asked without conversion, just for the kind of hit; ClickToCell converts the point from the
    // same x and y.
    const int32_t hit = PixelToCell(column, row, false);
    if (hit == 1) {
        CellNumber cell = ClickToCell(x, y);
        if (cell != -1) {
            if (SelectedList.Count() > 0) {
                // The orders given on the radar go through the battlefield's own commands, with the
                // middle of the cell as the point clicked; on the radar an order goes on the press.
                const bool unseen = (CellAt(cell).flags & kCellVisible) == 0 && !RevealWholeMap;
                // Picking an object on unseen ground would give away what stands there, so the
                // order is aimed at the bare cell.
                GameObject* object = unseen ? nullptr : PickObject(cell, 12, 12);
                GameObject* const first = SelectedList[0];
                // The first selected object decides the action for the whole selection.
                int32_t action =
                    object != nullptr ? first->ActionOnObject(object) : first->ActionOnCell(cell);
                if (!IsRadarOrder(action)) {
                    action = MouseAction::kNoMove;
                    // The object is dropped along with its action, so that the replacement is
                    // aimed at the cell.
                    object = nullptr;
                }
                if (flags & kInputRightPress) MouseRightPress();
                if (flags & kInputLeftUp) MouseOver(unseen, object, action, true);
                if (flags & kInputLeftPress) MouseLeftRelease(cell, 12, 12, object, action, true);
            } else {
                SetDefaultCursor(kRadarMoveCursor, !IsRadarZoomed());
                // With nothing selected, a left press moves the view to the cell and a right press
                // changes the zoom around it.
                if (flags & kInputLeftPress) {
                    SetTacticalPosition(CellCenterCoord(CellAt(cell)));
                    FlagTacticalRedraw();
                    FlagToRedraw(false);
                    // Starts the box animation, which AI counts down from here.
                    SetBoxStep(4);
                    cell = ViewTopLeftCell();
                } else if (flags & kInputRightPress) {
                    ToggleZoom(cell);
                }
            }
        }
    } else if (hit == -1) {
        SetCursorShape(0, true);
    }
    return true;
}

// The image written for the radar holds numbers only and no pointers, so there is nothing to
// convert here beyond what the base class has.
void RadarMap::EncodePointers() { TacticalMap::EncodePointers(); }

void RadarMap::DecodePointers() { TacticalMap::DecodePointers(); }

void RadarMap::SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetRadarCenter(static_cast<CellNumber>(y * 64 + x));
    TacticalMap::SetMapBounds(x, y, width, height);
}

bool RadarMap::RevealCell(CellNumber cell, HouseId house) {
    // Only a cell that the base class reports as revealed is plotted, which keeps repeated calls
    // from filling the pending list.
    if (!TacticalMap::RevealCell(cell, house)) return false;
    PlotCell(cell);
    return true;
}

void RadarMap::RefreshCells(CellNumber cell, const int16_t* offsets) {
    // A list that starts with 0x7FFE also flags the radar for drawing. The list goes on to the
    // base class in either case.
    if (offsets != nullptr && *offsets == 0x7FFE) {
        radar_flags_ |= kRadarRedraw;
        FlagToRedraw(false);
    }
    TacticalMap::RefreshCells(cell, offsets);
}

void RadarMap::SetTacticalPosition(Coordinate coord) {
    TacticalMap::SetTacticalPosition(coord);
    // Has to follow the base class's call, since the window is centred on the top left cell of the
    // view as it stands after the move.
    SetRadarCenter(ViewTopLeftCell());
}

// The order and widths here must match ReadImage field by field, so a new field has to go into
// both at the same place.
void RadarMap::WriteImage(RecordWriter& writer) const {
    TacticalMap::WriteImage(writer);
    writer.Put32(radar_flags_);
    writer.Put32(static_cast<uint32_t>(window_column_));
    writer.Put32(static_cast<uint32_t>(window_row_));
    writer.Put16(static_cast<uint16_t>(window_cell_));
    writer.Put32(static_cast<uint32_t>(x_offset_));
    writer.Put32(static_cast<uint32_t>(y_offset_));
    writer.Put32(static_cast<uint32_t>(window_pixel_width_));
    writer.Put32(static_cast<uint32_t>(window_width_));
    writer.Put32(static_cast<uint32_t>(window_pixel_height_));
    writer.Put32(static_cast<uint32_t>(window_height_));
    writer.Put32(static_cast<uint32_t>(pending_count_));
    // The whole list is written, not just the pending_count_ entries in use, which keeps the image
    // the same size whatever is pending.
    for (const int16_t cell : pending_) writer.Put16(static_cast<uint16_t>(cell));
}

// The radar's values are read into locals and checked before any member is set, so a refused image
// leaves the radar's own fields as they were. The base class has already taken its part by then.
bool RadarMap::ReadImage(RecordReader& reader) {
    if (!TacticalMap::ReadImage(reader)) return false;
    const uint32_t flags = reader.Get32();
    const int32_t column = static_cast<int32_t>(reader.Get32());
    const int32_t row = static_cast<int32_t>(reader.Get32());
    const int16_t corner = static_cast<int16_t>(reader.Get16());
    const int32_t x_offset = static_cast<int32_t>(reader.Get32());
    const int32_t y_offset = static_cast<int32_t>(reader.Get32());
    const int32_t pixel_width = static_cast<int32_t>(reader.Get32());
    const int32_t width = static_cast<int32_t>(reader.Get32());
    const int32_t pixel_height = static_cast<int32_t>(reader.Get32());
    const int32_t height = static_cast<int32_t>(reader.Get32());
    const int32_t count = static_cast<int32_t>(reader.Get32());
    int16_t pending[kPendingCapacity];
    for (int16_t& cell : pending) cell = static_cast<int16_t>(reader.Get16());
    // The pixels per cell are taken from bits 15 to 18 of the flags, where ToggleZoom put them.
    const uint32_t p = (flags >> 15) & 15;
    // An image written without a radar level (all its bytes 0) leaves the radar as it is.
    if (!reader.Overflowed() && p == 0 && flags == 0) return true;
    const auto inside = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    // Besides the ranges, the sizes must agree with each other: at 3 pixels a cell, a width of 20
    // needs a pixel width of exactly 60.
    if (reader.Overflowed() || (p != 1 && p != 3) || !inside(column, 0, 63) || !inside(row, 0, 63) ||
        !inside(width, 0, 62) || !inside(height, 0, 62) || pixel_width != width * static_cast<int32_t>(p) ||
        pixel_height != height * static_cast<int32_t>(p) || !inside(x_offset, 0, kRadarWidth) ||
        !inside(y_offset, 0, kRadarHeight) || !inside(count, 0, kPendingCapacity))
        return false;
    // The entries in use are checked because they serve as cell numbers later on; those past count
    // are copied but not looked at.
    for (int32_t i = 0; i < count; ++i) {
        if (!inside(pending[i], 0, kMapCellCount - 1)) return false;
    }
    radar_flags_ = flags;
    window_column_ = column;
    window_row_ = row;
    window_cell_ = corner;
    x_offset_ = x_offset;
    y_offset_ = y_offset;
    window_pixel_width_ = pixel_width;
    window_width_ = width;
    window_pixel_height_ = pixel_height;
    window_height_ = height;
    pending_count_ = count;
    std::memcpy(pending_, pending, sizeof pending_);
    // The picture and the last box are not part of the image. A radar that is present is therefore
    // painted in full, and the -1 values below keep the old box from being erased at a place that
    // no longer fits.
    full_repaint_ = IsRadarPresent();
    last_box_cell_ = -1;
    last_box_step_ = -1;
    return true;
}
