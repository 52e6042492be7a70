/*
 * Fills the hook tables through which object code asks about sides by type id number, without
 * needing the House class itself. Each id hook looks its side up afresh on every call, so no House
 * pointer is kept between calls. An id that names no side gives a harmless answer: false, 0 or -1,
 * or no action for the hooks that change something.
 */
#include "objects/building_hooks.h"
#include "objects/combat_hooks.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/object_hooks.h"
#include "objects/object_type.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"

namespace {}  // namespace

void InstallHouseHooks() {
    ObjectHooks.player_house = []() -> int32_t { return PlayerHouse != nullptr ? PlayerHouse->Id() : -1; };

    // The question is asked one way: whether side a counts b as an ally, not whether b agrees.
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
        // The answer is the side it acts like, which can differ from the id asked about.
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
        // The census mask holds one bit per building type, so this tells whether the side has the
        // type, not how many.
        return house != nullptr && (house->Census(CensusClass::Building).all & CensusBit(type)) != 0;
    };
    CombatHooks.house_discovered_by_player = [](int32_t id) {
        if (House* house = HouseOfTypeId(id)) house->Set(HouseFlag::kDiscovered, true);
    };
    CombatHooks.house_record_loss = RecordHouseLoss;
    CombatHooks.house_record_capture = RecordHouseCapture;
    CombatHooks.house_set_last_killer = [](int32_t id, int32_t killer) {
        // The killer is narrowed to one signed byte, which is wide enough for the house ids -1 to
        // 9.
        if (House* house = HouseOfTypeId(id)) house->last_killer = static_cast<int8_t>(killer);
    };
    // Read through a function so that a later change of BuildLevel is seen.
    CombatHooks.build_level = []() -> int32_t { return BuildLevel; };
    // A computer side's idle factory asks its side what to build next.
    BuildingHooks.pick_ai_production = [](int32_t id, int32_t kind) -> int32_t {
        House* house = HouseOfTypeId(id);
        return house != nullptr ? PickAiProduction(*house, kind) : -1;
    };
    // What the side is producing in its slot of a kind (the owner mask of the product's type, 0 for
    // nothing), and the end of that production when its last factory goes.
    BuildingHooks.producing_owner_mask = [](int32_t id, int32_t kind) -> uint32_t {
        const House* house = HouseOfTypeId(id);
        const int32_t slot = ProductionSlotOf(kind);
        // The slot is tested before it indexes the array, and a negative entry means that no
        // factory is at work there.
        if (house == nullptr || slot < 0 || house->slots[slot] < 0) return 0;
        const Factory* factory = FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house->slots[slot]));
        const GameObject* product = factory != nullptr ? FactoryProduct(*factory) : nullptr;
        return product != nullptr ? product->TypeOf()->OwnerMask() : 0;
    };
    BuildingHooks.cancel_production = [](int32_t id, int32_t kind) {
        // The result code is dropped, so an empty slot passes silently.
        if (House* house = HouseOfTypeId(id)) CancelProduction(*house, kind);
    };
}
