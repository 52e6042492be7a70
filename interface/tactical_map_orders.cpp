// The battlefield's mouse commands: the action a click would do under the mouse, selection by click
// and band, the orders handed to the selected objects, the events of the sell, repair, special-weapon
// and placement clicks, and the placement cursor's footprint.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/keyboard.h"
#include "core/mouse.h"
#include "interface/game_text.h"
#include "interface/tactical_map.h"
#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/object_type.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/scenario.h"

// Turns each mouse event on the view into cursor shapes, selection changes and queued game events.
// The tactical button hands an event to HandleViewMouse, which finds the cell and object under the
// mouse, has ChooseMouseAction settle one action, and passes that to the hover, press, held and
// release operations. These share flags_: a press sets kBandPending, dragging adds kBandShown, and
// the release ends both, while the sell, repair and targeting bits override the ordinary action.
// Placing, selling, repairing and special weapons are not carried out here but queued as events.
// The placement cursor's state is mirrored into the level's fields, which are what a saved image
// holds.
TacticalButton TheTacticalButton;

namespace {

constexpr int32_t kScreenLastColumn = 319;
constexpr int32_t kScreenLastRow = 199;
// The input the tactical button takes: left press, held, release and up, and the right press.
constexpr uint32_t kTacticalInput =
    kInputLeftPress | kInputLeftHeld | kInputLeftRelease | kInputLeftUp | kInputRightPress;
// The band box starts once the mouse moves more than this many pixels from the press.
constexpr int32_t kBandThreshold = 4;
constexpr int32_t kSpeechCannotPlace = 6;
// A cell as a Target: kind 1 in the top four bits.
constexpr uint16_t kCellTargetBits = 0x1000;

// Help texts and their colours.
constexpr int32_t kUnseenHelpText = 181;
constexpr int32_t kUnseenHelpColour = 5;
constexpr uint32_t kUnseenHelpScenarios = 4;  // shown below this scenario number
constexpr int32_t kAlliedColour = 3;
constexpr int32_t kNeutralColour = 14;
constexpr int32_t kEnemyColour = 6;
constexpr HouseId kNeutralHouse = HouseId::kNeutral;
constexpr int32_t kEnemyInfantryText = 81;
constexpr int32_t kEnemyUnitText = 82;
constexpr int32_t kEnemyBuildingText = 83;
constexpr int32_t kNamedBuildingType = 22;     // keeps its name even as the enemy's
constexpr uint32_t kTerrainHelpScenarios = 3;  // no help on terrain up to this scenario number

// The cursor of each action (index = MouseAction), and over a cell nobody has seen.
constexpr std::array<int8_t, 20> kActionCursors = {0,  18, 17, 19, 20, 22, 22, 21, 21, 19,
                                                   25, 23, 24, 27, 26, 32, 29, 30, 31, 33};
// Must stay as long as kActionCursors, because MouseActionCursor checks the index against that
// table's size only.
constexpr std::array<int8_t, 20> kUnseenCursors = {0,  18, 18, 18, 18, 18, 18, 18, 18, 18,
                                                   26, 27, 27, 27, 26, 18, 29, 30, 31, 33};
constexpr int32_t kOtherActionCursor = 0;
constexpr int32_t kOtherActionUnseenCursor = 18;
constexpr int32_t kAircraftNoMoveCursor = 17;

bool OwnedByPlayer(const GameObject* object) {
    return object != nullptr && object->Owner() == LocalPlayerHouse();
}

bool SelectableType(const GameObject* object) {
    return object != nullptr && object->TypeOf()->HasFlag(ObjectTypeFlag::kSelectable);
}

// The first selected object speaks for the whole selection when the cursor and the action are
// chosen.
GameObject* FirstSelected() { return SelectedList.Count() > 0 ? SelectedList[0] : nullptr; }

bool QueueTargetEvent(EventType type, uint16_t target) {
    GameEvent event;
    return QueueEvent(MakeTargetEvent(event, type, target));
}

}  // namespace

