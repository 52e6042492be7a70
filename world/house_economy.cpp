#include "world/house.h"

#include "objects/combat_type.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house_parts.h"
#include "world/overlay.h"

// A side's money: credits and the harvested mineral in storage, the silos' gauges, the power ratio,
// and the credit a side gets back for a wall it sells.

namespace {
constexpr int32_t kSiloType = 8;
}  // namespace

int32_t MoneyOnHand(const House& house) { return house.credits + house.stored; }

void ChargeMoney(House& house, int32_t amount) {
    const int32_t old_stored = house.stored;
    if (house.stored >= amount) {
        house.stored -= amount;
    } else {
        house.credits -= amount - house.stored;
        house.stored = 0;
    }
    house.total_spent += amount;
    RefreshStorageGauges(house, old_stored, house.capacity);
}

void AddCredits(House& house, int32_t amount) { house.credits += amount; }

void StoreHarvest(House& house, int32_t value) {
    const int32_t old_stored = house.stored;
    house.stored += value;
    if (house.stored > house.capacity) {
        house.stored = house.capacity;
        house.Set(HouseFlag::kStorageFull, true);
    }
    house.total_harvested += value;
    RefreshStorageGauges(house, old_stored, house.capacity);
}

int32_t ChangeStorageCapacity(House& house, StorageExcess excess_goes, int32_t delta) {
    const int32_t old_capacity = house.capacity;
    house.capacity += delta;
    if (house.capacity < 0) house.capacity = 0;
    int32_t returned = 0;
    if (house.stored > house.capacity) {
        const int32_t excess = house.stored - house.capacity;
        house.stored = house.capacity;
        if (excess_goes == StorageExcess::Returned) {
            returned = excess;
            house.Set(HouseFlag::kStorageFull, true);
        } else {
            house.credits += excess;
        }
    }
    RefreshStorageGauges(house, house.stored, old_capacity);
    return returned;
}

void RefreshStorageGauges(House& house, int32_t old_stored, int32_t old_capacity) {
    const int32_t before = old_capacity != 0 ? old_stored * 5 / old_capacity : 0;
    const int32_t after = house.capacity != 0 ? house.stored * 5 / house.capacity : 0;
    if (before == after) return;
    ForEachOwned(TargetKind::Building, house.Id(), [](GameObject& building) {
        const CombatType* type = CombatTypeOf(building);
        if (!building.IsOffMap() && type != nullptr && type->id == kSiloType)
            building.MarkOnMap(MarkMode::Changed);
    });
}

uint32_t PowerRatio(const House& house) {
    if (house.power_output == 0) return 0;
    if (house.power_drain == 0) return kFullPower;
    return static_cast<uint32_t>(house.power_output) * 256u / static_cast<uint32_t>(house.power_drain);
}

// ---- Walls ----

void SellWallAt(House& house, CellNumber cell_number) {
    if (cell_number == 0 || cell_number >= 4096 || GameMap == nullptr) return;
    Cell& cell = GameMap->CellAt(cell_number);
    if (!IsWallOverlay(cell.overlay) || cell.owner != house.Id()) return;
    // Overlays 1..5 are the walls of building types 60..64.
    if (cell.overlay >= 1 && cell.overlay <= 5) {
        if (const CombatType* wall = CombatTypeOfKind(ObjectKind::BuildingType, 59 + cell.overlay)) {
            AddCredits(house, wall->Cost() / 2);
        }
    }
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    cell.owner = kNoHouse;
    CellWallUpdate(cell);
    for (int32_t facing : {0, 2, 4, 6}) CellWallUpdate(CellNeighbour(cell, facing));
    CellRecalcLand(cell);
    CellRedraw(cell, false);
    BroadcastDetach(CellToTarget(cell_number), true);
}
