/*
 * Turns one key press of the battle into a command on the player's selection, the view or the
 * game. ProcessKey offers the key to the chat line, splits it into a modifier and a plain command,
 * then hands digits to TeamKey and bookmarks to ViewBookmark, or runs the command in its own
 * switch. Selection and view change on the spot through SelectedList and MapDisplay, while orders
 * to objects and alliances are only queued as events, and surrender merely sets DialogRequest.
 */
#include "flow/key_commands.h"

#include <cstdio>
#include <cstring>

#include "core/game_build.h"
#include "core/keyboard.h"
#include "interface/cursor_layer.h"
#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/mission_id.h"
#include "objects/unit.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/house.h"

namespace {

constexpr uint16_t kModifierBits = kKeyShift | kKeyCtrl | kKeyAlt;
// Lies outside the teams 0 to 9 that the digit keys pass, so an object holding it answers no digit
// key.
constexpr uint8_t kNoTeam = 255;
constexpr int32_t kMcvType = 16;
constexpr int32_t kConstructionYardType = 6;
constexpr uint8_t kSurrenderDialog = 2;
constexpr int32_t kBookmarkCount = 4;

// With no player house set this is false, so a missing house does not block the surrender dialog.
bool PlayerDefeated() { return PlayerHouse != nullptr && PlayerHouse->IsDefeated(); }

// The team byte that every vehicle, soldier and aircraft carries (255 none).
uint8_t& TeamNumberOf(MobileUnit& object) { return object.spare_byte; }

// Calls visit for every unit, then every infantry object, then every aircraft of the player's side
// that is on the map.
template <typename Visit>
void ForEachPlayersMobile(Visit visit) {
    const HouseId player = LocalPlayerHouse();
    const auto walk = [&](auto& pool) {
        for (int32_t i = 0; i < pool.LiveCount(); ++i) {
            MobileUnit* object = pool.LiveObjectAt(i);
            if (object->Owner() == player && !object->IsOffMap()) visit(*object);
        }
    };
    // The order of the pools decides who speaks for a team in TeamKey: a vehicle comes before a
    // soldier, and a soldier before an aircraft.
    walk(UnitPool);
    walk(InfantryPool);
    walk(AircraftPool);
}

// The event names the object by its target value and the object itself is not changed here; the
// order takes effect when the event is carried out.
void QueueTarget(EventType type, const GameObject& object) {
    GameEvent event;
    QueueEvent(MakeTargetEvent(event, type, object.AsTarget()));
}

// Selects one construction vehicle or, failing that or not, one construction yard, the first found
// of each, and centres the view. The old selection is dropped only once something is found, so
// with neither on the map it stays and the view centres on it.
void SelectHomeBase() {
    const HouseId player = LocalPlayerHouse();
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        Unit* unit = UnitPool.LiveObjectAt(i);
        if (!unit->IsOffMap() && unit->Owner() == player && unit->CombatTypeOf()->id == kMcvType) {
            UnselectAll();
            unit->Select(VoiceReply::Spoken);
            break;
        }
    }
    // The construction yard wins over the vehicle.
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* building = BuildingPool.LiveObjectAt(i);
        if (!building->IsOffMap() && building->Owner() == player &&
            building->CombatTypeOf()->id == kConstructionYardType) {
            UnselectAll();
            building->Select(VoiceReply::Spoken);
            break;
        }
    }
    MapDisplay().CenterOnSelection();
}

}  // namespace

// The tests run in order of rank and the first match returns, so Ctrl+Shift+3 gives kCtrl and
// stores a team instead of adding one to the selection.
KeyModifier ModifierOf(int32_t key) {
    if ((key & kKeyCtrl) != 0) return KeyModifier::kCtrl;
    if ((key & kKeyAlt) != 0) return KeyModifier::kAlt;
    if ((key & kKeyShift) != 0) return KeyModifier::kShift;
    return KeyModifier::kNone;
}

// Teams count from 0 in key order: key 1 is team 0, key 9 is team 8 and key 0 is team 9. An object
// has a single team byte, so joining one team takes it out of its former one.
void TeamKey(int32_t team, KeyModifier modifier) {
    if (modifier == KeyModifier::kCtrl) {
        ForEachPlayersMobile([team](MobileUnit& object) {
            uint8_t& number = TeamNumberOf(object);
            // Old members are cleared before the selection is stamped; in the reverse order every
            // selected object would lose the number it had just been given.
            if (number == team) number = kNoTeam;
            if (object.IsSelected()) number = static_cast<uint8_t>(team);
        });
    } else {
        // Without shift, the first selected object alone decides whether the selection is dropped.
        // If it already belongs to the team, the rest stays selected too and the missing members
        // are added.
        if (modifier != KeyModifier::kShift && SelectedList.Count() > 0) {
            GameObject* first = SelectedList[0];
            const ObjectKind kind = first->Kind();
            // The kind must be known before the cast below, since only these three kinds are
            // MobileUnit objects with a team byte.
            const bool mobile =
                kind == ObjectKind::Infantry || kind == ObjectKind::Unit || kind == ObjectKind::Aircraft;
            // A selected building stays selected.
            if (mobile && TeamNumberOf(*static_cast<MobileUnit*>(first)) != team) UnselectAll();
        }
        // Only the first of the team to be selected answers.
        VoiceReply reply = VoiceReply::Spoken;
        ForEachPlayersMobile([team, &reply](MobileUnit& object) {
            if (TeamNumberOf(object) != team || object.IsSelected()) return;
            // The voice is used up only by a Select that returns true; after a refusal the next
            // member still gets to speak.
            if (object.Select(reply)) reply = VoiceReply::Silent;
        });
        if (modifier == KeyModifier::kAlt) MapDisplay().CenterOnSelection();
    }
}

