/*
 * Runs the two build strips, with the progress of their jobs, and the repair, sell and map
 * buttons. Sidebar hands its work to the PowerBar base and to both strips, and picks the strip for
 * an entry by its kind. Button presses reach AI as key codes made from widget ids; the strips turn
 * theirs into scroll requests, which Scroll works off over several calls. Changes set redraw bits
 * that Draw tests and clears, and the strips are drawn only when the sidebar's own bit is set or
 * the draw is complete. An entry refers to its factory by pool index, -1 for none.
 */
#include "interface/sidebar.h"

#include "core/draw_primitives.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "interface/box_drawing.h"
#include "interface/name_lookups.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"
#include "objects/aircraft_type.h"
#include "objects/building_type.h"
#include "objects/combat_type.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/special_weapon.h"

namespace {

constexpr int32_t kStripWindow = 4;
// The strip window's corner on the screen. DrawShapeFrame takes positions relative to its window,
// so the strips subtract this corner, while the box fills use the strips' own coordinates
// directly.
constexpr int32_t kStripWindowX = 248;
constexpr int32_t kStripWindowY = 91;
constexpr int32_t kStripBottom = 198;
constexpr uint8_t kSidebarFill = 14;
constexpr int32_t kSpeechNewOption = 5;  // NEWOPT1
constexpr int32_t kHelpHideColour = 5;
constexpr uint32_t kButtonStyle = kPrint6Point | kPrintEdgeFull;
constexpr uint32_t kIconFlags = 0x10;
// The icon flags plus 0x1000, which draws through the ghost table; DrawShapeFrame drops that bit
// when it is given no table.
constexpr uint32_t kClockFlags = 0x1010;
constexpr int32_t kReadyPip = 3;
constexpr int32_t kHoldPip = 4;
constexpr int32_t kNoRemapUnitTypes[] = {10, 16};

// The key code under which a widget's press arrives in AI: its id with the report bit set.
uint16_t Report(int32_t id) { return static_cast<uint16_t>(kWidgetReport | id); }

// The side's factory of a production kind, -1 none.
int32_t CurrentFactoryOfKind(const House& house, int32_t kind) {
    const int32_t slot = ProductionSlotOf(kind);
    return slot < 0 ? -1 : house.FactoryIndex(slot);
}

// Whether the player's side has a factory for an entry's type, one that is busy (in radio contact,
// as a factory is while its product drives out) counting too.
bool HasFactoryFor(const SidebarEntry& entry) {
    if (PlayerHouse == nullptr) return false;
    const HouseId house = PlayerHouse->Id();
    const auto id = static_cast<int8_t>(entry.id);
    const Building* factory = nullptr;
    // An id without a type leaves the factory null, so the entry counts as not buildable and
    // Recheck drops it. Both the object kind and the type kind of each class are accepted.
    switch (entry.kind) {
        case kKindInfantry:
        case kKindInfantryType:
            if (const InfantryType* type = InfantryTypeAt(id))
                factory = type->FindFactory(house, false, true);
            break;
        case kKindUnit:
        case kKindUnitType:
            if (const UnitType* type = UnitTypeAt(id)) factory = type->FindFactory(house, false, true);
            break;
        case kKindAircraft:
        case kKindAircraftType:
            if (const AircraftType* type = AircraftTypeAt(id)) factory = type->FindFactory(house, false);
            break;
        case kKindBuilding:
        case kKindBuildingType:
            if (const BuildingType* type = BuildingTypeAt(id))
                factory = type->FindFactory(house, false, true);
            break;
        default: break;
    }
    return factory != nullptr;
}

const SpecialWeaponCharge* ChargeOf(int32_t weapon) {
    return PlayerHouse != nullptr ? PlayerHouse->Charge(weapon) : nullptr;
}

// The colours of the player's side an icon takes: vehicles (but two plain types) and aircraft in the
// side's own colours, buildings in the side's colours, infantry as drawn.
const uint8_t* IconRemap(const SidebarEntry& entry) {
    if (PlayerHouse == nullptr) return nullptr;
    switch (entry.kind) {
        case kKindUnitType: {
            bool own = true;
            // Vehicle types 10 and 16 clear the flag and so take the same remap call as buildings.
            for (const int32_t plain : kNoRemapUnitTypes) own = own && entry.id != plain;
            return HouseColorRemap(*PlayerHouse, own, false);
        }
        case kKindAircraftType: return HouseColorRemap(*PlayerHouse, true, false);
        case kKindBuildingType: return HouseColorRemap(*PlayerHouse, false, false);
        default: return nullptr;
    }
}

}  // namespace