// The colour is written on every path, so it can be set even when the returned number is 0.
int32_t MouseHelpText(bool unseen, const GameObject* object, int32_t& colour) {
    colour = 0;
    if (unseen) {
        // In scenario 3 an unseen cell gives text 181 in colour 5; from scenario 4 on it gives 0
        // and leaves the colour 0.
        if (ScenarioNumber >= kUnseenHelpScenarios) return 0;
        colour = kUnseenHelpColour;
        return kUnseenHelpText;
    }
    if (object == nullptr) return 0;
    // Without a player house nothing counts as allied, so each object is then coloured as neutral
    // or enemy.
    const bool allied = PlayerHouse != nullptr && IsAlliedWithObject(*PlayerHouse, object);
    const HouseId owner = object->Owner();
    // Alliance is tested first, so an allied object takes colour 3 even when its owner is the
    // neutral house or none.
    colour = allied ? kAlliedColour
                    : (owner == HouseId::kNone || owner == kNeutralHouse ? kNeutralColour : kEnemyColour);
    if (object->Kind() == ObjectKind::Terrain && ScenarioNumber <= kTerrainHelpScenarios) return 0;
    // The enemy's forces go by what they are, not by their names.
    if (object->IsCombatObject() && !allied) {
        const CombatType* type = static_cast<const CombatObject*>(object)->CombatTypeOf();
        if (!type->HasCombatFlag(CombatTypeFlag::kGenericName)) {
            if (object->Kind() == ObjectKind::Infantry) return kEnemyInfantryText;
            if (object->Kind() == ObjectKind::Unit) return kEnemyUnitText;
            // A building of type 22 drops through to its full name, as does a combat object of a
            // kind not tested here, such as an aircraft.
            if (object->Kind() == ObjectKind::Building && type->id != kNamedBuildingType)
                return kEnemyBuildingText;
        }
    }
    return object->FullName();
}

int32_t MouseActionCursor(int32_t action, bool unseen, bool aircraft_selected) {
    // An action outside the tables gets a fallback cursor instead of indexing past their end.
    if (action < 0 || action >= static_cast<int32_t>(kActionCursors.size()))
        return unseen ? kOtherActionUnseenCursor : kOtherActionCursor;
    // Tested before the table lookup, since the unseen table has a single entry per action and
    // cannot tell an aircraft from a ground unit.
    if (unseen && action == MouseAction::kNoMove && aircraft_selected) return kAircraftNoMoveCursor;
    return unseen ? kUnseenCursors[static_cast<size_t>(action)] : kActionCursors[static_cast<size_t>(action)];
}

// ---- The tactical button and the screen's widget list ----

TacticalButton::TacticalButton() : Widget(0, 0, 0, 0, kTacticalInput, Sticky::kYes) {}

// Only sets the rectangle; the constructor leaves it empty, so the button covers nothing until
// this has been called.
void TacticalButton::Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

// The battlefield sees the event first and the base class then finishes it and supplies the
// result. If GameMap is null or not a TacticalMap, only the base class acts.
bool TacticalButton::Action(uint32_t flags, uint16_t& key) {
    if (auto* map = dynamic_cast<TacticalMap*>(GameMap)) {
        int32_t x = 0;
        int32_t y = 0;
        bool at_border = false;
        // The mouse may have moved since the button changed, so a click has to act on the queued
        // position, not on the current one.
        if ((flags & (kInputLeftPress | kInputLeftRelease | kInputRightPress | kInputRightRelease)) != 0) {
            // A button event comes with the position queued with it.
            x = MouseClickX;
            y = MouseClickY;
        } else {
            x = MouseX();
            y = MouseY();
            // There the edge scroller owns the mouse.
            at_border = x == 0 || x == kScreenLastColumn || y == kScreenLastRow;
        }
        map->HandleViewMouse(flags, x, y, at_border);
    }
    return Widget::Action(flags, key);
}

namespace {

// The screen's list entries of the interface's widgets, to find the entry of a list's new head.
std::array<ScreenButton*, 64> ScreenButtons = {};

// Gives null for a null widget and for one that has no entry, so callers can pass on a list end
// unchecked.
ScreenButton* EntryOf(Widget* widget) {
    for (ScreenButton* entry : ScreenButtons) {
        if (entry != nullptr && &entry->Button() == widget) return entry;
    }
    return nullptr;
}

}  // namespace

