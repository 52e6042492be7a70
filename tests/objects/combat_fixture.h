#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/combat_object.h"
#include "objects/object_pool.h"
#include "tests/objects/queued_orders.h"
#include "tests/objects/test_sides.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"

// Combat types and objects for the tests: one class stands for vehicles, infantry, aircraft and
// buildings, each kind in its own pool, on a cell map whose playable area is cells (1, 1) to (62, 62).

class FakeCombatType : public CombatType {
  public:
    FakeCombatType(ObjectKind kind, int8_t id, int8_t primary, int8_t secondary = kNoWeapon,
                   uint16_t flags = 0, int32_t cost = 1000);
    ObjectKind Kind() const override { return kind_; }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }
    int32_t MaxPips() const override { return max_pips; }
    void Dimensions(int32_t& width, int32_t& height) const override {
        width = dimensions_w;
        height = dimensions_h;
    }
    int32_t RepairCost() const override { return repair_cost; }
    int32_t RepairStep() const override { return repair_step; }
    void FootprintCells(int32_t& width, int32_t& height) const override {
        width = footprint_w;
        height = footprint_h;
    }
    bool IsHarvester() const override { return harvester; }
    int32_t Storage() const override { return storage; }
    uint8_t BuildingFlags() const override { return building_flags; }

    int32_t max_pips = 0;
    int32_t dimensions_w = 24;
    int32_t dimensions_h = 24;
    int32_t repair_cost = 0;
    int32_t repair_step = 0;
    int32_t footprint_w = 0;
    int32_t footprint_h = 0;
    bool harvester = false;
    int32_t storage = 0;
    uint8_t building_flags = 0;

  private:
    ObjectKind kind_;
};

class Combatant : public CombatObject {
  public:
    Combatant(const FakeCombatType* type, HouseId owner);

    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return type_->Kind(); }
    Target AsTarget() const override;
    void RespondToAttack(GameObject*) override {}
    int32_t Altitude() const override { return altitude; }
    bool IsDriving() const override { return driving; }
    FrameCountdown* HelpCountdown() override { return &help_countdown; }
    int32_t ReactionValue(Target) const override { return reaction; }
    int32_t PassengerPip() const override { return pip; }
    void Scatter(Coordinate, bool forced, ScatterScope) override { scattered += forced ? 1 : 0; }
    int32_t CargoFullness() const override { return fullness; }
    // Stands in its cell's occupier list while marked down, as the concrete classes do.
    bool MarkOnMap(MarkMode mode) override;
    // Records each hit as "hit <pool index> distance <d> damage <n>" before taking it.
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    // A destroyed object leaves its pool as the concrete classes do.
    static void operator delete(void* element);

    int32_t PoolIndexOf() const;

    int32_t altitude = 0;
    bool driving = false;
    FrameCountdown help_countdown{0, 0};
    int32_t reaction = 0;
    int32_t pip = 1;
    int32_t scattered = 0;
    int32_t fullness = 0;

  private:
    const FakeCombatType* type_;
};

class CombatTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A combat object of the type's kind for the house, placed at the centre of the cell (column,
    // row) unless the cell is -1.
    Combatant* Make(const FakeCombatType& type, HouseId house, int32_t column = -1, int32_t row = -1);
    static Coordinate CellCentre(int32_t column, int32_t row) {
        return MakeCoord(column * 256 + 128, row * 256 + 128);
    }

    // Presses (or releases) a modifier key (kKeyLeftShift ... kKeyRightCtrl) on the keyboard.
    static void HoldKey(int32_t key, bool down);
    // The game's logic list holds the objects, in this order.
    static void SetLogicList(std::initializer_list<GameObject*> objects);

    // How many library draws were made since the state was `before` (steps of the generator).
    static int32_t DrawsSince(uint32_t before);
    // The generator's state after `calls` calls of RandomBetween (lo, hi) from `before`.
    static uint32_t StateAfterCalls(uint32_t before, int32_t lo, int32_t hi, int32_t calls);

    CellMap map_;
    TestWorld world_;         // begun first in SetUp, ended last in TearDown
    PlayerSide player_side_;  // side 0 the local player's
    TypedPool<Combatant> units_{TargetKind::Unit};
    TypedPool<Combatant> infantry_{TargetKind::Infantry};
    TypedPool<Combatant> aircraft_{TargetKind::Aircraft};
    TypedPool<Combatant> buildings_{TargetKind::Building};

  public:
    static std::vector<std::string>& Hits() { return hits; }

  protected:
    static std::vector<std::string> calls;
    static std::vector<std::string> hits;
    static HouseId player;
};
