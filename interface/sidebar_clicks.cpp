/*
 * Turns mouse input on a strip cell into help, speech or an order, and reacts when a factory
 * behind an entry changes state. StripButton::Action finds the entry by adding the scroll position
 * to the cell number, then passes it to the weapon or the production handler. Neither handler
 * keeps a production state of its own: the meaning of a click is read from the entry's factory at
 * that moment. CheckProduction polls the same factories and sends finished infantry, units and
 * aircraft out by itself, while a building stays in its factory until its icon is clicked.
 */
#include "core/mouse.h"
#include "interface/game_text.h"
#include "interface/name_lookups.h"
#include "interface/sidebar.h"
#include "objects/building.h"
#include "objects/combat_type.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "world/event_queue.h"
#include "world/game_event.h"
#include "world/house.h"
#include "world/placement_cursor.h"
#include "world/special_weapon.h"

// What the player's clicks on the strips' icons do, and what a strip does when production finishes.
// Orders go out as game events; speech, help and the targeting mode change at once.

namespace {

// The speech of the sidebar.
constexpr int32_t kSpeechBuilding = 2;        // BLDG1: cannot build while busy
constexpr int32_t kSpeechConstructed = 3;     // CONSTRU1
constexpr int32_t kSpeechUnitReady = 4;       // UNITREDY
constexpr int32_t kSpeechCancelled = 13;      // CANCEL1
constexpr int32_t kSpeechStartBuilding = 14;  // BLDGING1
constexpr int32_t kSpeechSelect = 33;         // SELECT1
constexpr int32_t kSpeechOnHold = 40;         // ONHOLD1

constexpr int32_t kHelpColour = 3;
constexpr int32_t kHelpHideColour = 14;
// The help text of weapon id 1; the other ids follow on, so id 3 gives 231 + 3 - 1 = 233.
constexpr int32_t kFirstWeaponHelp = 231;

// The value is the entry's id for Produce, Suspend and Abandon, and -1 for Place, which is sent by
// kind alone.
void SendKindEvent(EventType type, uint8_t kind, int32_t value) {
    GameEvent event;
    MakeKindEvent(event, type, kind, value);
    AddToOutgoing(event);
}

}  // namespace

// The strip must have its screen position already, because the cell copies it: with the strip at y
// 100, cell 2 lands at 100 + 24 * 2 = 148. Every cell gets the same widget id, so only cell_ tells
// them apart.
void StripButton::Setup(SidebarStrip& strip, int32_t cell) {
    strip_ = &strip;
    cell_ = cell;
    id_ = kId;
    x_ = strip.X();
    y_ = strip.Y() + SidebarStrip::kCellHeight * cell;
    width_ = SidebarStrip::kCellWidth;
    height_ = SidebarStrip::kCellHeight;
    // The button-up state is in the mask so that plain hovering reaches Action and can show the
    // help.
    inputMask_ = kInputLeftPress | kInputLeftUp | kInputRightPress;
    sticky_ = false;
}

bool StripButton::Action(uint32_t flags, uint16_t& key) {
    Sidebar& sidebar = strip_->Owner();
    sidebar.SetCursorShape(0, false);
    const int32_t index = strip_->FirstShown() + cell_;
    // A cell past the last entry is still on the screen and only hides the help. The house test
    // here also covers both handlers, which use PlayerHouse without testing it again.
    if (index >= strip_->Count() || PlayerHouse == nullptr) {
        sidebar.ShowHelp(nullptr, 0, 0, kHelpHideColour, false);
        return true;
    }
    const SidebarEntry entry = strip_->Entry(index);
    if (entry.kind == kSpecialWeaponKind) {
        SpecialWeaponAction(flags, entry);
    } else {
        ProductionAction(flags, entry);
    }
    // The hover flag is removed so that the base class sees presses only.
    ControlWidget::Action(flags & ~kInputLeftUp, key);
    return true;
}

void StripButton::SpecialWeaponAction(uint32_t flags, const SidebarEntry& entry) {
    Sidebar& sidebar = strip_->Owner();
    if (flags & kInputLeftUp) {
        sidebar.ShowHelp(GameText(kFirstWeaponHelp + entry.id - 1), x_, y_, kHelpColour, true);
    }
    if (flags & kInputRightPress) sidebar.SetTargetingMode(0);
    if (flags & kInputLeftPress) {
        const SpecialWeaponCharge* charge = PlayerHouse->Charge(entry.id);
        if (charge == nullptr) return;
        if (charge->IsReady()) {
            // The targeting mode is the weapon's id itself, and mode 0 (the right press above)
            // ends targeting.
            sidebar.SetTargetingMode(entry.id);
            UnselectAll();
            SaySpeech(kSpeechSelect);
        } else {
            SpeakChargeStatus(*charge);
        }
    }
}