// Takes the first free slot, so that EntryOf can lead from the widget back to this object. The
// table is registered by address, which is why entries cannot be copied. It is filled with nulls
// before any constructor runs, so entries may be built during static initialisation.
ScreenButton::ScreenButton(Widget& widget) : widget_(widget) {
    for (ScreenButton*& entry : ScreenButtons) {
        if (entry == nullptr) {
            entry = this;
            break;
        }
    }
}

// Frees the slot; otherwise EntryOf would go on reading the widget reference of a destroyed entry.
ScreenButton::~ScreenButton() {
    for (ScreenButton*& entry : ScreenButtons) {
        if (entry == this) entry = nullptr;
    }
}

// The key passed in is ignored, as the widget's own dispatch takes no argument.
int32_t ScreenButton::DispatchInput(int32_t) { return widget_.DispatchInput(); }

// The widget list hands back a widget while the screen needs one of its own entries, so the result
// is mapped through the table. The cast relies on the list holding nothing but Widgets.
ScreenWidget* ScreenButton::Remove() { return EntryOf(static_cast<Widget*>(widget_.Remove())); }

// The cast is unchecked: the head must itself be a ScreenButton. A null head leaves the widget
// unlinked.
void ScreenButton::AppendTo(ScreenWidget* head) {
    if (head != nullptr) widget_.AddTail(static_cast<ScreenButton*>(head)->Button());
}

// ---- Choosing the action ----

void TacticalMap::HandleViewMouse(uint32_t flags, int32_t x, int32_t y, bool at_border) {
    // Needs screen pixels, so it has to come before x and y are made relative to the view below.
    const Coordinate coord = PixelToCoord(x, y);
    // Coordinate 0 stands for no position, and the whole event is dropped, a release included.
    if (coord == 0) return;
    const CellNumber cell = CoordToCell(coord);
    // With the whole map revealed no cell counts as unseen, whatever its own flag says.
    const bool unseen = (CellAt(cell).flags & kCellVisible) == 0 && !RevealWholeMap;
    x -= view_x_;
    y -= view_y_;
    // Moves the placement footprint along with the mouse, so that a release in this same event
    // tests the cell now under it.
    if (cell != placement_.PlacementCell()) SetPlacementCell(cell);
    // An object on an unseen cell is withheld, so neither the action nor the help text can give it
    // away.
    GameObject* const object = unseen ? nullptr : ClosestObject(coord);
    const int32_t action = ChooseMouseAction(cell, object);
    if (cell != placement_.PlacementCell()) SetPlacementCell(cell);

    if ((flags & kInputRightPress) != 0) MouseRightPress();
    // A band still shown while the button is up means its release never got here, for instance
    // because the event was dropped above. The up event then stands in for the release, so the
    // band cannot stay on the screen.
    if ((flags & kInputLeftUp) != 0 && (flags_ & kBandShown) != 0) flags |= kInputLeftRelease;
    // Runs before the release on purpose: it clears only kBandPending, so a shown band is still
    // there for the release to finish, and the release can then reset the cursor.
    if ((flags & kInputLeftUp) != 0 && !at_border) MouseOver(unseen, object, action, false);
    if ((flags & kInputLeftRelease) != 0) MouseLeftRelease(cell, x, y, object, action, false);
    if ((flags & kInputLeftPress) != 0 && !at_border) MouseLeftPress(x, y);
    if ((flags & kInputLeftHeld) != 0) MouseLeftHeld(x, y);
}

