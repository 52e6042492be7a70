/*
 * Gives movement tests a small concrete vehicle, a pool to hold it and a loop that drives it. A
 * test calls Vehicle to build one in a pool slot and put it on the map, then RunUntilIdle to
 * advance GameFrame and run the vehicle's AI until it has nothing left to do. CanEnterCell reads
 * land and occupiers from the shared GameMap, so vehicles already placed affect which cells
 * another may enter.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "objects/object_pool.h"
#include "objects/target.h"
#include "objects/turret_vehicle.h"
#include "tests/objects/combat_fixture.h"
#include "world/cell.h"
#include "world/game_state.h"

// A ground vehicle that may not enter rock or a cell another object stands in.
class TestVehicle : public TargetingVehicle {
  public:
    TestVehicle(const FakeCombatType* type, HouseId owner) : TargetingVehicle(owner), type_(type) {
        strength = type->max_strength;
    }
    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return ObjectKind::Unit; }
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
    int32_t Locomotion() const override { return locomotion; }
    int32_t RateOfTurn() const override { return rate; }
    uint8_t UnitFlags() const override { return unit_flags; }
    bool Crushes() const override { return crusher; }
    // The first other active object in the list decides: with an ally listed ahead of an enemy the
    // result is FriendParked and the enemy is not looked at. The vehicle skips itself, so its own
    // cell does not count as taken.
    PassResult CanEnterCell(CellNumber cell, int32_t) const override {
        if (!CellOnMap(cell) || GameMap == nullptr) return PassResult::Blocked;
        const Cell& place = GameMap->CellAt(cell);
        if (place.land == LandType::Rock) return PassResult::Blocked;
        for (GameObject* other = place.occupiers; other != nullptr; other = other->next) {
            if (other == this || !other->IsActive()) continue;
            return HousesAllied(owner, other->Owner()) ? PassResult::FriendParked : PassResult::Breakable;
        }
        return PassResult::Free;
    }
    // Vehicles live in pool slots, not on the heap, so delete has to hand the slot back to the
    // pool.
    static void operator delete(void* element) {
        if (ObjectPool* pool = PoolOfKind(TargetKind::Unit)) pool->FreeToPool(element);
    }

    uint8_t unit_flags = 0;
    int32_t locomotion = 1;
    int32_t rate = 8;
    bool crusher = true;

  private:
    const FakeCombatType* type_;
};

class VehicleTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_TRUE(vehicles_.SetPoolCapacity(16));
    }
    void TearDown() override {
        vehicles_.ResetPool();
        CombatTest::TearDown();
    }
    TestVehicle* Vehicle(HouseId house, int32_t column, int32_t row, Facing facing = 0) {
        return Vehicle(tank_, house, column, row, facing);
    }
    TestVehicle* Vehicle(const FakeCombatType& type, HouseId house, int32_t column, int32_t row,
                         Facing facing = 0) {
        void* slot = vehicles_.AllocateFromPool();
        EXPECT_NE(slot, nullptr);
        auto* vehicle = ::new (slot) TestVehicle(&type, house);
        // The counter is raised for this one placement and must come back down, or later
        // placements in the same test would run with it raised too.
        ++ForcedPlacement;
        EXPECT_TRUE(vehicle->PlaceOnMap(CellCentre(column, row), facing));
        --ForcedPlacement;
        vehicle->SetCombatFlag(CombatFlag::kPlaced, true);
        return vehicle;
    }
    // Runs frames until the vehicle stops with nothing to do, at most `frames`; true when it did.
    bool RunUntilIdle(TestVehicle& vehicle, int32_t frames, std::vector<CellNumber>* cells = nullptr) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            ++GameFrame;
            vehicle.AI();
            const CellNumber here = CoordToCell(vehicle.coord);
            // The vehicle is listed in the cell its coordinate lies in, and only there.
            bool listed = false;
            for (GameObject* o = map_.CellAt(here).occupiers; o != nullptr; o = o->next)
                listed |= o == &vehicle;
            EXPECT_TRUE(listed) << "frame " << frame;
            // Cells 5, 5, 6, 6, 5 over five frames are recorded as 5, 6, 5. The list is not
            // cleared first, so a second run continues it.
            if (cells != nullptr && (cells->empty() || cells->back() != here)) cells->push_back(here);
            // All three must hold: a vehicle whose destination is cleared halfway along a track
            // keeps running until the track ends.
            if (!vehicle.OnTrack() && !TargetIsSet(vehicle.destination) && !vehicle.HasPath()) return true;
        }
        return false;
    }

    FakeCombatType tank_{ObjectKind::Unit, 1, 0, kNoWeapon, CombatTypeFlag::kTurret};
    TypedPool<TestVehicle> vehicles_{TargetKind::Unit};
};
