#pragma once

#include <cstddef>
#include <cstdint>

#include "core/vector.h"
#include "objects/coordinate.h"
#include "objects/object_pool.h"
#include "objects/record_stream.h"
#include "world/house_type.h"
#include "world/plans_state.h"

class GameObject;
class TeamType;
class House;

// The scripted events of a scenario: when an event happens to what holds a trigger (an object, a cell
// or a side), its action runs: the player wins or loses, a team is made or sent, reinforcements
// arrive, a special weapon is handed out. Triggers come from [Triggers]; the object sections and the
// map's cell triggers attach them, and each side keeps the list of the triggers that belong to it.

enum class TriggerEventId : int8_t {
    None = -1,
    PlayerEnters = 0,
    Discovered = 1,
    Attacked = 2,
    Destroyed = 3,
    Any = 4,
    HouseDiscovered = 5,
    UnitsDestroyed = 6,
    BuildingsDestroyed = 7,
    AllDestroyed = 8,
    Credits = 9,
    Time = 10,
    BuildingsLost = 11,
    UnitsLost = 12,
    NoFactories = 13,
    CiviliansEvacuated = 14,
    BuiltIt = 15,
};
constexpr int32_t kTriggerEventCount = 16;

enum class TriggerActionId : int8_t {
    None = -1,
    Win = 0,
    Lose = 1,
    Production = 2,
    CreateTeam = 3,
    DestroyTeams = 4,
    AllToHunt = 5,
    Reinforce = 6,
    DropZone = 7,
    Airstrike = 8,
    NuclearMissile = 9,
    IonCannon = 10,
    DestroyXxxx = 11,
    DestroyYyyy = 12,
    DestroyZzzz = 13,
    Autocreate = 14,
    CaptureWinDestroyLose = 15,
    AllowWin = 16,
};
constexpr int32_t kTriggerActionCount = 17;

int32_t TriggerEventFromName(const char* name);
int32_t TriggerActionFromName(const char* name);

constexpr int32_t kTriggerNameLength = 4;
constexpr int32_t kTriggerPoolCapacity = 40;

class Trigger {
  public:
    static constexpr uint32_t kRecordSize = 29;

    Trigger();
    explicit Trigger(NoInit) {}

    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* element);

    const char* Name() const { return name; }
    TriggerEventId Event() const { return static_cast<TriggerEventId>(event); }
    TriggerActionId Action() const { return static_cast<TriggerActionId>(action); }

    // The record, kRecordSize bytes; the TeamType goes to the file as its Target (0 none).
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.Coded(self.coded_team_type, self.team_type);
        io.U8(self.flags);
        io.Zero(3);
        io.U8(self.persistence);
        io.U32(self.holders);
        io.U8(self.event);
        io.U8(self.action);
        io.U8(self.house);
        io.U32(self.counter);
        io.U32(self.data);
        io.Bytes(self.name);
    }
    // Refuses an event, action or side outside its table, or a team type that is no TeamType.
    bool FinishRecord(const RecordReader& reader);
    void EncodePointers();
    void DecodePointers();

    TeamType* team_type;
    uint8_t flags;        // bit 0 active
    uint8_t persistence;  // 0 once, 1 after all holders, other values always
    int32_t holders;
    int8_t event;
    int8_t action;
    HouseIdByte house;  // the side the trigger belongs to, HouseId::kNone for none
    HouseId Owner() const { return house; }
    int32_t counter;
    int32_t data;
    char name[kTriggerNameLength + 1];

  private:
    Target coded_team_type = kNoTarget;
};

// The pool and the sides' trigger lists stand in the sides' plans (TriggerPool, HouseTriggerLists:
// world/plans_state.h).

Trigger* AllocateTrigger();
void FreeTrigger(Trigger* trigger);
// The side lists made again from the live triggers, in pool order (the order they were read in), as
// a loaded game needs them.
void RelistHouseTriggers();
void ReleaseTrigger(Trigger& trigger);
// Lets go of the trigger everywhere (cells, objects, terrain, the side lists), then frees it.
void DeleteTrigger(Trigger* trigger);
// Before a side goes: its triggers (with their holders), then its team types with their teams; nothing
// keeps a reference to a freed type.
void DeleteHouseTriggersAndTeams(House& house);
Trigger* FindTriggerByName(const char* name);
Target TriggerToTarget(const Trigger* trigger);
void SetTriggerName(Trigger& trigger, const char* name);
// These two are defined with the triggers' actions (world/trigger_actions.cpp).
void EnableHouseProduction(House& house);
// Every live vehicle and infantry on the map of a side that is not human leaves its team and hunts.
void SendAllToHunt();

// What holds the trigger that is tripped.
enum class TriggerHolder { Object, Cell, Side };
// Runs the trigger's action (world/trigger_actions.cpp); false when it did not spring. `deleted_self`
// is set when the action deleted the trigger itself.
bool RunTriggerAction(Trigger& trigger, TriggerHolder holder, GameObject* object, TriggerEventId event,
                      bool& deleted_self);

bool TripObjectTrigger(Trigger& trigger, GameObject& object, TriggerEventId event);
bool TripCellTrigger(Trigger& trigger, CellNumber cell, TriggerEventId event);
// An object now stands in the cell: the cell's trigger, when it belongs to the object's own side, is
// tripped with "Player Enters".
void TripCellTriggerOfSide(CellNumber cell, GameObject& object);
bool TripHouseTrigger(Trigger& trigger, int32_t value, HouseId house, TriggerEventId event);

// Every trigger of the side's list, in list order, tried with the side's events of this frame.
void TripHouseTriggers(House& house, bool time_flag);
// "Attacked" for every trigger of the side's list.
void TripHouseTriggersAttacked(House& house);

void ParseTrigger(Trigger& trigger, const char* value, const char* name);
void ReadTriggers(const char* ini_text);
