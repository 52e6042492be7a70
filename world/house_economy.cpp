/*
 * Spendable money is the sum of two purses: credits, and stored mineral, which is held to the
 * side's capacity. Charges drain storage first. Changes to storage or capacity end in
 * RefreshStorageGauges, which redraws silos only when the visible fill step moves.
 */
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

int32_t MoneyOnHand(const House& house) { return house.Credits() + house.Stored(); }

void ChargeMoney(House& house, int32_t amount) {
    const int32_t old_stored = house.Stored();
    if (house.Stored() >= amount) {
        house.SetStored(house.Stored() - amount);
    } else {
        // Credits pay what storage cannot, so they are worked out before storage is zeroed. With
        // 300 stored and 500 credits, a charge of 700 leaves 100 credits. Whether the side can pay
        // is not tested here.
        house.SetCredits(house.Credits() - (amount - house.Stored()));
        house.SetStored(0);
    }
    house.AddTotalSpent(amount);
    RefreshStorageGauges(house, old_stored, house.Capacity());
}

void AddCredits(House& house, int32_t amount) { house.SetCredits(house.Credits() + amount); }

void StoreHarvest(House& house, int32_t value) {
    const int32_t old_stored = house.Stored();
    house.SetStored(house.Stored() + value);
    if (house.Stored() > house.Capacity()) {
        house.SetStored(house.Capacity());
        house.Set(HouseFlag::kStorageFull, true);
    }
    // The full value counts as harvested even when part of it did not fit: 950 stored plus 100 at
    // a capacity of 1000 keeps 1000 and loses 50.
    house.AddTotalHarvested(value);
    RefreshStorageGauges(house, old_stored, house.Capacity());
}

int32_t ChangeStorageCapacity(House& house, StorageExcess excess_goes, int32_t delta) {
    const int32_t old_capacity = house.Capacity();
    house.SetCapacity(house.Capacity() + delta);
    if (house.Capacity() < 0) house.SetCapacity(0);
    int32_t returned = 0;
    if (house.Stored() > house.Capacity()) {
        // With 2500 stored and capacity cut from 3000 to 2000, the excess is 500. It either goes
        // back to the caller, with the storage-full flag set, or becomes credits and the result is
        // 0.
        const int32_t excess = house.Stored() - house.Capacity();
        house.SetStored(house.Capacity());
        if (excess_goes == StorageExcess::Returned) {
            returned = excess;
            house.Set(HouseFlag::kStorageFull, true);
        } else {
            house.SetCredits(house.Credits() + excess);
        }
    }
    RefreshStorageGauges(house, house.Stored(), old_capacity);
    return returned;
}

void RefreshStorageGauges(House& house, int32_t old_stored, int32_t old_capacity) {
    // Whole fifths of the side's total fill, with zero capacity read as empty. At capacity 1000,
    // going from 410 to 590 stays at step 2 and redraws nothing, while 610 reaches step 3.
    const int32_t before = old_capacity != 0 ? old_stored * 5 / old_capacity : 0;
    const int32_t after = house.Capacity() != 0 ? house.Stored() * 5 / house.Capacity() : 0;
    if (before == after) return;
    ForEachOwned(TargetKind::Building, house.Id(), [](GameObject& building) {
        const CombatType* type = CombatTypeOf(building);
        if (!building.IsOffMap() && type != nullptr && type->id == kSiloType)
            building.MarkOnMap(MarkMode::Changed);
    });
}

uint32_t PowerRatio(const House& house) {
    // Tested first, so a side with neither output nor drain gets 0, not full power. Otherwise 256
    // means output equals drain: 100 against 200 gives 128.
    if (house.PowerOutput() == 0) return 0;
    if (house.PowerDrain() == 0) return kFullPower;
    return static_cast<uint32_t>(house.PowerOutput()) * 256u / static_cast<uint32_t>(house.PowerDrain());
}

// ---- Walls ----

void SellWallAt(House& house, CellNumber cell_number) {
    if (cell_number == 0 || cell_number >= 4096 || GameMap == nullptr) return;
    Cell& cell = GameMap->CellAt(cell_number);
    if (!IsWallOverlay(cell.overlay) || cell.owner != house.Id()) return;
    // Overlays 1..5 are the walls of building types 60..64.
    if (cell.overlay >= 1 && cell.overlay <= 5) {
        // Overlay 3 maps to type 62 and pays half its cost, rounded down. Other wall overlays are
        // removed without credit.
        if (const CombatType* wall = CombatTypeOfKind(ObjectKind::BuildingType, 59 + cell.overlay)) {
            AddCredits(house, wall->Cost() / 2);
        }
    }
    // Cleared before the updates below, so that this cell and its four neighbours are worked out
    // with the wall already gone.
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    cell.owner = HouseId::kNone;
    CellWallUpdate(cell);
    for (int32_t facing : {0, 2, 4, 6}) CellWallUpdate(CellNeighbour(cell, facing));
    CellRecalcLand(cell);
    CellRedraw(cell, false);
    BroadcastDetach(CellToTarget(cell_number), true);
}