// Two factories matter here: the one attached to this entry (job) and the one the house uses for
// the entry's whole kind (side_factory). Comparing them tells "this item is in production" from
// "another item of the kind occupies the slot".
void StripButton::ProductionAction(uint32_t flags, const SidebarEntry& entry) {
    Sidebar& sidebar = strip_->Owner();
    const CombatType* type = TypeFromKind(entry.kind, static_cast<int8_t>(entry.id));
    if ((flags & kInputLeftUp) && type != nullptr) {
        // The cost has to be set first, as it belongs to the next help box shown.
        sidebar.SetCost(type->Cost());
        sidebar.ShowHelp(GameText(type->FullName()), x_, y_, kHelpColour, true);
    }
    const int32_t slot = ProductionSlotOf(entry.kind);
    const int32_t side_factory = slot < 0 ? -1 : PlayerHouse->FactoryIndex(slot);
    Factory* job = EntryFactory(entry.factory);
    if ((flags & kInputRightPress) && job != nullptr) {
        // A building waiting to be placed is dropped from the cursor at once.
        if (PendingPlacement != nullptr) sidebar.Placement().ClearPendingPlacement();
        // Cancelling a running job takes two right presses: the first suspends it, the second
        // finds it no longer running and abandons it. A finished or held job is abandoned at the
        // first.
        if (FactoryIsRunning(*job)) {
            SaySpeech(kSpeechOnHold);
            SendKindEvent(EventType::Suspend, entry.kind, entry.id);
        } else {
            SaySpeech(kSpeechCancelled);
            SendKindEvent(EventType::Abandon, entry.kind, entry.id);
        }
    }
    if ((flags & kInputLeftPress) == 0) return;
    if (job == nullptr) {
        // Nothing is built for this entry, but the kind's slot is taken, so no order goes out.
        if (side_factory >= 0) {
            SaySpeech(kSpeechBuilding);
        } else {
            SaySpeech(kSpeechStartBuilding);
            SendKindEvent(EventType::Produce, entry.kind, entry.id);
        }
    } else if (FactoryIsRunning(*job)) {
        SaySpeech(kSpeechBuilding);
    } else if (FactoryHasCompleted(*job) && FactoryProduct(*job) != nullptr) {
        GameObject& product = *FactoryProduct(*job);
        Building* builder = product.FindFactoryFor();
        // With no building left to release the product, the job is given up instead of waiting
        // forever.
        if (builder == nullptr) {
            SendKindEvent(EventType::Abandon, entry.kind, entry.id);
            SaySpeech(kSpeechBuilding);
        } else if (product.Kind() == ObjectKind::Building) {
            sidebar.BeginPlacement(product, *builder);
        } else {
            SendKindEvent(EventType::Place, entry.kind, -1);
        }
    } else if (FactoryHasCompleted(*job)) {
        sidebar.SetTargetingMode(1);
    } else {
        // Neither running nor completed means on hold; the same Produce event that starts a job
        // resumes it.
        SaySpeech(kSpeechStartBuilding);
        SendKindEvent(EventType::Produce, entry.kind, entry.id);
    }
}

bool SidebarRegion::Action(uint32_t, uint16_t&) {
    sidebar_.ShowHelp(nullptr, 0, 0, kHelpHideColour, false);
    sidebar_.SetCursorShape(0, false);
    return true;
}

bool SidebarStrip::CheckProduction() {
    bool changed = false;
    for (int32_t i = 0; i < count_; ++i) {
        Factory* job = EntryFactory(entries_[i].factory);
        // The test also clears the change mark, so each change is handled once and a finished item
        // is not announced or placed again at the next call.
        if (job == nullptr || !TestAndClearChanged(*job)) continue;
        changed = true;
        FlagToRedraw();
        if (!FactoryHasCompleted(*job) || FactoryProduct(*job) == nullptr) continue;
        const GameObject& product = *FactoryProduct(*job);
        const auto kind = static_cast<uint8_t>(product.Kind());
        switch (product.Kind()) {
            case ObjectKind::Infantry:
                SendKindEvent(EventType::Place, kind, -1);
                SaySpeech(kSpeechUnitReady);
                break;
            case ObjectKind::Unit:
            case ObjectKind::Aircraft:
                SendKindEvent(EventType::Place, kind, -1);
                SaySpeech(kSpeechConstructed);
                break;
            case ObjectKind::Building: SaySpeech(kSpeechConstructed); break;
            default: break;
        }
    }
    return changed;
}

bool Sidebar::BeginPlacement(GameObject& product, GameObject& factory) {
    return BeginPlacementCursor(Placement(), PlayerHouse, &product, &factory);
}
