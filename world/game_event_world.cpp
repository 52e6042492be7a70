/*
 * Carries out on the world's objects what executed events ask for, and answers the questions the
 * event code puts first. Events name objects by Target value, not by pointer, so the object
 * methods look the target up anew on each call: CombatOf for what needs a combat object,
 * LiveObject for what any object can do, and TargetToBuilding for buildings. An object may be gone
 * by the time its event runs, so a target that leads to nothing turns an order into a no-op and
 * gives a question a fixed answer. The remaining methods pass game speed, animations and the
 * closing speech on to their modules.
 */
#include "world/game_event_world.h"

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/anim_type.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/game_sound.h"
#include "objects/infantry_type.h"
#include "objects/mission_id.h"
#include "objects/mobile_object.h"
#include "objects/radio_message.h"
#include "objects/target.h"
#include "objects/unit_type.h"
#include "platform/timer_service.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/team.h"
#include "world/world_text.h"

namespace {

// The combat object an event names, null when there is none (a free slot, another kind).
CombatObject* CombatOf(Target object) {
    // The target may lead to a slot whose object is no longer active, so finding one is not
    // enough. The cast then gives null for an active object of a kind that takes no combat orders.
    GameObject* found = TargetToCombatGameObject(object);
    return found != nullptr && found->IsActive() ? dynamic_cast<CombatObject*>(found) : nullptr;
}

// The same test as CombatOf without the cast, so the kind of object does not matter here.
GameObject* LiveObject(Target object) {
    GameObject* found = TargetToObject(object);
    return found != nullptr && found->IsActive() ? found : nullptr;
}

}  // namespace

int32_t GameEventWorld::TypeCount(ObjectKind kind) {
    // Production names a kind by its object class or its type class alike.
    switch (kind) {
        case ObjectKind::Infantry:
        case ObjectKind::InfantryType: return kInfantryTypeCount;
        case ObjectKind::Unit:
        case ObjectKind::UnitType: return kUnitTypeCount;
        case ObjectKind::Aircraft:
        case ObjectKind::AircraftType: return kAircraftTypeCount;
        case ObjectKind::Building:
        case ObjectKind::BuildingType: return kBuildingTypeCount;
        // With a count of 0, no type id is in range for a kind that cannot be produced.
        default: return 0;
    }
}

bool GameEventWorld::IsLiveCombatObject(Target object) { return CombatOf(object) != nullptr; }

// Uses the building's own IsLive, the same test TogglePrimary makes before it acts.
bool GameEventWorld::IsLiveBuilding(Target building) {
    Building* found = TargetToBuilding(building);
    return found != nullptr && found->IsLive();
}

bool GameEventWorld::ObjectExists(Target object) { return LiveObject(object) != nullptr; }

ObjectKind GameEventWorld::KindOf(Target object) {
    GameObject* found = LiveObject(object);
    // GameObject, the base kind, stands for "no such object"; TypeCount gives 0 for it.
    return found != nullptr ? found->Kind() : ObjectKind::GameObject;
}

HouseSlot GameEventWorld::OwnerOf(Target object) {
    GameObject* found = LiveObject(object);
    // Owner() is a side id, while event records carry a pool index, so the id goes through the
    // side's record to its slot. A missing object and an owner without a record both end as kNone.
    return found != nullptr ? HouseSlotOf(HouseAt(found->Owner())) : HouseSlot::kNone;
}

bool GameEventWorld::IsTethered(Target object) {
    CombatObject* found = CombatOf(object);
    return found != nullptr && found->HasCombatFlag(CombatFlag::kTethered);
}

bool GameEventWorld::IsOffMap(Target object) {
    GameObject* found = LiveObject(object);
    // A missing object counts as off the map, so a true answer does not prove that the object
    // exists.
    return found == nullptr || found->IsOffMap();
}

bool GameEventWorld::IsInTeam(Target object) {
    GameObject* found = LiveObject(object);
    return found != nullptr && TeamOf(*found) != nullptr;
}

