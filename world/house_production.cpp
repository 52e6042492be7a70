/*
 * Runs a side's production through five slots, each holding an index into FactoryPool or -1 when
 * empty. A production kind picks the slot; starting fills it or resumes a held factory, holding
 * suspends the factory in place, and cancelling frees it and empties the slot. A finished product
 * is placed first and its factory is then released through CancelProduction. Start, hold and
 * cancel return 0 for done, 2 for a kind without a slot and 3 for a refusal.
 */
#include "world/house.h"

#include "objects/building.h"
#include "objects/combat_object.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/type_tables.h"
#include "world/front_end_services.h"
#include "world/map_arrival.h"
#include "world/placement_cursor.h"

// A side's production: the factories of its five slots, their products' placing, and its count of
// factory buildings.

int32_t ProductionSlotOf(int32_t kind) {
    // Kinds go in pairs that share a slot: 3 and 4 both reach the vehicle slot, so a side builds
    // one vehicle at a time whichever of the two is passed.
    switch (kind) {
        case 1:
        case 2: return static_cast<int32_t>(ProductionSlot::Infantry);
        case 3:
        case 4: return static_cast<int32_t>(ProductionSlot::Vehicle);
        case 5:
        case 6: return static_cast<int32_t>(ProductionSlot::Aircraft);
        case 7:
        case 8: return static_cast<int32_t>(ProductionSlot::Building);
        case kSpecialItemKind: return static_cast<int32_t>(ProductionSlot::Special);
        default: return -1;
    }
}

namespace {

// Everything else falls to BuildingType, even a kind without a slot, so callers must rule out such
// kinds and the special item first.
ObjectKind TypeKindOf(int32_t kind) {
    switch (ProductionSlotOf(kind)) {
        case static_cast<int32_t>(ProductionSlot::Infantry): return ObjectKind::InfantryType;
        case static_cast<int32_t>(ProductionSlot::Vehicle): return ObjectKind::UnitType;
        case static_cast<int32_t>(ProductionSlot::Aircraft): return ObjectKind::AircraftType;
        default: return ObjectKind::BuildingType;
    }
}

// The slot must already be known to be valid; only an empty one is answered with null.
Factory* SlotFactory(const House& house, int32_t slot) {
    if (house.FactoryIndex(slot) < 0) return nullptr;
    return FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house.FactoryIndex(slot)));
}

// The slot and factory of a production kind; 2 for a kind without a slot, 3 for an empty slot, else 0.
int32_t FactoryOfKind(const House& house, int32_t kind, int32_t& slot, Factory*& factory) {
    slot = ProductionSlotOf(kind);
    if (slot < 0) return 2;
    factory = SlotFactory(house, slot);
    return factory == nullptr ? 3 : 0;
}

}  // namespace

int32_t StartProduction(House& house, int32_t type_id, int32_t kind) {
    const int32_t slot = ProductionSlotOf(kind);
    if (slot < 0) return 2;
    Factory* factory = SlotFactory(house, slot);
    if (factory == nullptr) {
        factory = AllocateFactory();
        if (factory == nullptr) return 3;
        // The slot is filled before the product is set. If that fails, the factory is freed and
        // the slot emptied again, so no index to a freed factory stays behind.
        house.SetFactoryIndex(slot, FactoryPool.PoolIndexOf(factory));
        bool set_up = false;
        if (kind == kSpecialItemKind) {
            set_up = SetSpecialItem(*factory, &house, type_id);
        } else {
            set_up = SetProductType(*factory, &house, CombatTypeOfKind(TypeKindOf(kind), type_id));
        }
        if (!set_up) {
            FreeFactory(factory);
            house.SetFactoryIndex(slot, -1);
            return 3;
        }
    } else if (FactoryIsRunning(*factory)) {
        // A running factory refuses a second order. One that is not running goes on with the
        // product it already has, as type_id is not applied to it.
        return 3;
    }
    StartFactory(*factory);
    if (&house == PlayerHouse) {
        FrontEnd().sidebar_set_factory(type_id, kind, house.FactoryIndex(slot));
    }
    return 0;
}

int32_t HoldProduction(House& house, int32_t kind) {
    int32_t slot = -1;
    Factory* factory = nullptr;
    if (const int32_t refused = FactoryOfKind(house, kind, slot, factory)) return refused;
    // The factory keeps its slot and product, which is what lets StartProduction resume it later.
    SuspendFactory(*factory);
    if (&house == PlayerHouse) FrontEnd().display_changed(DisplayPart::Strips);
    return 0;
}