void ViewBookmark(int32_t index, KeyModifier modifier) {
    if (index < 0 || index >= kBookmarkCount) return;
    TacticalMap& map = MapDisplay();
    if (modifier != KeyModifier::kNone) {
        map.SetBookmark(index, map.ViewTopLeftCell());
        return;
    }
    const int16_t cell = map.Bookmark(index);
    // A negative cell means there is no view to return to, so the map stays where it is.
    if (cell < 0) return;
    // Cells number the 64-wide map row by row and a cell is 256 units across: cell 1000 is column
    // 40, row 15, giving x 10240 and y 3840.
    map.SetTacticalPosition(
        MakeCoord(static_cast<uint32_t>((cell % 64) * 256), static_cast<uint32_t>((cell / 64) * 256)));
}

void ProcessKey(int32_t& key) {
    if (key == 0) return;
    EditChatMessage(key);
    // The whole key value is compared, modifier bits included, so space or Esc with a modifier
    // held does not open the options.
    if (key == kKeySpace || key == kKeyEscape) {
        MapDisplay().ShowHelp(nullptr, -1, -1, 0, false);
        QueueOptionsEvent();
        key = 0;
    }
    const KeyModifier modifier = ModifierOf(key);
    // A release keeps its release bit and so matches no command.
    const int32_t command = key & ~kModifierBits;
    TacticalMap& map = MapDisplay();
    if (command >= CommandKey::kFirstDigit && command <= CommandKey::kLastDigit) {
        TeamKey(command - CommandKey::kFirstDigit, modifier);
        return;
    }
    if (command >= CommandKey::kFirstBookmark && command <= CommandKey::kLastBookmark) {
        ViewBookmark(command - CommandKey::kFirstBookmark, modifier);
        return;
    }
    switch (command) {
        case CommandKey::kSurrender:
            // Of the cases in this switch, this alone clears the key, and only when the dialog is
            // really requested.
            if (!PlayerDefeated()) {
                DialogRequest = kSurrenderDialog;
                key = 0;
            }
            break;
        case CommandKey::kAlly:
            // The count is tested before element 0 is read. Only the first selected object
            // matters: its owner is the house named in the event.
            if (IsMultiplayer() && SelectedList.Count() > 0 && !PlayerDefeated() &&
                SelectedList[0]->Owner() != LocalPlayerHouse()) {
                GameEvent event;
                QueueEvent(MakeValueEvent(event, EventType::Ally, IndexOf(SelectedList[0]->Owner())));
            }
            break;
        case CommandKey::kStop: {
            // 1.20 and older stop a selected building that can be ordered to attack too.
            const bool buildings_stop = !GameBuild::AtLeast(GameVersion::V122);
            for (int32_t i = 0; i < SelectedList.Count(); ++i) {
                const GameObject& object = *SelectedList[static_cast<uint32_t>(i)];
                if (object.IsPlayerControllable() ||
                    (object.CanOrderAttack() && (buildings_stop || object.Kind() != ObjectKind::Building)))
                    QueueTarget(EventType::Idle, object);
            }
            break;
        }
        case CommandKey::kGuard:
            for (int32_t i = 0; i < SelectedList.Count(); ++i) {
                const GameObject& object = *SelectedList[static_cast<uint32_t>(i)];
                // Both conditions are needed here, unlike for stop, where being controllable is
                // enough.
                if (object.IsPlayerControllable() && object.CanOrderAttack())
                    QueueMegaMissionEvent(object.AsTarget(), static_cast<uint8_t>(Mission::AreaGuard), 0, 0);
            }
            break;
        case CommandKey::kScatter:
            for (int32_t i = 0; i < SelectedList.Count(); ++i) {
                const GameObject& object = *SelectedList[static_cast<uint32_t>(i)];
                if (object.IsPlayerControllable()) QueueTarget(EventType::Scatter, object);
            }
            break;
        case CommandKey::kNextUnit: {
            GameObject* const from = SelectedList.Count() > 0 ? SelectedList[0] : nullptr;
            // Any modifier steps backwards. With nothing selected the search starts from null, and
            // a null result leaves selection and view alone.
            GameObject* const next =
                modifier == KeyModifier::kNone ? map.NextObject(from) : map.PrevObject(from);
            if (next != nullptr) {
                UnselectAll();
                next->Select(VoiceReply::Spoken);
                map.CenterOnSelection();
            }
            break;
        }
        case CommandKey::kHomeBase: SelectHomeBase(); break;
        // Home looks at the current selection first and falls back to the base, whereas the home
        // base key goes for the base even when something is selected.
        case kKeyHome:
        case kKeyKeypadHome:
            if (SelectedList.Count() > 0) {
                map.CenterOnSelection();
            } else {
                SelectHomeBase();
            }
            break;
        default: break;
    }
}
