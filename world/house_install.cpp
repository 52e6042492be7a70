#include "objects/combat_hooks.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/object_type.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"

namespace {}  // namespace

void InstallHouseHooks() {
    HouseHooks.ion_blast = IonBlast;
    HouseHooks.launch_from_temple = LaunchFromTemple;

    CombatHooks.houses_allied = [](int32_t a, int32_t b) {
        const House* house = HouseOfTypeId(a);
        return house != nullptr && IsAlliedWithId(*house, b);
    };
    CombatHooks.house_is_human = [](int32_t id) {
        const House* house = HouseOfTypeId(id);
        return house != nullptr && house->IsHuman();
    };
    CombatHooks.house_side = [](int32_t id) -> int32_t {
        const House* house = HouseOfTypeId(id);
        return house != nullptr ? house->act_like : -1;
    };
    CombatHooks.house_defeated = [](int32_t id) {
        const House* house = HouseOfTypeId(id);
        return house != nullptr && house->IsDefeated();
    };
    CombatHooks.house_money = [](int32_t id) -> int32_t {
        const House* house = HouseOfTypeId(id);
        return house != nullptr ? MoneyOnHand(*house) : 0;
    };
    CombatHooks.house_spend = [](int32_t id, int32_t credits) {
        if (House* house = HouseOfTypeId(id)) ChargeMoney(*house, credits);
    };
    CombatHooks.house_owns_building_type = [](int32_t id, int32_t type) {
        const House* house = HouseOfTypeId(id);
        return house != nullptr && (house->Census(CensusClass::Building).all & CensusBit(type)) != 0;
    };
    CombatHooks.house_discovered_by_player = [](int32_t id) {
        if (House* house = HouseOfTypeId(id)) house->Set(HouseFlag::kDiscovered, true);
    };
    CombatHooks.house_record_loss = RecordHouseLoss;
    CombatHooks.house_record_capture = RecordHouseCapture;
    CombatHooks.house_set_last_killer = [](int32_t id, int32_t killer) {
        if (House* house = HouseOfTypeId(id)) house->last_killer = static_cast<int8_t>(killer);
    };
    CombatHooks.build_level = []() -> int32_t { return BuildLevel; };
}