// Null for -1, the mark of an entry without a job, and for an index past the pool, so callers can
// pass an entry's factory field unchecked.
Factory* EntryFactory(int32_t index) {
    if (index < 0 || index >= FactoryPool.Capacity()) return nullptr;
    return FactoryPool.ObjectAtIndex(static_cast<uint32_t>(index));
}

// ---- Strips ----

void StripArrow::Place(int32_t id, int32_t x, int32_t y) {
    id_ = id;
    x_ = x;
    y_ = y;
}

void StripArrow::Release() {
    pressed_ = false;
    FlagToRedraw();
}

// Must run before the strip is drawn, since drawing reaches the shapes and the clock table through
// sidebar_. The index also tells the strips' arrow ids apart and is compared when a saved image is
// read.
void SidebarStrip::Setup(Sidebar& sidebar, int32_t index, int32_t x, int32_t y) {
    sidebar_ = &sidebar;
    index_ = index;
    x_ = x;
    y_ = y;
    for (int32_t i = 0; i < kCellsShown; ++i) cells_[i].Setup(*this, i);
}

void SidebarStrip::Init() {
    // Only a pending redraw survives; the scrolling and producing bits go with the entries they
    // described. The factories named by the old entries are not abandoned here.
    flags_ &= kRedraw;
    first_shown_ = 0;
    scroll_request_ = 0;
    scroll_offset_ = 0;
    count_ = 0;
    for (SidebarEntry& entry : entries_) entry = SidebarEntry{};
}

void SidebarStrip::ResetButtons() {
    up_.Place(kUpArrowId + index_, x_ + 2, y_ + 97);
    down_.Place(kDownArrowId + index_, x_ + 18, y_ + 97);
    up_.SetShape(RetrieveMixData("STRIPUP.SHP"));
    down_.SetShape(RetrieveMixData("STRIPDN.SHP"));
    for (int32_t i = 0; i < kCellsShown; ++i) cells_[i].Setup(*this, i);
}

// Appends an entry with no factory. A full strip or a pair of id and kind already listed is
// refused, and SetFactory relies on that: it stops at the first match.
bool SidebarStrip::Add(int32_t id, uint8_t kind) {
    if (count_ >= kMaxEntries) return false;
    for (int32_t i = 0; i < count_; ++i) {
        if (entries_[i].id == id && entries_[i].kind == kind) return false;
    }
    // Nothing is announced while a scenario is being set up, nor for special weapons.
    if (ScenarioSetupDepth == 0 && kind != kSpecialWeaponKind) SaySpeech(kSpeechNewOption);
    entries_[count_++] = SidebarEntry{id, kind, -1};
    FlagToRedraw();
    return true;
}

// Drops the entries that can no longer be built or fired and closes the gaps in place, keeping the
// order. The write position never passes the read position, so no unread entry is overwritten: if
// the second of three goes, the third moves to slot 1 and slot 2 is cleared. The factory index
// moves along with its entry.
bool SidebarStrip::Recheck() {
    bool dropped = false;
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i) {
        const SidebarEntry& entry = entries_[i];
        bool buildable = false;
        if (entry.kind == kSpecialWeaponKind) {
            const SpecialWeaponCharge* charge = ChargeOf(entry.id);
            buildable = charge != nullptr && charge->IsPresent();
        } else {
            buildable = HasFactoryFor(entry);
        }
        if (buildable) {
            entries_[kept++] = entry;
        } else {
            dropped = true;
        }
    }
    for (int32_t i = kept; i < count_; ++i) entries_[i] = SidebarEntry{};
    count_ = kept;
    if (dropped) {
        // A shorter list could leave the first shown row past its end, so the strip returns to the
        // top and forgets any scroll under way or still requested.
        first_shown_ = 0;
        flags_ &= static_cast<uint8_t>(~(kScrolling | kScrollingLater));
        scroll_request_ = 0;
        scroll_offset_ = 0;
        FlagToRedraw();
    }
    return dropped;
}

