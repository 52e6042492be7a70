/*
 * Turns the [Triggers] section into pool elements, matches events against them and detaches them
 * before they are freed. Reading resolves the side and team type names at once, so both must exist
 * by then, and counts the side's list as a holder. Object, cell and side trips differ in their
 * event test, then share one path that counts down, detaches holders, runs the action and deletes
 * a spent trigger. An action can delete triggers, the sprung one included, so code that runs after
 * one must not rely on a trigger pointer it kept.
 */
#include "world/trigger.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ini_profile.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/team_type.h"

namespace {

constexpr const char* kEventNames[kTriggerEventCount] = {
    "Player Enters", "Discovered",   "Attacked",   "Destroyed", "Any",  "House Discov.",
    "Units Destr.",  "Bldgs Destr.", "All Destr.", "Credits",   "Time", "# Bldgs Dstr.",
    "# Units Dstr.", "No Factories", "Civ. Evac.", "Built It",
};

constexpr const char* kActionNames[kTriggerActionCount] = {
    "Win",
    "Lose",
    "Production",
    "Create Team",
    "Dstry Teams",
    "All to Hunt",
    "Reinforce.",
    "DZ at 'Z'",
    "Airstrike",
    "Nuclear Missile",
    "Ion Cannon",
    "Dstry Trig 'XXXX'",
    "Dstry Trig 'YYYY'",
    "Dstry Trig 'ZZZZ'",
    "Autocreate",
    "Cap=Win/Des=Lose",
    "Allow Win",
};

constexpr int32_t kTriggerValueLength = 127;
constexpr int32_t kAllowWinDelay = 60;

template <typename Names>
int32_t IndexOfName(const Names& names, const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < std::size(names); ++i) {
        if (strcasecmp(names[i], name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

bool IsLive(const Trigger* trigger) {
    // The flags are read last, after the pointer has proved to be an element in use, so a pointer
    // to an element already given back is refused without reading it.
    const int32_t index = TriggerPool.PoolIndexOf(trigger);
    return index >= 0 && TriggerPool.SlotInUse(static_cast<uint32_t>(index)) && (trigger->flags & 1) != 0;
}

void ClearFromObjects(TargetKind kind, const Trigger* trigger) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* object = pool->LiveMapObjectAt(i);
        if (object != nullptr && object->trigger == trigger) object->trigger = nullptr;
    }
}

// Steps 2 to 5 shared by the three trips, after the event test. `let_go` lets the holder go of a
// persistence-1 trigger.
template <typename LetGo>
bool Spring(Trigger& trigger, TriggerHolder holder, GameObject* object, TriggerEventId event, LetGo let_go) {
    // A Time trigger counts trips: with data 3 the first two lower the counter to 2 and 1, the
    // third reaches 0, sets it back to 3 and goes on. Data 0 springs at the first trip.
    if (trigger.Event() == TriggerEventId::Time) {
        --trigger.counter;
        if (trigger.counter > 0) return false;
        trigger.counter = trigger.data;
    }
    // With 2 holders left, the first trip detaches its holder and stops at 1; the second reaches 0
    // and makes the trigger once-only, so a successful action ends in its deletion. A side's trip
    // counts no holders, so there a persistence-1 trigger stays.
    if (holder != TriggerHolder::Side && trigger.persistence == 1) {
        let_go();
        --trigger.holders;
        if (trigger.holders > 0) return false;
        trigger.persistence = 0;
    }
    bool deleted_self = false;
    const bool sprung = RunTriggerAction(trigger, holder, object, event, deleted_self);
    // The action has given the trigger's element back to the pool, so neither its counter nor its
    // persistence may be touched from here on.
    if (deleted_self) return sprung;
    // A refused Time action is tried again at the next trip, since 1 goes down to 0 there, instead
    // of waiting through the whole of data again.
    if (!sprung && trigger.Event() == TriggerEventId::Time) trigger.counter = 1;
    if (sprung && trigger.persistence == 0) DeleteTrigger(&trigger);
    return sprung;
}

}  // namespace

int32_t TriggerEventFromName(const char* name) { return IndexOfName(kEventNames, name); }
int32_t TriggerActionFromName(const char* name) { return IndexOfName(kActionNames, name); }

Trigger::Trigger()
    : team_type(nullptr),
      flags(0),
      persistence(0),
      holders(0),
      event(-1),
      action(-1),
      house(HouseId::kNone),
      counter(0),
      data(0),
      name{} {}

// Being noexcept, a null from the pool makes the new expression skip the constructor and give
// null, which AllocateTrigger passes on.
void* Trigger::operator new(size_t /*size*/) noexcept { return TriggerPool.AllocateFromPool(); }

void Trigger::operator delete(void* element) {
    static_cast<Trigger*>(element)->flags &= 0xFE;
    TriggerPool.FreeToPool(element);
}

bool Trigger::FinishRecord(const RecordReader& reader) {
    name[kTriggerNameLength] = '\0';
    return !reader.Overflowed() && event >= -1 && event < kTriggerEventCount && action >= -1 &&
           action < kTriggerActionCount && IndexOf(house) >= -1 && IndexOf(house) < kHouseTypeCount &&
           (coded_team_type == kNoTarget || TargetKindOf(coded_team_type) == TargetKind::TeamType);
}

void Trigger::EncodePointers() { coded_team_type = TeamTypeToTarget(team_type); }
void Trigger::DecodePointers() { team_type = TargetToTeamType(coded_team_type); }

Trigger* AllocateTrigger() {
    if (TriggerPool.Capacity() == 0) TriggerPool.SetPoolCapacity(kTriggerPoolCapacity);
    auto* trigger = new Trigger();
    // IsLive asks for this bit besides the pool's own record; without it the trips, DeleteTrigger
    // and FreeTrigger would ignore the new trigger.
    if (trigger != nullptr) trigger->flags |= 1;
    return trigger;
}

// Gives back the element and nothing else: cells, objects and lists would keep pointing to it, so
// a trigger that may be attached goes through DeleteTrigger.
void FreeTrigger(Trigger* trigger) {
    if (IsLive(trigger)) delete trigger;
}

void RelistHouseTriggers() {
    for (GrowingVector<Trigger*>& list : HouseTriggerLists) list.Clear();
    for (int32_t i = 0; i < TriggerPool.LiveCount(); ++i) {
        Trigger* trigger = TriggerPool.LiveObjectAt(i);
        // The holder count is left alone, because it is saved in the record and already includes
        // the side's list.
        const int32_t side = IndexOf(trigger->house);
        if (side >= 0 && side < kHouseTypeCount) HouseTriggerLists[side].Add(trigger);
    }
}

void ReleaseTrigger(Trigger& trigger) {
    // ReadTriggers put a win blocker on the side for an AllowWin trigger; the trigger's end takes
    // it off again, whether it sprang or another trigger deleted it.
    if (!GameRunning || trigger.house == HouseId::kNone || trigger.Action() != TriggerActionId::AllowWin)
        return;
    House* house = HouseAt(trigger.Owner());
    if (house == nullptr) return;
    house->ReleaseWinBlocker();
    house->SetEndDelay(kAllowWinDelay);
}

void DeleteTrigger(Trigger* trigger) {
    if (!IsLive(trigger)) return;
    for (uint32_t cell = 0; cell < CellTriggers.Size(); ++cell) {
        if (CellTriggers[cell] != trigger) continue;
        CellTriggers[cell] = nullptr;
        if (GameMap != nullptr) {
            GameMap->CellAt(static_cast<CellNumber>(cell)).flags &= static_cast<uint8_t>(~kCellHasTrigger);
        }
    }
    for (TargetKind kind : {TargetKind::Infantry, TargetKind::Building, TargetKind::Unit,
                            TargetKind::Aircraft, TargetKind::Terrain}) {
        ClearFromObjects(kind, trigger);
    }
    for (GrowingVector<Trigger*>& list : HouseTriggerLists) {
        while (list.Delete(trigger)) {
        }
    }
    // Side and action are read from the trigger here, so this has to come before the element is
    // freed.
    ReleaseTrigger(*trigger);
    FreeTrigger(trigger);
}

void DeleteHouseTriggersAndTeams(House& house) {
    // Backwards, because a deletion takes the current entry out of the live list; the entries
    // still to visit stand before it.
    for (int32_t i = TriggerPool.LiveCount() - 1; i >= 0; --i) {
        Trigger* trigger = TriggerPool.LiveObjectAt(i);
        if (trigger != nullptr && trigger->Owner() == house.Id()) DeleteTrigger(trigger);
    }
    for (int32_t i = TeamTypePool.LiveCount() - 1; i >= 0; --i) {
        TeamType* type = TeamTypePool.LiveObjectAt(i);
        if (type == nullptr || type->Owner() != house.Id()) continue;
        DestroyTeamsOfType(type);
        // Triggers of other sides can name this side's team type; with a null type they still
        // spring, but CreateTeam and DestroyTeams then do nothing.
        for (int32_t t = 0; t < TriggerPool.LiveCount(); ++t) {
            Trigger* trigger = TriggerPool.LiveObjectAt(t);
            if (trigger->team_type == type) trigger->team_type = nullptr;
        }
        if (TeamTypePool.LiveObjectAt(i) == type) FreeTeamType(type);
    }
}

Trigger* FindTriggerByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < TriggerPool.LiveCount(); ++i) {
        Trigger* trigger = TriggerPool.LiveObjectAt(i);
        if (strcasecmp(trigger->Name(), name) == 0) return trigger;
    }
    return nullptr;
}