// The answer depends on the local player's side, so it can differ between the machines of one
// multiplayer game.
bool GameEventWorld::PlayerAlliedWith(Target object) {
    GameObject* found = LiveObject(object);
    return found != nullptr && PlayerHouse != nullptr && IsAlliedWithObject(*PlayerHouse, found);
}

void GameEventWorld::EndRadioContact(Target object) {
    if (CombatObject* found = CombatOf(object))
        found->TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
}

void GameEventWorld::RemoveFromTeam(Target object) {
    GameObject* found = LiveObject(object);
    if (found == nullptr) return;
    // Being in no team is a normal case, so the removal runs only when TeamOf finds one.
    if (Team* team = TeamOf(*found)) RemoveTeamMember(*team, -1, found);
}

void GameEventWorld::Flash(Target object, int count) {
    if (GameObject* found = LiveObject(object)) found->Flash(count);
}

void GameEventWorld::AssignMission(Target object, int mission) {
    // The cast accepts any number; the caller checks the mission against MissionCount()
    // beforehand.
    if (CombatObject* found = CombatOf(object)) found->AssignMission(static_cast<Mission>(mission));
}

void GameEventWorld::SetHome(Target object, Target home) {
    // Only mobile units have a home. The cast of a null pointer is null again, so a missing object
    // and a building are both passed over here.
    if (auto* mobile = dynamic_cast<MobileUnit*>(CombatOf(object))) mobile->home_target = home;
}

void GameEventWorld::AssignTarget(Target object, Target target) {
    if (CombatObject* found = CombatOf(object)) found->AssignTarget(target);
}

void GameEventWorld::AssignDestination(Target object, Target destination) {
    if (CombatObject* found = CombatOf(object)) found->AssignDestination(destination);
}

void GameEventWorld::EnterIdleMode(Target object) {
    if (CombatObject* found = CombatOf(object)) found->EnterIdleMode(false);
}

void GameEventWorld::Scatter(Target object) {
    if (GameObject* found = LiveObject(object)) found->Scatter(0, true, ScatterScope::ByOptions);
}

void GameEventWorld::ToggleRepair(Target object) {
    if (GameObject* found = LiveObject(object)) found->Repair(-1);
}

void GameEventWorld::ToggleSell(Target object) {
    if (GameObject* found = LiveObject(object)) found->Sell(-1);
}

void GameEventWorld::TogglePrimary(Target building) {
    Building* found = TargetToBuilding(building);
    if (found != nullptr && found->IsLive()) found->TogglePrimary();
}

int GameEventWorld::MissionCount() { return kMissionCount; }

int GameEventWorld::AnimTypeCount() { return kAnimTypeCount; }

void GameEventWorld::CreateAnim(int anim_type, Coordinate coord, bool hidden) {
    // The leading :: picks the free function; without it the name would find this three-argument
    // member and not compile. No animation may come back, hence the null test before hiding it.
    Anim* anim = ::CreateAnim(anim_type, coord);
    if (anim != nullptr && hidden) HideAnimFromPlayer(anim);
}

void GameEventWorld::SetGameSpeed(int32_t speed) { FrontEnd().set_game_speed(speed); }

void GameEventWorld::PlayExitSpeech() {
    // The music fades out and "battle control terminated" is said; the game waits for it with the
    // keep-alive of every wait, which keeps the music and the links going meanwhile. Each round is a
    // wait of the platform: the speech plays out in the clock's time (on the virtual clock time moves
    // only there), and the window's close or an end signal is heard there.
    constexpr int32_t kExitSpeech = 11;
    TheThemePlayer.QueueTheme(kNoTheme);
    // Speech already under way is cut first, so that the loop below waits for the closing line and
    // not for an earlier one.
    StopSpeech();
    SaySpeech(kExitSpeech);
    // If no speech is playing at this point the loop ends at once, so the exit does not hang on
    // it.
    while (SpeechPlaying()) {
        FrontEnd().background();
        platform::IdleWait();
    }
}

GameEventWorld& TheGameEventWorld() {
    // Made on the first call and kept until the program ends, so the address given to
    // SetEventWorld stays good.
    static GameEventWorld world;
    return world;
}