int32_t CancelProduction(House& house, int32_t kind) {
    int32_t slot = -1;
    Factory* factory = nullptr;
    if (const int32_t refused = FactoryOfKind(house, kind, slot, factory)) return refused;
    // The screen is told before the factory goes. Kinds 7 and 8 also end a pending placement,
    // since the building being placed is no longer on offer.
    if (&house == PlayerHouse) {
        FrontEnd().display_changed({DisplayPart::ProductionAbandoned, kind});
        if (kind == 7 || kind == 8) EndPendingPlacement();
    }
    AbandonFactory(*factory);
    DestroyFactory(*factory);
    FreeFactory(factory);
    // The slot is emptied together with the freeing; a stale index could later reach a factory
    // that another side has taken from the pool.
    house.SetFactoryIndex(slot, -1);
    return 0;
}

uint32_t ProducingOwnerMask(const House& house, int32_t kind) {
    const int32_t slot = ProductionSlotOf(kind);
    if (slot < 0 || house.FactoryIndex(slot) < 0) return 0;
    const Factory* factory = FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house.FactoryIndex(slot)));
    const GameObject* product = factory != nullptr ? FactoryProduct(*factory) : nullptr;
    // A slot without a product gives 0, the same answer as an empty slot.
    return product != nullptr ? product->TypeOf()->OwnerMask() : 0;
}

namespace {

constexpr int32_t kSpeechCannotDeploy = 6;  // DEPLOY1
constexpr int32_t kExitPlaced = 2;          // ExitObject: the product stands outside

// The product leaves the building that made it (cell -1), or is put down at the centre of the cell
// with the builder's radio contact; false when it cannot be.
bool PlaceProduct(House& house, GameObject& product, CellNumber cell, int32_t kind) {
    Building* builder = product.FindFactoryFor();
    if (builder == nullptr) return false;
    // Cell -1 means that the product walks or drives out by itself; any exit result other than
    // kExitPlaced counts as a failure.
    if (cell == static_cast<CellNumber>(-1)) return builder->ExitObject(&product) == kExitPlaced;
    if (!product.IsCombatObject()) return false;
    auto& object = static_cast<CombatObject&>(product);
    const bool building = kind == static_cast<int32_t>(ObjectKind::Building) ||
                          kind == static_cast<int32_t>(ObjectKind::BuildingType);
    // The kind is tested first because the cast to Building is valid only for a building. The cell
    // must also touch the side's base.
    if (building && (product.Kind() != ObjectKind::Building ||
                     !PlacementTouchesBase(static_cast<const Building&>(product), cell))) {
        return false;
    }
    // Contact with the builder is opened before the product is put down, and the failing path
    // closes it again so that the builder is not left in contact with an unplaced product.
    builder->TransmitRadio(RadioMessage::ComeIn, nullptr, &object);
    if (object.PlaceOnMap(CellToCoord(cell), 0)) return true;
    if (&house == PlayerHouse) SaySpeech(kSpeechCannotDeploy);
    builder->TransmitRadio(RadioMessage::OverAndOut, nullptr, &object);
    return false;
}

}  // namespace

int32_t PlaceFinishedObject(House& house, CellNumber cell, int32_t kind) {
    if (kind < 1 || kind > 8) return 1;
    const int32_t slot = ProductionSlotOf(kind);
    Factory* factory = SlotFactory(house, slot);
    if (factory == nullptr || !FactoryHasCompleted(*factory) || FactoryProduct(*factory) == nullptr) return 1;
    GameObject& product = *FactoryProduct(*factory);
    // Zero is returned only here, when a finished product found no place; it stays in its factory
    // for another try. Having nothing to place returns 1, just as success does.
    if (!PlaceProduct(house, product, cell, kind)) return 0;
    // The product is taken out before the cancel, which would otherwise abandon a factory still
    // holding an object that is now on the map.
    FactoryTakeCompleted(*factory);
    CancelProduction(house, kind);
    // Only a product put on a chosen cell gets the sound and ends the placement; one that left by
    // itself has neither.
    if (&house == PlayerHouse && cell != static_cast<CellNumber>(-1)) {
        PlaySoundAt(47, 0);
        EndPendingPlacement();
    }
    return 1;
}

bool ProductionSlotsInRange(const House& house) {
    for (int32_t slot = 0; slot < kProductionSlots; ++slot) {
        const int32_t index = house.FactoryIndex(slot);
        // An index of -1 is accepted as an empty slot, and the highest valid one is
        // kFactoryPoolCapacity - 1.
        if (index < -1 || index >= kFactoryPoolCapacity) return false;
    }
    return true;
}

void CountFactories(HouseId id, int32_t kind, int32_t delta) {
    House* house = HouseAt(id);
    if (house == nullptr) return;
    // Only the type kinds are counted; an object kind such as Building changes nothing. A negative
    // delta takes factories away.
    switch (static_cast<ObjectKind>(kind)) {
        case ObjectKind::AircraftType: house->AddAircraftFactories(delta); break;
        case ObjectKind::InfantryType: house->AddInfantryFactories(delta); break;
        case ObjectKind::UnitType: house->AddVehicleFactories(delta); break;
        case ObjectKind::BuildingType: house->AddConstructionFactories(delta); break;
        default: break;
    }
}