int32_t TacticalMap::ChooseMouseAction(CellNumber cell, GameObject* object) {
    // Starts from what the selection would do and lets each active mode overwrite it, so the last
    // test that applies wins.
    int32_t action = MouseAction::kNone;
    if (GameObject* first = FirstSelected()) {
        action = object != nullptr ? first->ActionOnObject(object) : first->ActionOnCell(cell);
    } else if (SelectableType(object)) {
        action = MouseAction::kSelect;
    }
    // Each mode, in this order, replaces what came before.
    if ((flags_ & kRepairMode) != 0) {
        // Without an own, repairable object the answer is kNoRepair, never the selection's action.
        // The ownership test also covers a null object, so it must come before CanRepair.
        action = OwnedByPlayer(object) && object->CanRepair() ? MouseAction::kRepair : MouseAction::kNoRepair;
    }
    if ((flags_ & kSellMode) != 0) {
        if (OwnedByPlayer(object) && object->CanSell()) {
            action = object->Kind() == ObjectKind::Building ? MouseAction::kSell : MouseAction::kSellUnit;
        } else {
            // A wall is an overlay of the cell and not an object, so its owner is read from the
            // cell.
            const Cell& under = CellAt(cell);
            const bool own_wall = under.overlay != kNoOverlay && IsWallOverlay(under.overlay) &&
                                  under.owner == LocalPlayerHouse();
            action = own_wall ? MouseAction::kSell : MouseAction::kNoSell;
        }
    }
    // Weapon 2, for example, gives kSpecialWeapon1 + 1; the release turns this back into the
    // weapon number.
    if (TargetingMode() != 0) action = MouseAction::kSpecialWeapon1 + TargetingMode() - 1;
    // Comes last, so that no mode or selection changes the cursor while a building waits to be
    // placed; MouseLeftRelease handles that click by itself.
    if (PendingPlacementType != nullptr) action = MouseAction::kNone;
    return action;
}

// ---- The five mouse operations ----

void TacticalMap::MouseOver(bool unseen, GameObject* object, int32_t action, bool small) {
    // A band that never passed the drag threshold lapses once the button is seen up.
    flags_ &= static_cast<uint8_t>(~kBandPending);
    const GameObject* first = FirstSelected();
    const bool aircraft = first != nullptr && first->Kind() == ObjectKind::Aircraft;
    SetDefaultCursor(MouseActionCursor(action, unseen, aircraft), small);
    int32_t colour = 0;
    const int32_t text = MouseHelpText(unseen, object, colour);
    // Number 0 means no help and becomes a null text instead of being looked up.
    ShowHelp(text != 0 ? GameText(text) : nullptr, -1, -1, colour, false);
}

