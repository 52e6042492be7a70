#include "objects/building_hooks.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/object_hooks.h"
#include "objects/object_type.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"

namespace {}  // namespace

void InstallHouseHooks() {
    HouseHooks.ion_blast = IonBlast;
    HouseHooks.launch_from_temple = LaunchFromTemple;

    ObjectHooks.player_house = []() -> int32_t { return PlayerHouse != nullptr ? PlayerHouse->Id() : -1; };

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
        if (house == nullptr || slot < 0 || house->slots[slot] < 0) return 0;
        const Factory* factory = FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house->slots[slot]));
        const GameObject* product = factory != nullptr ? FactoryProduct(*factory) : nullptr;
        return product != nullptr ? product->TypeOf()->OwnerMask() : 0;
    };
    BuildingHooks.cancel_production = [](int32_t id, int32_t kind) {
        if (House* house = HouseOfTypeId(id)) CancelProduction(*house, kind);
    };
}
