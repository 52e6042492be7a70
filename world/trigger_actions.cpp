/*
 * Carries out a trigger's action once its event has come, and answers whether it sprang: on true
 * the caller deletes a once-only trigger, on false it keeps it. The holder decides for several
 * actions whether they serve the player, the trigger's own side or another one. A missing house or
 * player is passed over and still counts as sprung. The deleted_self flag is raised here but never
 * lowered, so the caller starts it at false.
 */
#include "world/trigger.h"

#include "objects/anim.h"
#include "objects/mobile_object.h"
#include "objects/target.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/reinforce.h"
#include "world/special_weapon.h"
#include "world/team.h"
#include "world/team_type.h"

// What a sprung trigger does: the player wins or loses, a side may build, teams are made, destroyed
// or sent, reinforcements arrive, the drop zone shows, a special weapon is handed out, triggers go,
// the sides are alerted, and every computer side's forces hunt.

namespace {

constexpr int32_t kDropZoneAnim = 58;
constexpr int32_t kDropZoneWaypoint = 25;
constexpr HouseId kNuclearSide = HouseId::kBadGuy;
constexpr HouseId kIonSide = HouseId::kGoodGuy;

void EnableAndShow(House& house, bool ready_for_player) {
    EnableCharge(house.Airstrike(), false, true, false);
    // For a side that is not the player's the airstrike is only enabled; being ready at once and
    // the sidebar entry are the player's.
    if (!ready_for_player) return;
    ForceChargeReady(house.Airstrike(), true);
    FrontEnd().sidebar_add(kAirstrike, kSpecialItemKind);
    FrontEnd().display_changed(DisplayPart::Strips);
}

void GrantOneShot(HouseId side, int32_t weapon) {
    House* house = HouseAt(side);
    if (house == nullptr) return;
    const bool speak = PlayerHouse != nullptr && PlayerHouse->Id() == side;
    SpecialWeaponCharge& charge = *house->Charge(weapon);
    EnableCharge(charge, true, false, false);
    ForceChargeReady(charge, speak);
}

void Alert(House* house) {
    if (house != nullptr) house->Set(HouseFlag::kAlerted, true);
}

bool TriggerSideIsPlayer(const Trigger& trigger) {
    return PlayerHouse != nullptr && trigger.house != HouseId::kNone && PlayerHouse->Id() == trigger.Owner();
}

}  // namespace

void EnableHouseProduction(House& house) { house.Set(HouseFlag::kProductionAllowed, true); }

void SendAllToHunt() {
    for (TargetKind kind : {TargetKind::Unit, TargetKind::Infantry}) {
        const ObjectPool* pool = PoolOfKind(kind);
        if (pool == nullptr) continue;
        for (int32_t i = 0; i < pool->LiveCount(); ++i) {
            auto* mobile = dynamic_cast<MobileUnit*>(pool->LiveMapObjectAt(i));
            if (mobile == nullptr || !mobile->IsActive() || mobile->IsOffMap()) continue;
            const House* owner = HouseAt(mobile->Owner());
            if (owner != nullptr && owner->IsHuman()) continue;
            // Taken out of the team first, so that no team still counts a unit that has gone
            // hunting.
            if (mobile->team != nullptr) RemoveTeamMember(*mobile->team, -1, mobile);
            mobile->AssignMission(Mission::Hunt);
        }
    }
}