void TacticalMap::MouseLeftRelease(CellNumber cell, int32_t x, int32_t y, GameObject* object, int32_t action,
                                   bool) {
    // A finished building is put down where the cursor shows it, and only where it may stand; the
    // event's execution tests the ground again.
    if (PendingPlacement != nullptr && PendingPlacementType != nullptr) {
        // Handled before all else, so a click never selects or gives orders while a building is
        // pending. A refused click leaves the building pending, and the player can try another
        // cell.
        if (placement_.PlacementAllowed()) {
            GameEvent event;
            // The event takes the cursor's cell plus its offset. With cell 1000 and an offset of
            // -64 that is 936, one row higher, as a row has 64 cells.
            const int32_t at = placement_.PlacementCell() + placement_.PlacementOffset();
            QueueEvent(
                MakeKindEvent(event, EventType::Place, static_cast<uint8_t>(PendingPlacement->Kind()), at));
        } else {
            SaySpeech(kSpeechCannotPlace);
        }
        return;
    }
    if ((flags_ & kBandShown) != 0) {
        // Has to run while kBandShown is still set, since it does nothing without that bit.
        RedrawBandCells();
        // Pixels become 1/256 cells: 36 pixels give 36 * 256 / 24 = 384, one and a half cells. The
        // corners may come in any order, because SelectInBand sorts them.
        SelectInBand((x * 256) / kCellPixels, (y * 256) / kCellPixels, (band_start_x_ * 256) / kCellPixels,
                     (band_start_y_ * 256) / kCellPixels);
        SetDefaultCursor(0, false);
        flags_ &= static_cast<uint8_t>(~(kBandShown | kBandPending));
        flags_ |= kViewRedraw;
        FlagToRedraw(false);
        return;
    }
    if (action == MouseAction::kToggleSelect) {
        // Adding to the selection needs an own object at its head. Otherwise the action becomes a
        // plain select, which the next test carries out by replacing the selection.
        if (object != nullptr && OwnedByPlayer(FirstSelected())) {
            if (object->IsSelected()) {
                object->Unselect();
            } else {
                object->Select(VoiceReply::Spoken);
            }
        } else {
            action = MouseAction::kSelect;
        }
    }
    // An action of kNone still selects an object that is selectable and not yet selected, as when
    // the current selection has nothing to do with it.
    if ((action == MouseAction::kSelect && object != nullptr) ||
        (action == MouseAction::kNone && SelectableType(object) && !object->IsSelected())) {
        UnselectAll();
        object->Select(VoiceReply::Spoken);
        SetDefaultCursor(0, false);
    }
    if (action != MouseAction::kNone && action != MouseAction::kSelect) {
        // Every selected object chooses its own order for the target; only the first answers aloud.
        for (int32_t i = 0; i < SelectedList.Count(); ++i) {
            GameObject* const selected = SelectedList[static_cast<uint32_t>(i)];
            const VoiceReply reply = i == 0 ? VoiceReply::Spoken : VoiceReply::Silent;
            if (object != nullptr) {
                // Each object works out its own action here, because the one passed in was decided
                // by the first selected object alone; a mixed selection can so receive different
                // orders from one click.
                selected->CommandOnObject(selected->ActionOnObject(object), object, reply);
            } else {
                selected->CommandOnCell(selected->ActionOnCell(cell), cell, reply);
            }
        }
    }
    switch (action) {
        case MouseAction::kRepair:
            if (object != nullptr && object->Kind() == ObjectKind::Building)
                QueueTargetEvent(EventType::Repair, object->AsTarget());
            break;
        case MouseAction::kSellUnit:
            // Objects of other kinds queue nothing.
            if (object != nullptr &&
                (object->Kind() == ObjectKind::Unit || object->Kind() == ObjectKind::Aircraft))
                QueueTargetEvent(EventType::Sell, object->AsTarget());
            break;
        case MouseAction::kSell:
            // The player's own object, or else the wall of the cell under it.
            if (OwnedByPlayer(object) && object->CanSell()) {
                QueueTargetEvent(EventType::Sell, object->AsTarget());
            } else if (cell >= 0) {
                // Cell 1000 is 0x03E8 and becomes target 0x13E8. Cell numbers must stay below 4096
                // to leave the kind bits alone.
                QueueTargetEvent(EventType::Sell, static_cast<uint16_t>(cell | kCellTargetBits));
            }
            break;
        case MouseAction::kSpecialWeapon1:
        case MouseAction::kSpecialWeapon2:
        case MouseAction::kSpecialWeapon3: {
            GameEvent event;
            QueueEvent(MakeSpecialPlaceEvent(event, EventType::SpecialPlace,
                                             action - MouseAction::kSpecialWeapon1 + 1,
                                             static_cast<uint16_t>(cell)));
            break;
        }
        default: break;
    }
    // The press has been used up, so a later move cannot grow a band out of it.
    flags_ &= static_cast<uint8_t>(~kBandPending);
}

void TacticalMap::MouseRightPress() {
    // Each press undoes one thing only, so leaving a mode keeps the selection and a further press
    // is needed to clear it.
    if (PendingPlacement != nullptr && PendingPlacement->IsCombatObject()) {
        placement_.ClearPendingPlacement();
    } else if ((flags_ & kRepairMode) != 0) {
        SetRepairMode(0);
    } else if ((flags_ & kSellMode) != 0) {
        SetSellMode(0);
    } else if (TargetingMode() != 0) {
        SetTargetingMode(0);
    } else {
        UnselectAll();
    }
    SetDefaultCursor(0, false);
}

void TacticalMap::MouseLeftPress(int32_t x, int32_t y) {
    // In a mode or during placement a click has its own meaning, so dragging must not begin a
    // band.
    if ((flags_ & (kRepairMode | kSellMode | kTargetingMask)) != 0 || PendingPlacementType != nullptr) return;
    flags_ |= kBandPending;
    // Both corners start at the press; the band stays invisible until MouseLeftHeld sets
    // kBandShown.
    band_start_x_ = band_end_x_ = x;
    band_start_y_ = band_end_y_ = y;
}