bool SidebarStrip::SetFactory(int32_t id, uint8_t kind, int32_t factory) {
    for (int32_t i = 0; i < count_; ++i) {
        SidebarEntry& entry = entries_[i];
        if (entry.id != id || entry.kind != kind) continue;
        entry.factory = factory;
        // AI checks production only while this bit is set; AbandonFactory clears it once no entry
        // has a factory.
        flags_ |= kProducing;
        FlagToRedraw();
        return true;
    }
    return false;
}

// Ends the job of each entry that uses this factory and returns whether one did. The pass covers
// the whole list even after a match, because it must also learn whether another entry still has a
// factory.
bool SidebarStrip::AbandonFactory(int32_t factory) {
    bool matched = false;
    bool any_left = false;
    for (int32_t i = 0; i < count_; ++i) {
        SidebarEntry& entry = entries_[i];
        // Without the test against 0, a call with -1 would match every idle entry.
        if (entry.factory == factory && factory >= 0) {
            // The entry lets go of its index even when the pool has no object there.
            if (Factory* job = EntryFactory(factory)) ::AbandonFactory(*job);
            entry.factory = -1;
            matched = true;
        }
        any_left = any_left || entry.factory >= 0;
    }
    if (matched) FlagToRedraw();
    if (!any_left) flags_ &= static_cast<uint8_t>(~kProducing);
    return matched;
}

// Works off scroll_request_ one row at a time: negative moves toward the start of the list,
// positive toward its end. A new row is taken only when none is in motion, and its first movement
// happens in the same call. Requests past either end are dropped together: with two more entries
// than cells, five requests down from the top scroll two rows and the other three are lost.
void SidebarStrip::Scroll() {
    if ((flags_ & kScrolling) == 0 && scroll_request_ != 0) {
        if (count_ <= kCellsShown) {
            scroll_request_ = 0;
        } else if (scroll_request_ < 0) {
            if (first_shown_ == 0) {
                scroll_request_ = 0;
            } else {
                ++scroll_request_;
                // Going up, the first row changes at the start and slides into view while the
                // offset grows from 0 to kCellHeight. Going down, the offset starts at kCellHeight
                // and the first row changes only when it has run out.
                --first_shown_;
                scroll_offset_ = 0;
                flags_ = static_cast<uint8_t>((flags_ | kScrolling) & ~kScrollingLater);
            }
        } else if (first_shown_ + kCellsShown >= count_) {
            scroll_request_ = 0;
        } else {
            --scroll_request_;
            scroll_offset_ = kCellHeight;
            flags_ |= kScrolling | kScrollingLater;
        }
    }
    if ((flags_ & kScrolling) == 0) return;
    if ((flags_ & kScrollingLater) != 0) {
        scroll_offset_ -= kScrollStep;
        if (scroll_offset_ <= 0) {
            flags_ &= static_cast<uint8_t>(~(kScrolling | kScrollingLater));
            ++first_shown_;
        }
    } else {
        scroll_offset_ += kScrollStep;
        if (scroll_offset_ >= kCellHeight) flags_ &= static_cast<uint8_t>(~kScrolling);
    }
    FlagToRedraw();
}

// Returns whether the strip needs the sidebar redrawn, through a scroll or a change in production.
// The arrow ids carry the strip's index, so a press on the other strip's arrows matches nothing
// here.
bool SidebarStrip::AI(int32_t key) {
    if (key == Report(kUpArrowId + index_)) {
        up_.Release();
        --scroll_request_;
    } else if (key == Report(kDownArrowId + index_)) {
        down_.Release();
        ++scroll_request_;
    }
    // Taken before Scroll, which clears the bit on the call that finishes a row; that last
    // position must still be reported so that it gets drawn.
    const bool was_scrolling = (flags_ & kScrolling) != 0;
    Scroll();
    const bool scrolled = was_scrolling || (flags_ & kScrolling) != 0;
    const bool produced = (flags_ & kProducing) != 0 && CheckProduction();
    return scrolled || produced;
}

