/*
 * Keeps two power readings, output and drain, and draws them as a column and a marker in a narrow
 * gauge. On an AI pass Track turns a changed power into a target height and a direction, and
 * Animate brings the shown height one pixel nearer or counts down a wobble. Either change sets a
 * redraw bit, which Draw clears when it paints. Each override of a RadarMap method also calls the
 * RadarMap version, and the saved image begins with that level's part.
 */
#include "interface/power_bar.h"

#include "core/draw_primitives.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/game_text.h"
#include "interface/shape_drawing.h"
#include "interface/theater_colours.h"
#include "world/house.h"

namespace {

// The offset a reading wobbles by at its target, indexed by the wobble counter.
constexpr int8_t kWobble[PowerBar::kWobbleStart + 1] = {0, -1, 0, 1, 0, -1, -2, -1, 0, 1, 2, 1, 0};

constexpr uint8_t kRedrawBit = 0x01;
constexpr uint8_t kGaugeFill = 14;
constexpr uint8_t kGaugeLight = 15;
constexpr uint8_t kGaugeShade = 13;
constexpr uint8_t kTickColour = 196;
constexpr int32_t kHelpLowPower = 683;
constexpr int32_t kHelpPower = 682;
constexpr int32_t kHelpColour = 3;
constexpr uint32_t kFullPowerRatio = 256;

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

PowerBarButton::PowerBarButton(PowerBar& bar)
    : Widget(PowerBar::kGaugeLeft, PowerBar::kGaugeTop, 7, 110, 0x1F, Sticky::kYes), bar_(bar) {}

bool PowerBarButton::Action(uint32_t flags, uint16_t& key) {
    if (!bar_.IsSidebarShown()) return false;
    bar_.SetCursorShape(0, false);
    const House* house = PlayerHouse;
    // A house with no output at all gets the ordinary power text, not the low-power one.
    const bool low = house != nullptr && PowerRatio(*house) < kFullPowerRatio && house->PowerOutput() > 0;
    bar_.ShowHelp(GameText(low ? kHelpLowPower : kHelpPower), MouseX(), MouseY(), kHelpColour, false);
    Widget::Action(flags, key);
    return true;
}

PowerBar::PowerBar() : button_(*this) { ResetReadings(); }

void PowerBar::ResetReadings() {
    // With -1 as the last seen power, a first reading of 0 also counts as a change.
    last_drain_ = -1;
    last_output_ = -1;
    target_drain_ = target_output_ = 0;
    shown_drain_ = shown_output_ = 0;
    drain_wobble_ = output_wobble_ = 0;
    output_step_ = drain_step_ = 0;
}

void PowerBar::OneTimeInit() {
    RadarMap::OneTimeInit();
    LoadPowerShapes();
}

void PowerBar::LoadPowerShapes() { marker_shape_ = RetrieveMixData("POWER.SHP"); }

void PowerBar::Init() {
    RadarMap::Init();
    ResetReadings();
}

// For a power of 250 the two full hundreds add 108 / 6 = 18 and 90 / 6 = 15, and the remaining 50
// adds 75 / 6 * 50 / 100 = 6, giving 39. Negative powers are clamped to 0.
int32_t PowerBar::PowerToHeight(int32_t power) {
    const int32_t hundreds = power / 100;
    int32_t sum = 0;
    for (int32_t i = 0; i < hundreds; ++i) {
        const int32_t gain = (kScaleHeight - sum) / 6;
        if (gain == 0) break;  // nothing more can be added, however many hundreds remain
        sum += gain;
    }
    // hundreds is the full count even after an early stop, so rest stays below 100. The sum stops
    // growing at 103, where a sixth of the 5 pixels left rounds down to 0.
    const int32_t rest = power - hundreds * 100;
    sum += (kScaleHeight - sum) / 6 * rest / 100;
    return Clamp(sum, 0, kScaleHeight);
}

void PowerBar::FlagPowerRedraw() {
    power_flags_ |= kRedrawBit;
    FlagToRedraw(false);
}

void PowerBar::Track(int32_t power, int32_t& last_seen, int32_t& target, int32_t& shown, int32_t& wobble,
                     int16_t& step) {
    if (power == last_seen) return;
    target = PowerToHeight(power);
    last_seen = power;
    wobble = kWobbleStart;
    // From a shown height of 33 to a target of 39 the step is 1. A power that maps to the height
    // already shown needs neither movement nor wobble.
    if (target != shown) {
        step = target < shown ? -1 : 1;
    } else {
        wobble = 0;
    }
}

bool PowerBar::Animate(int32_t target, int32_t& shown, int32_t& wobble, int16_t step) {
    // The wobble asks for its own redraw and returns false; for a movement the true result leaves
    // that to AI.
    if (wobble != 0 && shown == target) {
        FlagPowerRedraw();
        --wobble;
        return false;
    }
    if (shown == target) return false;
    shown += step;
    return true;
}

void PowerBar::AI(int32_t& key, int32_t x, int32_t y) {
    if (IsSidebarShown() && PlayerHouse != nullptr) {
        Track(PlayerHouse->PowerOutput(), last_output_, target_output_, shown_output_, output_wobble_,
              output_step_);
        Track(PlayerHouse->PowerDrain(), last_drain_, target_drain_, shown_drain_, drain_wobble_,
              drain_step_);
        // Held in two variables so that both readings advance; joining the calls with || would
        // skip the second whenever the first moved.
        const bool output_moved = Animate(target_output_, shown_output_, output_wobble_, output_step_);
        const bool drain_moved = Animate(target_drain_, shown_drain_, drain_wobble_, drain_step_);
        if (output_moved || drain_moved) FlagPowerRedraw();
    }
    RadarMap::AI(key, x, y);
}

// The offset applies once the target is reached, and step mirrors it for a falling reading. Rising
// to 39, the counter running from 11 down to 0 draws 40, 41, 40, 39, 38, 37, 38, 39, 40, 39, 38,
// 39.
int32_t PowerBar::DrawnHeight(int32_t shown, int32_t target, int32_t wobble, int16_t step) {
    const int32_t offset = shown == target ? step * kWobble[Clamp(wobble, 0, kWobbleStart)] : 0;
    return Clamp(shown + offset, 0, kScaleHeight);
}

void PowerBar::Draw(bool complete) {
    if ((complete || (power_flags_ & kRedrawBit) != 0) && IsSidebarShown() && CurrentDrawSurface != nullptr) {
        // Cleared only when the gauge is painted, so a request made while the sidebar is hidden
        // waits until it is shown.
        power_flags_ &= static_cast<uint8_t>(~kRedrawBit);
        PixelView& view = *CurrentDrawSurface;
        ViewFillBox(view, kGaugeLeft, kGaugeTop, kGaugeRight, kGaugeBottom, kGaugeFill);
        ViewDrawBox(view, kGaugeLeft, kGaugeTop, kGaugeRight - 1, kGaugeBottom - 1, kGaugeLight);
        ViewDrawLine(view, 241, 91, 241, 197, kGaugeShade);
        ViewDrawLine(view, 241, 91, 245, 91, kGaugeShade);
        ViewDrawLine(view, kGaugeRight, kGaugeTop, kGaugeRight, kGaugeBottom, kGaugeShade);
        ViewDrawLine(view, kGaugeLeft, kGaugeBottom, kGaugeRight, kGaugeBottom, kGaugeShade);
        for (int32_t y = 95; y <= 195; y += 5) ViewDrawLine(view, 242, y, 244, y, kTickColour);

        const int32_t output = DrawnHeight(shown_output_, target_output_, output_wobble_, output_step_);
        const int32_t drain = DrawnHeight(shown_drain_, target_drain_, drain_wobble_, drain_step_);
        if (output != 0) {
            const int32_t power = PlayerHouse != nullptr ? PlayerHouse->PowerOutput() : 0;
            const int32_t used = PlayerHouse != nullptr ? PlayerHouse->PowerDrain() : 0;
            // With an output of 100, a drain of 201 gives RED, 101 to 200 YELLOW and up to 100
            // GREEN. The house's current powers decide, not the moving heights.
            const char* table = used > power * 2 ? "RED" : (used > power ? "YELLOW" : "GREEN");
            const uint8_t* colours = CurrentTheaterTable(table);
            // Recolours pixels already on the surface, so it has to follow the box and the ticks.
            // An output height of 39 covers y 160 to 198.
            if (colours != nullptr) ViewRemapRect(view, 241, kGaugeBottom - output, 5, output, colours);
        }
        // Drawn last so that it lies over the column; a drain height of 0 puts it at y 200.
        DrawShapeFrame(marker_shape_, 0, kGaugeLeft, kGaugeBottom + 1 - drain, 0, 0, nullptr, nullptr);
    }
    RadarMap::Draw(complete);
}

void PowerBar::EncodePointers() { RadarMap::EncodePointers(); }

void PowerBar::DecodePointers() { RadarMap::DecodePointers(); }

void PowerBar::RefreshCells(CellNumber cell, const int16_t* offsets) {
    if (offsets != nullptr && offsets[0] == kRefreshMarker) FlagPowerRedraw();
    RadarMap::RefreshCells(cell, offsets);
}

void PowerBar::WriteImage(RecordWriter& writer) const {
    RadarMap::WriteImage(writer);
    // This level adds 37 bytes: 1 of flags, 8 values of 4 and 2 steps of 2. ReadImage depends on
    // this order, in which the values have drain before output but the steps have output first.
    writer.Put8(power_flags_);
    for (const int32_t value : {last_drain_, last_output_, target_drain_, target_output_, shown_drain_,
                                shown_output_, drain_wobble_, output_wobble_}) {
        writer.Put32(static_cast<uint32_t>(value));
    }
    writer.Put16(static_cast<uint16_t>(output_step_));
    writer.Put16(static_cast<uint16_t>(drain_step_));
}

bool PowerBar::ReadImage(RecordReader& reader) {
    if (!RadarMap::ReadImage(reader)) return false;
    const uint8_t flags = reader.Get8();
    int32_t values[8];
    for (int32_t& value : values) value = static_cast<int32_t>(reader.Get32());
    const auto output_step = static_cast<int16_t>(reader.Get16());
    const auto drain_step = static_cast<int16_t>(reader.Get16());
    if (reader.Overflowed()) return false;
    // The last seen powers are -1 or a power; heights lie on the scale, wobbles on their table and
    // steps are a direction.
    if (values[0] < -1 || values[1] < -1) return false;
    for (int32_t i = 2; i < 6; ++i) {
        if (values[i] < 0 || values[i] > kScaleHeight) return false;
    }
    for (int32_t i = 6; i < 8; ++i) {
        if (values[i] < 0 || values[i] > kWobbleStart) return false;
    }
    if (output_step < -1 || output_step > 1 || drain_step < -1 || drain_step > 1) return false;
    // Assigned after all the checks, so a rejected image leaves this level's readings as they
    // were, although RadarMap's part has been read by then.
    power_flags_ = flags;
    last_drain_ = values[0];
    last_output_ = values[1];
    target_drain_ = values[2];
    target_output_ = values[3];
    shown_drain_ = values[4];
    shown_output_ = values[5];
    drain_wobble_ = values[6];
    output_wobble_ = values[7];
    output_step_ = output_step;
    drain_step_ = drain_step;
    return true;
}