void TacticalMap::MouseLeftHeld(int32_t x, int32_t y) {
    // Keeps the moving corner on the view's pixels, since held events may come from outside it. A
    // view 2560 leptons wide is 240 pixels, so x ends at 239. The view must be at least one pixel
    // in each direction for the limits to be valid.
    const auto clamped = [this](int32_t& cx, int32_t& cy) {
        cx = std::clamp(cx, 0, PixelsFromLeptons(view_width_) - 1);
        cy = std::clamp(cy, 0, PixelsFromLeptons(view_height_) - 1);
    };
    if ((flags_ & kBandShown) != 0) {
        if (x == band_end_x_ && y == band_end_y_) return;
        clamped(x, y);
        // Marks the cells under the old outline before the corner moves; afterwards their position
        // would be lost and the old lines would stay in the picture.
        RedrawBandCells();
        band_end_x_ = x;
        band_end_y_ = y;
    } else if ((flags_ & kBandPending) != 0) {
        // Moving 4 pixels on both axes is still a click, while 5 pixels on either one starts the
        // band.
        if (std::abs(x - band_start_x_) <= kBandThreshold && std::abs(y - band_start_y_) <= kBandThreshold)
            return;
        flags_ |= kBandShown;
        clamped(x, y);
        band_end_x_ = x;
        band_end_y_ = y;
    } else {
        return;
    }
    flags_ |= kViewRedraw;
    FlagToRedraw(false);
}

// ---- The band box ----

void TacticalMap::SelectInBand(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // The corners are offsets from the view, so its position is added to compare them with the
    // objects' map coordinates.
    const int32_t vx = CoordX(tactical_coord_);
    const int32_t vy = CoordY(tactical_coord_);
    const int32_t left = std::min(ax, bx) + vx;
    const int32_t right = std::max(ax, bx) + vx;
    const int32_t top = std::min(ay, by) + vy;
    const int32_t bottom = std::max(ay, by) + vy;
    // The old selection goes even when the band turns out to hold nothing.
    UnselectAll();
    // Only the first object the band selects answers.
    VoiceReply reply = VoiceReply::Spoken;
    const HouseId player = LocalPlayerHouse();
    const DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        GameObject* const object = ground[static_cast<uint32_t>(i)];
        // Buildings are left out, so a band over a base picks up only what stands among them.
        if (object->Owner() != player || !SelectableType(object) || object->Kind() == ObjectKind::Building)
            continue;
        const Coordinate centre = object->CenterCoord();
        const int32_t cx = CoordX(centre);
        const int32_t cy = CoordY(centre);
        // The bounds are inclusive, and only the centre counts: an object partly covered by the
        // band is not selected.
        if (cx < left || cx > right || cy < top || cy > bottom) continue;
        // The voice is used up only by a successful Select; after a failed one the next object may
        // still answer.
        if (object->Select(reply)) reply = VoiceReply::Silent;
    }
}

void TacticalMap::RedrawBandCells() {
    if ((flags_ & kBandShown) == 0) return;
    // The band is kept relative to the view, but ClickToCell wants screen pixels.
    const int32_t left = view_x_ + std::min(band_start_x_, band_end_x_);
    const int32_t right = view_x_ + std::max(band_start_x_, band_end_x_);
    const int32_t top = view_y_ + std::min(band_start_y_, band_end_y_);
    const int32_t bottom = view_y_ + std::max(band_start_y_, band_end_y_);
    const int32_t far_x = view_x_ + PixelsFromLeptons(view_width_);
    const int32_t far_y = view_y_ + PixelsFromLeptons(view_height_);
    // Clamping keeps the overshoot of the loops below near the view, and whatever still hits no
    // cell is skipped.
    const auto mark = [&](int32_t x, int32_t y) {
        // This level's own conversion: a point beyond the view is no cell of another level.
        const CellNumber cell = TacticalMap::ClickToCell(std::clamp(x, 0, far_x), std::clamp(y, 0, far_y));
        if (cell != -1) CellRedraw(CellAt(cell), false);
    };
    // Runs one cell beyond the end so the last cell is not missed. With cells starting at
    // multiples of 24, a side from 20 to 50 would otherwise be sampled at 20 and 44 only, passing
    // over the cell at 48.
    for (int32_t y = top; y <= bottom + kCellPixels; y += kCellPixels) {
        mark(left, y);
        mark(right, y);
    }
    for (int32_t x = left; x <= right + kCellPixels; x += kCellPixels) {
        mark(x, top);
        mark(x, bottom);
    }
}

// ---- Placement, modes ----