Target TriggerToTarget(const Trigger* trigger) { return TargetOfPoolElement(TargetKind::Trigger, trigger); }

void SetTriggerName(Trigger& trigger, const char* name) {
    std::memset(trigger.name, 0, sizeof trigger.name);
    if (name != nullptr) std::strncpy(trigger.name, name, kTriggerNameLength);
}

bool TripObjectTrigger(Trigger& trigger, GameObject& object, TriggerEventId event) {
    if (!IsLive(&trigger) || trigger.Event() == TriggerEventId::None) return false;
    // An Any trigger takes whatever happens to the object, and the event that really happened is
    // passed on, since an action can depend on it.
    if (trigger.Event() != event && trigger.Event() != TriggerEventId::Any) return false;
    return Spring(trigger, TriggerHolder::Object, &object, event, [&] { object.trigger = nullptr; });
}

bool TripCellTrigger(Trigger& trigger, CellNumber cell, TriggerEventId event) {
    if (!IsLive(&trigger) || trigger.Event() != event || event == TriggerEventId::None) return false;
    return Spring(trigger, TriggerHolder::Cell, nullptr, event, [&] {
        if (GameMap != nullptr && CellOnMap(cell)) {
            GameMap->CellAt(cell).flags &= static_cast<uint8_t>(~kCellHasTrigger);
        }
        if (static_cast<uint32_t>(cell) < CellTriggers.Size() &&
            CellTriggers[static_cast<uint32_t>(cell)] == &trigger)
            CellTriggers[static_cast<uint32_t>(cell)] = nullptr;
    });
}

