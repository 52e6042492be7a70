/*
 * Draws the bar at the top of the battle screen and handles its two tabs and the credits counter
 * between them. TabBar is a level above Sidebar: its methods pass on to that level and add their
 * own part, and AI does its part first so that a click on a tab can be taken out of the key before
 * the sidebar sees it. The counter runs toward the player's money in small steps, with its flags
 * carrying the redraw and the tick sound from AI to Draw.
 */
#include "interface/tab_bar.h"

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"
#include "media/sound_effects.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

constexpr uint8_t kBarColour = 12;
constexpr uint8_t kCreditsFill = 14;
constexpr uint8_t kTextColour = 15;
constexpr uint32_t kTabStyle = kPrintDialogFont | kPrintCentre;
constexpr int32_t kOptionsText = 179;
constexpr int32_t kSidebarText = 178;
constexpr int32_t kTickUp = 69;    // TONE15
constexpr int32_t kTickDown = 70;  // TONE16
constexpr int32_t kTickVolume = 25;
constexpr int32_t kLeftTabEnd = 80;
constexpr int32_t kRightTabStart = 240;
// A hidden option lets the top row of pixels over the tabs take clicks too.

}  // namespace

// Moves the shown amount one step toward the real one, or straight to it and without a sound when
// instant. Debt counts as 0.
void CreditsDisplay::AI(bool instant) {
    const int32_t money = PlayerHouse != nullptr ? MoneyOnHand(*PlayerHouse) : 0;
    current = money < 0 ? 0 : money;
    if (current == shown) return;
    if (instant) {
        shown = current;
        flags &= static_cast<uint8_t>(~kTick);
    } else {
        // A delay of 1 drops to 0 here and lets the step through, so the value set below does not
        // hold back the next call.
        if (delay != 0 && --delay != 0) return;
        // A step is 1/32 of the gap, at least 1 and at most kLargestStep. A gap of 20 divides to 0
        // and is raised to 1; a gap of 640 gives 20 if the limit allows. It cannot exceed the gap,
        // so the counter never overshoots.
        int32_t step = (current - shown) / 32;
        if (step < 0) step = -step;
        step = step < 1 ? 1 : (step > kLargestStep ? kLargestStep : step);
        const bool up = current > shown;
        shown += up ? step : -step;
        delay = 1;
        // The old direction is cleared first, or a falling count after a rising one would keep the
        // rising sound.
        flags = static_cast<uint8_t>((flags | kTick) & ~kCountedUp);
        if (up) flags |= kCountedUp;
    }
    flags |= kRedraw;
}

void CreditsDisplay::Draw(bool forced) {
    if (!forced && (flags & kRedraw) == 0) return;
    if ((flags & kTick) != 0) PlayEffect((flags & kCountedUp) != 0 ? kTickUp : kTickDown, kTickVolume, 1, 0);
    if (CurrentDrawSurface != nullptr) ViewFillBox(*CurrentDrawSurface, 180, 1, 220, 6, kCreditsFill);
    PrintFormatted("%ld", 200, 0, kTextColour, 0, kTabStyle, static_cast<long>(shown));
    // Clearing the tick here gives one sound per step, even if a forced draw follows.
    flags &= static_cast<uint8_t>(~(kRedraw | kTick));
}

TabBar::TabBar() = default;

void TabBar::OneTimeInit() {
    Sidebar::OneTimeInit();
    tab_shape_ = RetrieveMixData("TABS.SHP");
}

void TabBar::LoadTheater(int32_t theater) {
    Sidebar::LoadTheater(theater);
    tab_shape_ = RetrieveMixData("TABS.SHP");
}

// Both are needed: the own flag makes Draw repaint the tabs, and the call asks for a render in
// which Draw runs.
void TabBar::FlagTabRedraw() {
    tab_flags_ |= kRedraw;
    FlagToRedraw(false);
}

void TabBar::ClickTab(int32_t tab) {
    if (tab == 0) {
        QueueOptionsEvent();
    } else {
        Activate(-1);
    }
}

void TabBar::AI(int32_t& key, int32_t x, int32_t y) {
    const bool in_bar = y >= 0 && y <= 7 && x >= 1 && x <= 318;
    const bool top_row_counts =
        SpecialOptionOn(kSpecialTabBarEdge) && ((x >= 4 && x <= 79) || (x >= 241 && x <= 316));
    // Rows 1 to 7 count across the bar, row 0 only over the tabs and with the option on.
    if (in_bar && (y > 0 || top_row_counts)) {
        if (key == kKeyLeftButton) {
            // From x 80 to 240 no tab is hit, and the key stays for the levels below.
            const int32_t tab = x < kLeftTabEnd ? 0 : (x > kRightTabStart ? 1 : -1);
            if (tab >= 0) {
                ClickTab(tab);
                key = 0;
            }
        }
        SetCursorShape(0, false);
    }
    credits_.AI(false);
    if ((credits_.flags & CreditsDisplay::kRedraw) != 0) FlagToRedraw(false);
    Sidebar::AI(key, x, y);
}

void TabBar::Draw(bool complete) {
    // The sidebar level draws first, so the bar ends up on top of it.
    Sidebar::Draw(complete);
    const bool redraw = complete || (tab_flags_ & kRedraw) != 0;
    if (redraw && CurrentDrawSurface != nullptr) {
        PixelView& view = *CurrentDrawSurface;
        ViewFillBox(view, 0, 0, 319, 6, kBarColour);
        for (const int32_t x : {0, 240, 160}) DrawShapeFrame(tab_shape_, 0, x, 0, 0, 0, nullptr, nullptr);
        ViewDrawLine(view, 0, 7, 319, 7, kBarColour);
        PrintTextId(kOptionsText, 40, 0, kTextColour, 0, kTabStyle);
        PrintTextId(kSidebarText, 280, 0, kTextColour, 0, kTabStyle);
    }
    // Repainting the bar wipes the number, so the credits are then forced even if unchanged.
    credits_.Draw(redraw);
    tab_flags_ &= static_cast<uint8_t>(~kRedraw);
}

void TabBar::EncodePointers() { Sidebar::EncodePointers(); }

void TabBar::DecodePointers() { Sidebar::DecodePointers(); }

// The order and widths must match ReadImage: after the sidebar's part come 4 + 4 + 1 + 4 + 1 = 14
// bytes.
void TabBar::WriteImage(RecordWriter& writer) const {
    Sidebar::WriteImage(writer);
    writer.Put32(static_cast<uint32_t>(credits_.current));
    writer.Put32(static_cast<uint32_t>(credits_.shown));
    writer.Put8(credits_.flags);
    writer.Put32(static_cast<uint32_t>(credits_.delay));
    writer.Put8(tab_flags_);
}

bool TabBar::ReadImage(RecordReader& reader) {
    if (!Sidebar::ReadImage(reader)) return false;
    const auto current = static_cast<int32_t>(reader.Get32());
    const auto shown = static_cast<int32_t>(reader.Get32());
    const uint8_t flags = reader.Get8();
    const auto delay = static_cast<int32_t>(reader.Get32());
    const uint8_t tab_flags = reader.Get8();
    // The values are held in locals until this test, so a short or out-of-range image leaves this
    // level's fields as they were. AI produces no negative amount and no delay above 1.
    if (reader.Overflowed() || current < 0 || shown < 0 || delay < 0 || delay > 1) return false;
    credits_.current = current;
    credits_.shown = shown;
    credits_.flags = flags;
    credits_.delay = delay;
    // The redraw flag is added whatever was stored, so the tabs are repainted after loading.
    tab_flags_ = tab_flags | kRedraw;
    return true;
}