void SidebarStrip::Draw(bool complete) {
    if ((flags_ & kRedraw) == 0 && !complete) return;
    flags_ &= static_cast<uint8_t>(~kRedraw);
    if (CurrentDrawSurface == nullptr) return;
    ViewFillBox(*CurrentDrawSurface, x_ + 1, y_ + 1, x_ + 35, kStripBottom, kSidebarFill);
    up_.Draw(true);
    down_.Draw(true);
    const bool scrolling = (flags_ & kScrolling) != 0;
    // While a row is in motion, parts of two rows show at the top and bottom, so one more cell is
    // drawn and the window cuts off what sticks out.
    const int32_t cells = scrolling ? kCellsShown + 1 : kCellsShown;
    // How far the rows sit above their resting place. A scroll down goes from 0 to a full cell, at
    // which point first_shown_ steps on and the shift returns to 0; a scroll up goes from a full
    // cell back to 0. The picture therefore does not jump when the first row changes.
    const int32_t shift = scrolling ? kCellHeight - scroll_offset_ : 0;
    const Sidebar::Shapes& shapes = sidebar_->StripShapes();
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t index = first_shown_ + i;
        const int32_t x = x_ + 2 - kStripWindowX;
        const int32_t y = y_ + kCellHeight * i - shift - kStripWindowY;
        // Cells past the end of the list, the extra one included, show the empty strip picture.
        if (index >= count_) {
            DrawShapeFrame(shapes.strip, 0, x, y, kStripWindow, 0, nullptr, nullptr);
        } else {
            DrawEntry(entries_[index], x, y);
        }
    }
}

// Draws one icon and its state at a position relative to the strip window. Order matters: the
// clock goes over the icon, and the pip over the clock. A special weapon takes its state from the
// house's charge, anything else from its factory.
void SidebarStrip::DrawEntry(const SidebarEntry& entry, int32_t x, int32_t y) {
    const Sidebar::Shapes& shapes = sidebar_->StripShapes();
    const uint8_t* clock_table = sidebar_->ClockTable();
    // The pips sit centred near the bottom of the icon.
    const int32_t pip_x = x + 15;
    const int32_t pip_y = y + 20;
    const auto pip = [&](int32_t frame) {
        DrawShapeFrame(shapes.pips, frame, pip_x, pip_y, kStripWindow, kFrameCentre, nullptr, nullptr);
    };
    const auto clock = [&](int32_t frame) {
        DrawShapeFrame(shapes.clock, frame, x, y, kStripWindow, kClockFlags, nullptr, clock_table);
    };
    if (entry.kind == kSpecialWeaponKind) {
        const int32_t weapon = entry.id;
        // Weapon ids start at 1 and the pictures at 0; another id gets no icon but still shows its
        // charge, if the house has one.
        if (weapon >= 1 && weapon <= 3)
            DrawShapeFrame(shapes.weapons[weapon - 1], 0, x, y, kStripWindow, kIconFlags, nullptr, nullptr);
        const SpecialWeaponCharge* charge = ChargeOf(weapon);
        if (charge == nullptr) return;
        if (charge->IsReady()) {
            pip(kReadyPip);
        } else {
            clock(ChargeProgress(*charge) + 1);
        }
        return;
    }
    const CombatType* type = TypeFromKind(entry.kind, static_cast<int8_t>(entry.id));
    if (type == nullptr) {
        DrawShapeFrame(shapes.strip, 0, x, y, kStripWindow, 0, nullptr, nullptr);
        return;
    }
    const uint8_t* remap = IconRemap(entry);
    // The remap table is passed as the fade table, and the fade flag is set only when there is
    // one, so infantry are drawn in their own colours.
    DrawShapeFrame(static_cast<const uint8_t*>(type->IconShape()), 0, x, y, kStripWindow,
                   kIconFlags | (remap != nullptr ? kFrameFade : 0), remap, nullptr);
    if (const Factory* job = EntryFactory(entry.factory)) {
        if (FactoryHasCompleted(*job)) {
            pip(kReadyPip);
            return;
        }
        // Frame 0 of the clock is kept for an entry that is blocked by another job, so stage 0
        // draws frame 1. A job that is not running shows both its clock and the hold pip.
        clock(FactoryStage(*job) + 1);
        if (!FactoryIsRunning(*job)) pip(kHoldPip);
        return;
    }
    // This entry has no job, but the side's factory for its kind is taken: the icon is covered
    // with clock frame 0.
    if (PlayerHouse != nullptr && CurrentFactoryOfKind(*PlayerHouse, entry.kind) >= 0) clock(0);
}

