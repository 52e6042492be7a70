#include "world/house.h"

#include <type_traits>

#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/combat_type.h"
#include "objects/infantry.h"
#include "objects/live_objects.h"
#include "objects/type_tables.h"
#include "objects/unit.h"
#include "world/game_session.h"
#include "world/house_parts.h"
#include "world/scenario_state.h"

// What a side may build, and the census of the types it owns that those rules read.

// ---- Build rules ----

namespace {
bool BonusRules() { return SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode; }
}  // namespace

namespace {

uint32_t WithEquivalences(uint32_t owned) {
    static constexpr int32_t kPairs[][2] = {{13, 12}, {19, 15}, {3, 2}, {20, 21}, {11, 0}, {10, 9}};
    uint32_t result = owned;
    for (const auto& pair : kPairs) {
        if (owned & CensusBit(pair[0])) result |= CensusBit(pair[1]);
    }
    return result;
}

}  // namespace

bool TypeAllowed(const House& house, HouseId id, const CombatType* type) {
    if (type == nullptr || !type->HasCombatFlag(CombatTypeFlag::kBuildable)) return false;
    if ((type->OwnerMask() & 0xFFFFu & CensusBit(IndexOf(id))) == 0) return false;
    if (!house.IsHuman()) return true;
    const ObjectKind kind = type->Kind();
    const bool unit = kind == ObjectKind::UnitType;
    const bool building = kind == ObjectKind::BuildingType;
    const int32_t type_id = type->id;
    uint32_t prerequisites = static_cast<uint32_t>(type->prerequisites);
    int32_t level = BuildLevel;
    const bool multiplayer_rules = IsMultiplayer() || BonusRules();
    if (!multiplayer_rules) {
        if (id == HouseId::kBadGuy && unit && type_id == 3 && level == 11) {
            prerequisites = CensusBit(22);
            level = type->scenario_level;
        }
        if (id == HouseId::kGoodGuy && unit && ((type_id == 2 && level < 7) || (type_id == 7 && level < 9))) {
            return false;
        }
        if (id == HouseId::kBadGuy && unit && type_id == 6) return false;
        if (house.Id() == HouseId::kGoodGuy && building && (type_id == 20 || type_id == 3)) return false;
        if (house.Id() == HouseId::kBadGuy && ((unit && type_id == 7) || (building && type_id == 21)))
            return false;
        if (id == HouseId::kBadGuy && level >= 12 && building && type_id == 13) level = type->scenario_level;
        if (id == HouseId::kBadGuy && building && type_id == 9) return false;
        if (id == HouseId::kGoodGuy && level < 8 && building && type_id == 60) return false;
        if (id == HouseId::kGoodGuy && level == 2) level = 1;
    }
    const uint32_t owned = WithEquivalences(house.Census(CensusClass::Building).on_map);
    if ((prerequisites & ~owned) != 0) return false;
    if (multiplayer_rules) return type->tech_level <= BuildLevel;
    return type->scenario_level <= level;
}

bool BuildingAllowed(const House& house, HouseId id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::BuildingType, type_id));
}
bool InfantryAllowed(const House& house, HouseId id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::InfantryType, type_id));
}
bool UnitAllowed(const House& house, HouseId id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::UnitType, type_id));
}
bool AircraftAllowed(const House& house, HouseId id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::AircraftType, type_id));
}
bool SideMayBuild(HouseId side, HouseId id, const CombatType& type) {
    const House* house = HouseAt(side);
    return house == nullptr || TypeAllowed(*house, id, &type);
}

// ---- Census ----

namespace {

// Adds one object to its side's census accumulators: every active object that is not still being
// delivered counts, except that a human side in a single-player game counts only combat objects the
// player has discovered. An object known to be a combat object is asked nothing virtual.
template <typename Object>
inline void CountObject(const Object& object, CensusClass census, const CombatType* type, House* house,
                        bool multiplayer) {
    if (house == nullptr || type == nullptr) return;
    if (!multiplayer && house->IsHuman()) {
        bool hidden = false;
        if constexpr (std::is_base_of_v<CombatObject, Object>) {
            hidden = !object.IsDiscoveredByPlayer();
        } else {
            hidden =
                object.IsCombatObject() && !static_cast<const CombatObject&>(object).IsDiscoveredByPlayer();
        }
        if (hidden) return;
    }
    CensusMasks& masks = house->Census(census);
    masks.acc_all |= CensusBit(type->id);
    if (!object.IsOffMap()) masks.acc_on_map |= CensusBit(type->id);
}

// The census walk over the game's own pool of a class, whose elements are all combat objects of
// exactly that class: their owner, arrival and type are read without a virtual call. Once both census
// bits of a side and type are set, a further object of that side and type can add nothing, whatever
// its state, and is passed by.
template <typename T>
bool CountGamePool(const TypedPool<T>& pool, TargetKind kind, CensusClass census, bool multiplayer) {
    House* const* sides = HousesById();
    uint32_t full[kHouseTypeCount] = {};
    return ForEachInSteadyGamePool(pool, kind, [&](const T& object) {
        const int32_t owner = IndexOf(object.CombatObject::Owner());
        if (owner < 0 || owner >= kHouseTypeCount) return;
        const auto* type = static_cast<const CombatType*>(object.T::TypeOf());
        if (type == nullptr) return;
        const uint32_t bit = CensusBit(type->id);
        if ((full[owner] & bit) != 0) return;
        if (!object.IsActive() || object.CombatObject::IsArriving()) return;
        House* house = sides[owner];
        CountObject(object, census, type, house, multiplayer);
        if (house == nullptr) return;
        const CensusMasks& masks = house->Census(census);
        if ((masks.acc_all & masks.acc_on_map & bit) != 0) full[owner] |= bit;
    });
}

// The same walk over whatever pool answers for a kind.
void CountAnyPool(TargetKind kind, CensusClass census, bool multiplayer) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        const GameObject* object = pool->LiveMapObjectAt(i);
        if (object == nullptr || !object->IsActive() || object->IsArriving()) continue;
        const int32_t owner = IndexOf(object->Owner());
        if (owner < 0 || owner >= kHouseTypeCount) continue;
        CountObject(*object, census, CombatTypeOf(*object), HouseAt(HouseIdOf(owner)), multiplayer);
    }
}

template <typename T>
void CountPool(const TypedPool<T>& pool, TargetKind kind, CensusClass census, bool multiplayer) {
    if (!CountGamePool(pool, kind, census, multiplayer)) CountAnyPool(kind, census, multiplayer);
}

}  // namespace

void TakeCensus() {
    const bool multiplayer = IsMultiplayer();
    CountPool(UnitPool, TargetKind::Unit, CensusClass::Unit, multiplayer);
    CountPool(InfantryPool, TargetKind::Infantry, CensusClass::Infantry, multiplayer);
    CountPool(AircraftPool, TargetKind::Aircraft, CensusClass::Aircraft, multiplayer);
    CountPool(BuildingPool, TargetKind::Building, CensusClass::Building, multiplayer);
}

void SnapshotCensus(House& house) {
    for (CensusClass kind : kCensusClasses) {
        CensusMasks& masks = house.Census(kind);
        masks.all = masks.acc_all;
        masks.on_map = masks.acc_on_map;
        masks.acc_all = 0;
        masks.acc_on_map = 0;
    }
}
