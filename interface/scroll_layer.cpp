/*
 * Turns a mouse position on the screen's border into a map scroll and a direction cursor. AI bends
 * the border point, takes its direction from the screen centre, picks a distance by the scroll
 * rate and probes the map before moving it; the countdown then holds back the next move. The base
 * level's AI runs on every call, whether or not the map scrolled.
 */
#include "interface/scroll_layer.h"

#include "core/keyboard.h"
#include "core/special_options.h"
#include "core/timer.h"
#include "interface/game_options.h"
#include "objects/coordinate.h"
#include "world/game_state.h"

namespace {

constexpr int32_t kScrollTicks = 2;

}  // namespace

ScrollLayer::ScrollLayer() { scroll_countdown_.Set(kScrollTicks, true); }

void ScrollLayer::ResetButtons() {
    scroll_countdown_.Set(0, true);
    HelpOverlay::ResetButtons();
}

int32_t ScrollLayer::ScrollStep(int32_t rate, bool right_button) {
    // The rate comes from the settings file and from recordings: held to the table.
    int32_t step = rate + 1;
    // The result indexes the nine entries of kScrollDistances, so it must stay within 0 to 8. Rate
    // 0 gives step 1 (384 units); the right button makes that 2, which its floor of 4 turns into
    // 192 units.
    if (step < 0) step = 0;
    if (step > 8) step = 8;
    if (right_button) {
        ++step;
        if (step < 4) step = 4;
        if (step > 8) step = 8;
    }
    return step;
}

void ScrollLayer::BendEdgePoint(int32_t x, int32_t y, int32_t& xs, int32_t& ys) {
    xs = x < 50 ? 3 * x - 100 : x;
    if (xs < 0) xs = 0;
    if (xs > 270) xs = 3 * xs - 540;
    if (xs > 320) xs = 320;
    // Along the middle of an edge the point moves halfway to the centre line, which keeps the
    // direction near straight up or down: x 100 becomes 130.
    if (xs > 50 && xs < 270) xs = xs + (160 - xs) / 2;
    ys = y < 50 ? 2 * y - 50 : y;
    if (ys < 0) ys = 0;
    if (ys > 150) ys = 2 * ys - 150;
    if (ys > 200) ys = 200;
}

void ScrollLayer::AI(int32_t& key, int32_t x, int32_t y) {
    const bool band = (flags_ & kBandShown) != 0;
    const bool over_tabs =
        SpecialOptionOn(kSpecialTabBarEdge) && y == 0 && ((x > 3 && x < 80) || (x > 240 && x < 317));
    const bool on_border = y == 0 || x == 0 || x == 319 || y == 199;
    if ((scroll_flags_ & kScrollingActive) && !band && !over_tabs && on_border) {
        int32_t xs = 0;
        int32_t ys = 0;
        BendEdgePoint(x, y, xs, ys);
        Facing facing = Facing256From(160, 100, xs, ys);
        // Adding half an octant before the division centres each octant on its direction: facing
        // 250 wraps to 10 and gives octant 0, facing 40 gives 56 and octant 1.
        const int32_t octant = ((facing + 16) & 0xFF) >> 5;
        const int32_t step = ScrollStep(Options.scroll_rate, KeyIsDown(kKeyRightButton));
        if (!Options.IsFreeScrolling()) facing = static_cast<Facing>(octant * 32);
        int32_t probe = kScrollDistances[step] / 2;
        if (!ScrollMap(facing, probe, false)) {
            SetCursorShape(9 + octant, false);
        } else {
            SetCursorShape(1 + octant, false);
            if (scroll_countdown_.TimeLeft() == 0) {
                int32_t distance = kScrollDistances[step];
                ScrollMap(facing, distance, true);
                scroll_countdown_.Set(kScrollTicks, true);
            }
        }
    }
    HelpOverlay::AI(key, x, y);
}

void ScrollLayer::EncodePointers() { HelpOverlay::EncodePointers(); }

void ScrollLayer::DecodePointers() { HelpOverlay::DecodePointers(); }

void ScrollLayer::WriteImage(RecordWriter& writer) const {
    HelpOverlay::WriteImage(writer);
    writer.Put8(scroll_flags_);
}

bool ScrollLayer::ReadImage(RecordReader& reader) {
    if (!HelpOverlay::ReadImage(reader)) return false;
    const uint8_t flags = reader.Get8();
    if (reader.Overflowed()) return false;
    // The bit is set at construction and never cleared: an image written without it keeps it.
    scroll_flags_ = static_cast<uint8_t>(flags | kScrollingActive);
    return true;
}