void SidebarStrip::WriteImage(RecordWriter& writer) const {
    writer.Put32(static_cast<uint32_t>(x_));
    writer.Put32(static_cast<uint32_t>(y_));
    writer.Put32(static_cast<uint32_t>(index_));
    writer.Put8(flags_);
    writer.Put32(static_cast<uint32_t>(first_shown_));
    writer.Put32(static_cast<uint32_t>(scroll_request_));
    writer.Put32(static_cast<uint32_t>(scroll_offset_));
    writer.Put32(static_cast<uint32_t>(count_));
    // All slots are written, used or not, so the image has the same length whatever the count.
    // ReadImage must take the fields in this same order.
    for (const SidebarEntry& entry : entries_) {
        writer.Put32(static_cast<uint32_t>(entry.id));
        writer.Put8(entry.kind);
        writer.Put32(static_cast<uint32_t>(entry.factory));
    }
}

// Reads into locals and assigns only after every check has passed, so a refused image leaves the
// strip as it was.
bool SidebarStrip::ReadImage(RecordReader& reader) {
    const auto x = static_cast<int32_t>(reader.Get32());
    const auto y = static_cast<int32_t>(reader.Get32());
    const auto index = static_cast<int32_t>(reader.Get32());
    const uint8_t flags = reader.Get8();
    const auto first = static_cast<int32_t>(reader.Get32());
    const auto request = static_cast<int32_t>(reader.Get32());
    const auto offset = static_cast<int32_t>(reader.Get32());
    const auto count = static_cast<int32_t>(reader.Get32());
    SidebarEntry entries[kMaxEntries];
    for (SidebarEntry& entry : entries) {
        entry.id = static_cast<int32_t>(reader.Get32());
        entry.kind = reader.Get8();
        entry.factory = static_cast<int32_t>(reader.Get32());
    }
    if (reader.Overflowed()) return false;
    // The strip stays where the sidebar put it; counts, scroll and factories lie in their ranges.
    if (x != x_ || y != y_ || index != index_ || count < 0 || count > kMaxEntries || first < 0 ||
        (count > 0 && first >= count) || (count == 0 && first != 0) || offset < 0 || offset > kCellHeight ||
        request < -kMaxEntries || request > kMaxEntries) {
        return false;
    }
    // Only entries within the count are checked, since the slots after them are reset below
    // instead of being taken from the image.
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].factory < -1 || entries[i].factory >= kFactoryPoolCapacity) return false;
    }
    flags_ = flags;
    first_shown_ = first;
    scroll_request_ = request;
    scroll_offset_ = offset;
    count_ = count;
    for (int32_t i = 0; i < kMaxEntries; ++i) entries_[i] = i < count ? entries[i] : SidebarEntry{};
    return true;
}

// ---- The sidebar level ----

SidebarRegion::SidebarRegion(Sidebar& sidebar)
    : Widget(248, 77, 79, 122, kInputLeftUp, Sticky::kNo), sidebar_(sidebar) {}

