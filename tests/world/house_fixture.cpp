/*
 * Gives each house test a real map, empty object pools of fixed size and known values in the
 * game's globals, then clears them again afterwards. Tests create sides with NewHouse first and
 * then stand objects for them through Make, which picks a free place and leaves the placing to
 * MakeAt. Speech played during a test is logged in the static `calls`.
 */
#include "house_fixture.h"

#include "objects/anim.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "tests/support/object_lists.h"
#include "world/base_plan.h"
#include "world/game_session.h"
#include "world/house_ai.h"
#include "world/plans_state.h"

std::vector<std::string> HouseTest::calls;

// The id must exist in the tables, since the saved fields are read through type_ at once. type_ is
// declared first in the class and is therefore set before them.
TypeFieldsKept::TypeFieldsKept(ObjectKind kind, int32_t id)
    // The type tables are the game's own objects; the look-up only hands them out read-only.
    : type_(const_cast<CombatType*>(CombatTypeOfKind(kind, id))),
      combat_flags_(type_->combat_flags),
      scenario_level_(type_->scenario_level),
      tech_level_(type_->tech_level),
      prerequisites_(type_->prerequisites),
      owners_(type_->owners) {}

// Only these five fields are put back; a change to another field of the type would last into later
// tests.
TypeFieldsKept::~TypeFieldsKept() {
    type_->combat_flags = combat_flags_;
    type_->scenario_level = scenario_level_;
    type_->tech_level = tech_level_;
    type_->prerequisites = prerequisites_;
    type_->owners = owners_;
}

void HouseTest::SetUp() {
    world_.Begin(map_);
    EmptyObjectLists();
    // A failed ASSERT here skips the test body, but TearDown still runs.
    ASSERT_TRUE(InfantryPool.SetPoolCapacity(40));
    ASSERT_TRUE(UnitPool.SetPoolCapacity(40));
    ASSERT_TRUE(AircraftPool.SetPoolCapacity(40));
    ASSERT_TRUE(BuildingPool.SetPoolCapacity(40));
    GameFrame = 0;
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    ForcedPlacement = 0;
    BuildLevel = 10;
    BonusMissionMode = false;
    MultiplayerUnitCount = 0;
    StartGraceFrames = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
    PlayerCount = 0;
    calls.clear();
    ResetHouseTypes();
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    ResetHouseState();
    // A scenario read before leaves its base plan, which the computer sides' choices read.
    TheBasePlan.Clear();
}

void HouseTest::TearDown() {
    EmptyObjectLists();
    ResetHouseState();
    TheBasePlan.Clear();
    RecordGameSounds(nullptr);
    GameType = GameMode::Single;
    world_.End();
}

CombatObject* HouseTest::Make(const CombatType& type, HouseId house, bool off_map) {
    if (off_map) {
        auto* object = dynamic_cast<CombatObject*>(type.CreateObject(house));
        EXPECT_NE(object, nullptr);
        return object;
    }
    CombatObject* object = MakeAt(type, house, next_column_, next_row_);
    // Four cells apart, so that no footprint reaches the next.
    next_column_ += 4;
    // Columns run 2, 6, ... 58, fifteen to a row, which leaves a four-cell footprint at 58 inside
    // column 62. Rows have no such limit.
    if (next_column_ > 58) next_column_ = 2, next_row_ += 4;
    return object;
}

CombatObject* HouseTest::MakeAt(const CombatType& type, HouseId house, int32_t column, int32_t row) {
    auto* object = dynamic_cast<CombatObject*>(type.CreateObject(house));
    EXPECT_NE(object, nullptr);
    if (object == nullptr) return nullptr;
    // Placed as a scenario's set-up places it, whether or not the test runs the game.
    const bool running = GameRunning;
    GameRunning = true;
    ++ScenarioSetupDepth;
    // EXPECT rather than ASSERT, which would return early and leave the depth and GameRunning
    // changed; a failed placement still returns the object.
    EXPECT_TRUE(object->PlaceOnMap(CellToCoord(CellXY(column, row)), 0));
    --ScenarioSetupDepth;
    GameRunning = running;
    return object;
}

// Makes a new side on each call, even when one with the same id already exists.
House& HouseTest::NewHouse(HouseId id) {
    House* house = AllocateHouse(id);
    EXPECT_NE(house, nullptr);
    return *house;
}