bool TripHouseTrigger(Trigger& trigger, int32_t value, HouseId house, TriggerEventId event) {
    if (!IsLive(&trigger) || trigger.Event() != event || event == TriggerEventId::None) return false;
    if (trigger.Owner() != house) return false;
    switch (event) {
        case TriggerEventId::Credits:
        case TriggerEventId::BuildingsLost:
        case TriggerEventId::UnitsLost:
            // The counter is a threshold here and is not used up: at 5000, 4999 credits fail and
            // 5000 pass, and a trigger that persists passes again on later calls while the value
            // stays high.
            if (value < trigger.counter) return false;
            break;
        case TriggerEventId::BuiltIt:
            if (value != trigger.counter) return false;
            break;
        default: break;
    }
    return Spring(trigger, TriggerHolder::Side, nullptr, event, [] {});
}

namespace {

constexpr uint32_t kFactoryBuildings = CensusBit(0) | CensusBit(11) | CensusBit(15) | CensusBit(19);
// Vehicles and aircraft in these masks do not keep a side alive: one left with nothing else counts
// as having no units.
constexpr uint32_t kUncountedVehicles = CensusBit(15);
constexpr uint32_t kUncountedAircraft = CensusBit(0) | CensusBit(1) | CensusBit(3);

// Tries the side's events of the frame on one trigger, in order, until one springs it.
void TripSideEvents(Trigger& trigger, House& house, bool time_flag) {
    const HouseId id = house.Id();
    // A trip fails unless the event is the trigger's own, so the tests below do not compete. A
    // successful trip must be followed by a return, as it may have deleted the trigger.
    auto trip = [&](TriggerEventId event, int32_t value) {
        return TripHouseTrigger(trigger, value, id, event);
    };
    if (house.BuiltIt() != -1 && trip(TriggerEventId::BuiltIt, house.BuiltIt())) {
        // Used up by the first trigger that springs on it; later ones in the list no longer see
        // it.
        house.SetBuiltIt(-1);
        return;
    }
    if (house.Has(HouseFlag::kCiviliansEvacuated) && trip(TriggerEventId::CiviliansEvacuated, 0)) return;
    if (trip(TriggerEventId::BuildingsLost, house.BuildingsLost())) return;
    if (trip(TriggerEventId::UnitsLost, house.UnitsLost())) return;
    if (house.Has(HouseFlag::kDiscovered) && trip(TriggerEventId::HouseDiscovered, 0)) {
        house.Set(HouseFlag::kDiscovered, false);
        return;
    }
    // Until the grace count is 0, a side that has nothing yet is not taken for a destroyed one.
    if (StartGraceFrames == 0) {
        const bool no_buildings = house.Census(CensusClass::Building).on_map == 0;
        const bool no_units = (house.Census(CensusClass::Unit).on_map & ~kUncountedVehicles) == 0 &&
                              house.Census(CensusClass::Infantry).all == 0 &&
                              (house.Census(CensusClass::Aircraft).on_map & ~kUncountedAircraft) == 0;
        if (no_buildings && trip(TriggerEventId::BuildingsDestroyed, 0)) return;
        if (no_units && trip(TriggerEventId::UnitsDestroyed, 0)) return;
        if (no_units && no_buildings && trip(TriggerEventId::AllDestroyed, 0)) return;
    }
    if (trip(TriggerEventId::Credits, house.Credits())) return;
    // Time triggers count down only in calls with the flag set, so data is measured in such calls,
    // not in frames.
    if (time_flag && trip(TriggerEventId::Time, 0)) return;
    if ((house.Census(CensusClass::Building).all & kFactoryBuildings) == 0)
        trip(TriggerEventId::NoFactories, 0);
}

// The side's list as it stands, so that triggers deleted while it is walked are skipped and none is
// missed. A list holds each live trigger at most once.
struct ListSnapshot {
    Trigger* triggers[kTriggerPoolCapacity];
    int32_t count = 0;
};

ListSnapshot SnapshotOf(HouseId id) {
    ListSnapshot snapshot;
    // An id that is no side gives an empty snapshot, which also keeps the callers from indexing
    // the lists with it in StillListed.
    if (!IsHouseType(id)) return snapshot;
    const GrowingVector<Trigger*>& list = HouseTriggerLists[IndexOf(id)];
    for (int32_t i = 0; i < list.Count() && snapshot.count < kTriggerPoolCapacity; ++i) {
        snapshot.triggers[snapshot.count++] = list[static_cast<uint32_t>(i)];
    }
    return snapshot;
}

bool StillListed(HouseId id, Trigger* trigger) { return HouseTriggerLists[IndexOf(id)].Find(trigger) >= 0; }

}  // namespace

