#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/object_kind.h"
#include "world/game_event.h"
#include "world/house_slot.h"

// What an executed event acts on: the sides (by pool slot), the objects (by Target), the teams,
// animations, the game options, the music and speech. The game fills it in over the pools and the
// side records at start-up; tests fill it with a recording fake. ExecuteEvent checks every field of
// the record before it calls anything here, the same way on every machine, so that a damaged or
// forged record is ignored everywhere alike.
class EventWorld {
  public:
    virtual ~EventWorld() = default;

    // Sides.
    virtual bool HouseExists(HouseSlot house) = 0;
    virtual bool IsAlliedWithHouse(HouseSlot house, HouseSlot other) = 0;
    virtual void FormAlliance(HouseSlot house, HouseSlot other) = 0;
    virtual void BreakAlliance(HouseSlot house, HouseSlot other) = 0;
    virtual void ScheduleHouseDestruction(HouseSlot house) = 0;
    virtual void PlaceFinishedObject(HouseSlot house, CellNumber cell, ObjectKind kind) = 0;
    virtual void StartProduction(HouseSlot house, int32_t type_id, ObjectKind kind) = 0;
    virtual void HoldProduction(HouseSlot house, ObjectKind kind) = 0;
    virtual void CancelProduction(HouseSlot house, ObjectKind kind) = 0;
    virtual void FireSpecialWeapon(HouseSlot house, CellNumber cell, int weapon) = 0;
    virtual void SellWallAt(HouseSlot house, CellNumber cell) = 0;
    virtual const char* HouseName(HouseSlot house) = 0;
    virtual int HouseColor(HouseSlot house) = 0;
    // The HouseType id of a side.
    virtual int HouseTypeOf(HouseSlot house) = 0;
    // The number of types of a buildable kind (infantry, unit, aircraft, building); 0 for any other.
    virtual int32_t TypeCount(ObjectKind kind) = 0;

    // Objects. An object is live while it exists and its pool slot is taken; a combat object is one
    // that TargetToCombatObject finds.
    virtual bool IsLiveCombatObject(Target object) = 0;
    virtual bool IsLiveBuilding(Target building) = 0;
    virtual bool ObjectExists(Target object) = 0;
    virtual ObjectKind KindOf(Target object) = 0;
    // The pool slot of the object's side, kNone without one.
    virtual HouseSlot OwnerOf(Target object) = 0;
    virtual bool IsTethered(Target object) = 0;
    virtual bool IsOffMap(Target object) = 0;
    virtual bool IsInTeam(Target object) = 0;
    // The player's side is allied with the object's owner.
    virtual bool PlayerAlliedWith(Target object) = 0;

    virtual void EndRadioContact(Target object) = 0;  // radio message 3, "Over and out."
    virtual void RemoveFromTeam(Target object) = 0;
    virtual void Flash(Target object, int count) = 0;
    virtual void AssignMission(Target object, int mission) = 0;
    virtual void SetHome(Target object, Target home) = 0;
    virtual void AssignTarget(Target object, Target target) = 0;
    virtual void AssignDestination(Target object, Target destination) = 0;
    virtual void EnterIdleMode(Target object) = 0;
    virtual void Scatter(Target object) = 0;  // threat coordinate 0, forced
    virtual void ToggleRepair(Target object) = 0;
    virtual void ToggleSell(Target object) = 0;
    virtual void TogglePrimary(Target building) = 0;
    virtual int MissionCount() = 0;

    // An animation of a type at a coordinate (delay 0, loop count 1, not dark); `hidden` keeps this
    // machine from drawing it.
    virtual int AnimTypeCount() = 0;
    virtual void CreateAnim(int anim_type, Coordinate coord, bool hidden) = 0;

    // The game options, music and speech.
    virtual void SetGameSpeed(int32_t speed) = 0;
    // The music faded out, the speech stopped and speech 11 queued; returns once it has played.
    virtual void PlayExitSpeech() = 0;
};

void SetEventWorld(EventWorld* world);
EventWorld* CurrentEventWorld();

// The pool size of the sides: the side index of a record must be below it.
constexpr int kHouseLimit = 12;
// The game speeds an event may set.
constexpr int32_t kMaxGameSpeed = 7;
// The mission number of area guard.
constexpr int kMissionAreaGuard = 9;
// The message of a SPECIAL event: its text and duration in ticks (in the message line's style).
constexpr int kSpecialOptionsText = 686;
constexpr int kSpecialMessageTicks = 1200;

// Carries out one event on this machine. A record whose fields are out of range, whose objects are
// gone or belong to another side, is ignored.
void ExecuteEvent(const GameEvent& event);