Sidebar::Sidebar()
    : repair_(kRepairId, 10, kButtonStyle, 242, 79, 32, 9),
      sell_(kSellId, 5, kButtonStyle, 276, 79, 20, 9),
      map_(kMapId, 612, kButtonStyle, 298, 79, 20, 9),
      region_(*this) {
    // The position given here must match the one in a saved image, or ReadImage refuses it. Strip
    // 0 takes the buildings and strip 1 everything else, as StripIndexForKind decides.
    strips_[0].Setup(*this, 0, 248, 90);
    strips_[1].Setup(*this, 1, 283, 90);
    SetTextWindowRect(kStripWindow, kStripWindowX, kStripWindowY, 80, 95);
}

// Special weapons share strip 1 with infantry, vehicles and aircraft.
int32_t Sidebar::StripIndexForKind(int32_t kind) {
    return kind == kKindBuilding || kind == kKindBuildingType ? 0 : 1;
}

void Sidebar::OneTimeInit() {
    PowerBar::OneTimeInit();
    LoadStripShapes();
}

void Sidebar::LoadStripShapes() {
    shapes_.strip = RetrieveMixData("STRIP.SHP");
    shapes_.clock = RetrieveMixData("CLOCK.SHP");
    shapes_.pips = RetrieveMixData("PIPS.SHP");
    shapes_.weapons[0] = RetrieveMixData("IONICON.SHP");
    shapes_.weapons[1] = RetrieveMixData("ATOMICON.SHP");
    shapes_.weapons[2] = RetrieveMixData("BOMBICON.SHP");
}

void Sidebar::Init() {
    PowerBar::Init();
    // The shown bit has to survive until Activate: with it already cleared, Activate would see no
    // change and leave the widgets and the view as they were.
    sidebar_flags_ = static_cast<uint8_t>((sidebar_flags_ | kRedraw) & ~kBuildingsOwned);
    for (SidebarStrip& strip : strips_) strip.Init();
    Activate(0);
}

void Sidebar::ResetButtons() {
    PowerBar::ResetButtons();
    repair_.SetTextById(10, TextButton::Resize::kNo);
    sell_.SetTextById(5, TextButton::Resize::kNo);
    map_.SetTextById(612, TextButton::Resize::kNo);
    FollowRadarWithMapButton();
    for (SidebarStrip& strip : strips_) strip.ResetButtons();
    if (IsSidebarShown()) ShowWidgets();
}

// The map button is usable with a radar, or in a multiplayer game, where it can show the players'
// names without one. Returns true only when the state changed, so the caller knows to redraw.
bool Sidebar::FollowRadarWithMapButton() {
    const bool usable = IsRadarPresent() || IsMultiplayer();
    if (usable == !map_.IsDisabled()) return false;
    if (usable) {
        map_.Enable();
    } else {
        map_.Disable();
    }
    return true;
}