bool RunTriggerAction(Trigger& trigger, TriggerHolder holder, GameObject* object, TriggerEventId event,
                      bool& deleted_self) {
    switch (trigger.Action()) {
        case TriggerActionId::Win:
            if (PlayerHouse != nullptr) ScheduleWin(*PlayerHouse);
            return true;
        case TriggerActionId::Lose:
            if (PlayerHouse != nullptr) ScheduleLoss(*PlayerHouse);
            return true;
        case TriggerActionId::Production: {
            HouseId side = trigger.Owner();
            // Held by a cell, the action ignores the trigger's owner and serves the side opposing
            // the player: a GoodGuy player enables BadGuy, any other or no player enables GoodGuy.
            if (holder == TriggerHolder::Cell) {
                side = PlayerHouse != nullptr && PlayerHouse->Id() == HouseId::kGoodGuy ? HouseId::kBadGuy
                                                                                        : HouseId::kGoodGuy;
            }
            if (House* house = HouseAt(side)) EnableHouseProduction(*house);
            return true;
        }
        case TriggerActionId::CreateTeam:
            if (trigger.team_type != nullptr) {
                // Raised for the length of the call as a count, not a flag, so that a raise made
                // further out survives it.
                ++ScenarioSetupDepth;
                CreateTeamFromType(trigger.team_type);
                --ScenarioSetupDepth;
            }
            return true;
        case TriggerActionId::DestroyTeams:
            if (trigger.team_type != nullptr) DestroyTeamsOfType(trigger.team_type);
            return true;
        case TriggerActionId::AllToHunt: SendAllToHunt(); return true;
        case TriggerActionId::Reinforce:
            // Refused reinforcements give false, so the trigger stays and a Time trigger tries
            // again at its next trip; having no team type counts as done.
            return trigger.team_type == nullptr || DeliverReinforcements(trigger.team_type);
        case TriggerActionId::DropZone: {
            const int32_t cell = WaypointCell(kDropZoneWaypoint);
            if (CellOnMap(cell)) CreateAnim(kDropZoneAnim, CellToCoord(static_cast<CellNumber>(cell)));
            return true;
        }
        case TriggerActionId::Airstrike:
            // An object's trigger just marks the player's house. A cell's serves its owner, ready
            // at once if that is the player. A side's serves the player whoever owns it, ready at
            // once only if the owner is the player.
            if (holder == TriggerHolder::Object) {
                if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kAirstrikeGranted, true);
            } else if (holder == TriggerHolder::Cell) {
                if (House* house = HouseAt(trigger.Owner())) EnableAndShow(*house, house == PlayerHouse);
            } else if (PlayerHouse != nullptr) {
                EnableAndShow(*PlayerHouse, TriggerSideIsPlayer(trigger));
            }
            return true;
        case TriggerActionId::NuclearMissile: GrantOneShot(kNuclearSide, kNuclearMissile); return true;
        case TriggerActionId::IonCannon: GrantOneShot(kIonSide, kIonCannon); return true;
        case TriggerActionId::DestroyXxxx:
        case TriggerActionId::DestroyYyyy:
        case TriggerActionId::DestroyZzzz: {
            static constexpr const char* kNames[] = {"XXXX", "YYYY", "ZZZZ"};
            // The three ids follow one another in the order of the names: DestroyYyyy, 12, less 11
            // gives 1, "YYYY".
            const int32_t which =
                static_cast<int32_t>(trigger.Action()) - static_cast<int32_t>(TriggerActionId::DestroyXxxx);
            if (Trigger* doomed = FindTriggerByName(kNames[which])) {
                // Noted before the deletion, as the trigger may be its own target and is gone
                // afterwards.
                deleted_self |= doomed == &trigger;
                DeleteTrigger(doomed);
            }
            return true;
        }
        case TriggerActionId::Autocreate:
            if (holder == TriggerHolder::Object) {
                if (object != nullptr && object->IsCombatObject()) Alert(HouseAt(object->Owner()));
            } else if (holder == TriggerHolder::Cell) {
                for (int32_t i = 0; i < HousePool.LiveCount(); ++i) Alert(HousePool.LiveObjectAt(i));
            } else {
                Alert(HouseAt(trigger.Owner()));
            }
            return true;
        case TriggerActionId::CaptureWinDestroyLose:
            if (holder != TriggerHolder::Object) return true;
            if (event == TriggerEventId::PlayerEnters) {
                if (PlayerHouse != nullptr && !PlayerHouse->Has(HouseFlag::kLossScheduled))
                    ScheduleWin(*PlayerHouse);
                return true;
            }
            if (event == TriggerEventId::Destroyed) {
                // A scheduled win stands only when nothing blocks it: with one blocker left the
                // destruction still schedules a loss, with none it changes nothing.
                if (PlayerHouse != nullptr &&
                    !(PlayerHouse->Has(HouseFlag::kWinScheduled) && PlayerHouse->WinBlockers() <= 0)) {
                    ScheduleLoss(*PlayerHouse);
                }
                return true;
            }
            // An Any trigger also comes here for events such as Attacked; false keeps it for a
            // capture or destruction still to come.
            return false;
        // AllowWin has its effect when the trigger is deleted: true lets the caller delete a
        // once-only one, and ReleaseTrigger then takes the win blocker off.
        case TriggerActionId::AllowWin:
        case TriggerActionId::None: return true;
    }
    return true;
}