void TacticalMap::SetPlacementShape(const int16_t* list) {
    // The cursor is changed first and then copied, so the fields hold the offset and permission
    // that belong to the new shape.
    placement_.SetPlacementShape(list);
    placement_footprint_ = placement_.Footprint();
    placement_offset_ = placement_.PlacementOffset();
    placement_allowed_ = placement_.PlacementAllowed() ? 1 : 0;
}

CellNumber TacticalMap::SetPlacementCell(CellNumber cell) {
    // Whether placing is allowed depends on the cell, so it is copied again after each move. The
    // caller gets the previous cell.
    const CellNumber old = placement_.SetPlacementCell(cell);
    placement_cell_ = placement_.PlacementCell();
    placement_allowed_ = placement_.PlacementAllowed() ? 1 : 0;
    return old;
}

void TacticalMap::ViewCells(int32_t& column, int32_t& row, int32_t& width, int32_t& height) const {
    const CellNumber corner = CoordToCell(tactical_coord_);
    // The low six bits are the column and the rest is the row: cell 1000 is column 40 of row 15.
    column = corner & 63;
    row = corner >> 6;
    // Rounds to the nearest whole cell, so 2432 leptons, nine and a half cells, count as 10.
    width = (view_width_ + 128) >> 8;
    height = (view_height_ + 128) >> 8;
}

CellNumber TacticalMap::CellUnderMouse() const {
    // The chain's conversion, so that the radar answers for its own area.
    return const_cast<TacticalMap*>(this)->ClickToCell(MouseX(), MouseY());
}

void TacticalMap::SwitchMode(uint8_t bit, uint8_t other, int32_t mode) {
    const bool current = (flags_ & bit) != 0;
    // Any mode other than 1, 0 and -1 yields the current state and so ends at the next line.
    const bool wanted = mode == 1 ? true : (mode == 0 ? false : (mode == -1 ? !current : current));
    // While a building is pending neither mode can be switched on or off.
    if (wanted == current || PendingPlacementType != nullptr) return;
    // The other mode ends even if the wanted one is then refused, so the two are never switched on
    // together here.
    flags_ &= static_cast<uint8_t>(~other);
    // Selling and repairing need a building of the player's (the census of the last frame).
    if (wanted && PlayerHouse != nullptr && PlayerHouse->Census(CensusClass::Building).all != 0) {
        flags_ |= bit;
        UnselectAll();
    } else {
        flags_ &= static_cast<uint8_t>(~bit);
        RevertCursorShape();
    }
}

void TacticalMap::SetSellMode(int32_t mode) { SwitchMode(kSellMode, kRepairMode, mode); }

void TacticalMap::SetRepairMode(int32_t mode) { SwitchMode(kRepairMode, kSellMode, mode); }

void TacticalMap::SetTargetingMode(int32_t weapon) {
    // The weapon sits in bits 3 and 4, where TargetingMode reads it: weapon 2 is stored as 16. The
    // sell and repair bits stay as they are, but ChooseMouseAction lets targeting win over them.
    flags_ = static_cast<uint8_t>((flags_ & ~kTargetingMask) | ((weapon & 3) << 3));
    if (weapon == 0) RevertCursorShape();
}

void TacticalMap::EncodePointers() {
    // The saved image holds the placement as the cursor has it.
    pending_object_ = PendingPlacement;
    pending_house_ = PendingPlacementHouse;
    placement_cell_ = placement_.PlacementCell();
    placement_offset_ = placement_.PlacementOffset();
    placement_allowed_ = placement_.PlacementAllowed() ? 1 : 0;
    TacticalMapBase::EncodePointers();
}

void TacticalMap::DecodePointers() {
    // The base class goes first, because the pending object has to be a usable pointer again
    // before it is compared below.
    TacticalMapBase::DecodePointers();
    // After a load the pending building becomes the placement cursor again.
    if (pending_object_ != nullptr && pending_object_ != PendingPlacement) {
        PendingPlacement = pending_object_;
        PendingPlacementHouse = pending_house_;
        // The cell, offset and permission go back into the cursor before the placement is resumed,
        // so that it resumes from the saved state.
        placement_.RestoreState(placement_cell_, placement_offset_, placement_allowed_ != 0);
        placement_.ResumePendingPlacement();
    }
}