void Sidebar::LoadTheater(int32_t theater) {
    PowerBar::LoadTheater(theater);
    // The shapes are looked up again too, in case the archives were opened anew since.
    LoadPowerShapes();
    LoadStripShapes();
    // The table is read again only for another theater or after a failed read.
    if (clock_table_loaded_ && theater == clock_theater_) return;
    // A theater number outside 0 to 3 uses the Desert table, but the number asked for is what is
    // remembered, so asking for it again does not read the file twice.
    const Theater row = theater >= 0 && theater <= 3 ? static_cast<Theater>(theater) : Theater::Desert;
    clock_theater_ = theater;
    clock_table_loaded_ = false;
    const char* name = FadeTableFileName("CLOCK", row);
    if (name == nullptr) return;
    GameFile file(name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return;
    // A short read counts as a failure; the flag stays false and the next call tries again.
    clock_table_loaded_ =
        file.Read(clock_table_, sizeof clock_table_) == static_cast<int32_t>(sizeof clock_table_);
    file.Close();
}

// Mode 1 shows the sidebar, -1 switches it, and any other value hides it. Returns whether it was
// shown before the call. During playback the state stays as it is.
bool Sidebar::Activate(int32_t mode) {
    const bool was_shown = IsSidebarShown();
    if (PlaybackOn) return was_shown;
    const bool show = mode == 1 || (mode == -1 && !was_shown);
    if (show == was_shown) return was_shown;
    if (show) {
        sidebar_flags_ |= kShown;
        SetViewDimensions(0, 8, 10, -1);
        FlagSidebarRedraw();
        ShowHelp(nullptr, 0, 0, kHelpHideColour, false);
        ShowWidgets();
    } else {
        sidebar_flags_ &= static_cast<uint8_t>(~kShown);
        ShowHelp(nullptr, 0, 0, kHelpHideColour, false);
        SetViewDimensions(0, 8, -1, -1);
        HideWidgets();
    }
    FlagToRedraw(true);
    return was_shown;
}

// Puts the sidebar's widgets into the input list, together with the radar's button and the base
// level's. HideWidgets must remove the same set, or a hidden sidebar would go on taking clicks.
void Sidebar::ShowWidgets() {
    for (ScreenButton* entry : {&repair_entry_, &sell_entry_, &map_entry_}) AddButtons(entry);
    for (SidebarStrip& strip : strips_) {
        for (int32_t i = 0; i < SidebarStrip::kScreenEntries; ++i) AddButtons(strip.ScreenEntries(i));
    }
    AddButtons(&region_entry_);
    AddButtons(&RadarButtonEntry());
    AddButtons(&ButtonEntry());
}

void Sidebar::HideWidgets() {
    for (ScreenButton* entry : {&repair_entry_, &sell_entry_, &map_entry_}) RemoveButtons(entry);
    for (SidebarStrip& strip : strips_) {
        for (int32_t i = 0; i < SidebarStrip::kScreenEntries; ++i) RemoveButtons(strip.ScreenEntries(i));
    }
    RemoveButtons(&region_entry_);
    RemoveButtons(&RadarButtonEntry());
    RemoveButtons(&ButtonEntry());
}

// Sets the bit at all three levels, because Draw tests the sidebar's own bit first and then each
// strip tests its own.
void Sidebar::FlagSidebarRedraw() {
    sidebar_flags_ |= kRedraw;
    for (SidebarStrip& strip : strips_) strip.FlagToRedraw();
    FlagToRedraw(false);
}

bool Sidebar::AddToStrip(int32_t id, int32_t kind) {
    if (!strips_[StripIndexForKind(kind)].Add(id, static_cast<uint8_t>(kind))) return false;
    // A new entry opens a hidden sidebar; a refused one changes nothing.
    Activate(1);
    FlagSidebarRedraw();
    return true;
}

void Sidebar::RecheckStrips() {
    // Both results are taken before they are combined, so that a drop in the left strip does not
    // skip the check of the right one.
    const bool left = strips_[0].Recheck();
    const bool right = strips_[1].Recheck();
    if (left || right) FlagSidebarRedraw();
}

bool Sidebar::SetFactory(int32_t id, int32_t kind, int32_t factory) {
    if (!strips_[StripIndexForKind(kind)].SetFactory(id, static_cast<uint8_t>(kind), factory)) return false;
    FlagSidebarRedraw();
    return true;
}

void Sidebar::AbandonFactory(int32_t factory, int32_t kind) {
    if (strips_[StripIndexForKind(kind)].AbandonFactory(factory)) FlagSidebarRedraw();
}

void Sidebar::SetBuildingsOwned(int32_t mode) {
    const bool was = (sidebar_flags_ & kBuildingsOwned) != 0;
    const bool now = mode == -1 ? !was : mode != 0;
    // AI calls this on each pass with the shown sidebar, so an unchanged state must end here, or
    // the sidebar would be redrawn every time.
    if (now == was) return;
    sidebar_flags_ =
        static_cast<uint8_t>(now ? sidebar_flags_ | kBuildingsOwned : sidebar_flags_ & ~kBuildingsOwned);
    FlagSidebarRedraw();
    // With the last building gone, the help text is taken away and the cursor goes back to the
    // default.
    if (!now) {
        ShowHelp(nullptr, 0, 0, kHelpHideColour, false);
        SetDefaultCursor(0, false);
    }
}

void Sidebar::ActOnButtons(int32_t key) {
    if (key == Report(kRepairId)) {
        SetRepairMode(-1);
    } else if (key == Report(kSellId)) {
        SetSellMode(-1);
    } else if (key == Report(kMapId)) {
        ActOnMapButton();
    }
}

// With a radar in a multiplayer game, the first press shows the names, the second hides them and
// zooms, and once zoomed a press goes straight to the zoom. With a radar in a single-player game
// each press switches the zoom; without one, a press only switches the names, and only in a
// multiplayer game.
void Sidebar::ActOnMapButton() {
    if (!IsRadarPresent()) {
        if (IsMultiplayer()) SetPlayerNamesMode(!IsPlayerNamesMode());
        return;
    }
    // In a multiplayer game the names of the players come first, and the zoom with the next press.
    if (!IsRadarZoomed() && IsMultiplayer()) {
        if (!IsPlayerNamesMode()) {
            SetPlayerNamesMode(true);
            return;
        }
        SetPlayerNamesMode(false);
    }
    ToggleZoom(ViewTopLeftCell());
}

void Sidebar::AI(int32_t& key, int32_t x, int32_t y) {
    if (key == kKeyTab) Activate(-1);
    // The strips run even while the sidebar is hidden, so scrolling and production checks go on
    // without it.
    const bool left = strips_[0].AI(key);
    const bool right = strips_[1].AI(key);
    if (IsSidebarShown()) {
        if (key == kKeyKeypadDown || key == kKeyKeypadUp) {
            const int32_t direction = key == kKeyKeypadDown ? 1 : -1;
            for (SidebarStrip& strip : strips_) strip.RequestScroll(direction);
            // The key is used up here, so the base level's AI below does not act on it as well.
            key = 0;
        }
        const bool owns = PlayerHouse != nullptr && PlayerHouse->Census(CensusClass::Building).all != 0;
        SetBuildingsOwned(owns ? 1 : 0);
        ActOnButtons(key);
        // A radar built, or lost, during the mission shows on the map button at once.
        if (FollowRadarWithMapButton() || left || right) FlagSidebarRedraw();
    }
    PowerBar::AI(key, x, y);
}

void Sidebar::Draw(bool complete) {
    // The base level draws first, so the sidebar's fill and buttons lie on top of it.
    PowerBar::Draw(complete);
    if (IsSidebarShown() && ((sidebar_flags_ & kRedraw) != 0 || complete) && CurrentDrawSurface != nullptr) {
        ViewFillBox(*CurrentDrawSurface, 240, 77, 319, 89, kSidebarFill);
        DrawBox(248, 90, 72, 110, 1, BoxFill::kNone);
        repair_.Draw(true);
        sell_.Draw(true);
        map_.Draw(true);
        for (SidebarStrip& strip : strips_) strip.Draw(complete);
    }
    // Cleared even when the sidebar is hidden; Activate sets it again when the sidebar is shown.
    sidebar_flags_ &= static_cast<uint8_t>(~kRedraw);
}

void Sidebar::EncodePointers() { PowerBar::EncodePointers(); }

void Sidebar::DecodePointers() { PowerBar::DecodePointers(); }

void Sidebar::RefreshCells(CellNumber cell, const int16_t* offsets) {
    // The marker as first offset asks for the sidebar to be redrawn; the call goes on to the base
    // level either way.
    if (offsets != nullptr && offsets[0] == kRefreshMarker) FlagSidebarRedraw();
    PowerBar::RefreshCells(cell, offsets);
}

void Sidebar::WriteImage(RecordWriter& writer) const {
    PowerBar::WriteImage(writer);
    for (const SidebarStrip& strip : strips_) strip.WriteImage(writer);
    writer.Put8(sidebar_flags_);
}

bool Sidebar::ReadImage(RecordReader& reader) {
    // The levels are read in the order WriteImage put them: base, strips, then this level's flags.
    if (!PowerBar::ReadImage(reader)) return false;
    for (SidebarStrip& strip : strips_) {
        if (!strip.ReadImage(reader)) return false;
    }
    const uint8_t flags = reader.Get8();
    if (reader.Overflowed()) return false;
    // The redraw bit is forced so that the loaded state appears whatever the image held. The
    // widgets are not touched here; ResetButtons adds them when the shown bit is set.
    sidebar_flags_ = flags | kRedraw;
    return true;
}
