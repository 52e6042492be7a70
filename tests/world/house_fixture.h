#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/tracked_vehicle.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/house.h"

// The sides' tests stand the game's own infantry, vehicles, aircraft and buildings in the game's pools
// on a real cell map whose playable area is cells (1, 1) to (62, 62).

// A type of the game's tables whose rule fields a test sets; they are put back when it goes.
class TypeFieldsKept {
  public:
    TypeFieldsKept(ObjectKind kind, int32_t id);
    ~TypeFieldsKept();
    TypeFieldsKept(const TypeFieldsKept&) = delete;
    TypeFieldsKept& operator=(const TypeFieldsKept&) = delete;

    CombatType* operator->() const { return type_; }
    CombatType& operator*() const { return *type_; }

  private:
    CombatType* type_;
    uint16_t combat_flags_;
    uint8_t scenario_level_;
    uint8_t tech_level_;
    int32_t prerequisites_;
    uint16_t owners_;
};

class HouseTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the type for the house: on the map, each in a free place of its own, unless
    // `off_map`.
    CombatObject* Make(const CombatType& type, HouseId house, bool off_map = false);
    // An object of the type for the house on the map at the cell (a building's top left cell).
    CombatObject* MakeAt(const CombatType& type, HouseId house, int32_t column, int32_t row);
    // A side of the id with the pool reset before.
    House& NewHouse(HouseId id);

    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown
    // Where Make puts its next object.
    int32_t next_column_ = 2;
    int32_t next_row_ = 2;

    static std::vector<std::string> calls;
};