void TripHouseTriggers(House& house, bool time_flag) {
    const HouseId id = house.Id();
    const ListSnapshot snapshot = SnapshotOf(id);
    for (int32_t i = 0; i < snapshot.count; ++i) {
        if (StillListed(id, snapshot.triggers[i])) TripSideEvents(*snapshot.triggers[i], house, time_flag);
    }
}

void TripHouseTriggersAttacked(House& house) {
    const HouseId id = house.Id();
    const ListSnapshot snapshot = SnapshotOf(id);
    for (int32_t i = 0; i < snapshot.count; ++i) {
        Trigger* trigger = snapshot.triggers[i];
        if (StillListed(id, trigger)) TripHouseTrigger(*trigger, 0, id, TriggerEventId::Attacked);
    }
}

void ParseTrigger(Trigger& trigger, const char* value, const char* name) {
    SetTriggerName(trigger, name);
    if (value == nullptr) return;
    char text[kTriggerValueLength + 1] = {};
    std::strncpy(text, value, kTriggerValueLength);
    char* save = nullptr;
    const char* fields[6] = {};
    int32_t count = 0;
    // The fields are event, action, data, side, team type and persistence: a value starting
    // "Time,Win,10" gives event 10, action 0 and data 10. strtok_r skips empty fields, so two
    // commas in a row move the later fields one place forward.
    for (char* field = strtok_r(text, ",", &save); field != nullptr && count < 6;
         field = strtok_r(nullptr, ",", &save)) {
        fields[count++] = field;
    }
    trigger.event = static_cast<int8_t>(TriggerEventFromName(fields[0]));
    trigger.action = static_cast<int8_t>(TriggerActionFromName(fields[1]));
    trigger.data = fields[2] != nullptr ? static_cast<int32_t>(std::atoi(fields[2])) : 0;
    // Serves as the countdown of a Time trigger and as the value to reach or match for Credits,
    // losses and BuiltIt.
    trigger.counter = trigger.data;
    trigger.house = HouseTypeFromName(fields[3]);
    trigger.team_type = FindTeamType(fields[4]);
    trigger.persistence = static_cast<uint8_t>(fields[5] != nullptr ? std::atoi(fields[5]) : 0);
    // TripCellTriggerOfSide compares the trigger's side with the object's, so a PlayerEnters
    // trigger without a side is given the player's.
    if (trigger.house == HouseId::kNone && trigger.Event() == TriggerEventId::PlayerEnters &&
        PlayerHouse != nullptr) {
        trigger.house = PlayerHouse->Id();
    }
}

void ReadTriggers(const char* ini_text) {
    char value[kTriggerValueLength + 1];
    for (const std::string& key : SectionKeys("Triggers", ini_text)) {
        Trigger* trigger = AllocateTrigger();
        if (trigger == nullptr) break;
        ProfileGetString("Triggers", key.c_str(), "", value, sizeof value, ini_text);
        ParseTrigger(*trigger, value, key.c_str());
        const int32_t side = IndexOf(trigger->house);
        // A trigger without a side stays live in the pool for objects and cells to hold, but
        // stands in no side's list.
        if (side < 0 || side >= kHouseTypeCount) continue;
        HouseTriggerLists[side].Add(trigger);
        ++trigger->holders;
        if (trigger->Action() == TriggerActionId::AllowWin) {
            if (House* house = HouseAt(trigger->Owner())) house->AddWinBlocker();
        }
    }
}

void TripCellTriggerOfSide(CellNumber cell, GameObject& object) {
    if (!CellOnMap(cell) || GameMap == nullptr) return;
    Trigger* trigger = CellTrigger(GameMap->CellAt(cell));
    if (trigger != nullptr && trigger->Owner() == object.Owner()) {
        TripCellTrigger(*trigger, cell, TriggerEventId::PlayerEnters);
    }
}
