#include "tests/world/save_fixture.h"

#include <cstring>

#include "core/game_file.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "tests/support/object_lists.h"
#include "world/base_plan.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/plans_state.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/tactical_map.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

// The scenario's state that a saved game keeps, as it stands before the fixture and as a world that
// no scenario has filled holds it: no number, no movies, no waypoints, no briefing.
struct ScenarioState {
    uint32_t number;
    int8_t side;
    int8_t direction;
    int8_t variant;
    int32_t carried_money;
    uint32_t carry_over_fraction;
    ScenarioMovieNames movies;
    int16_t waypoints[kWaypointCount];
    char briefing[kBriefingSize];
    char name[kScenarioNameSize];
};
ScenarioState KeptScenario;

void KeepScenario(ScenarioState& s) {
    s.number = ScenarioNumber;
    s.side = ScenarioSide;
    s.direction = ScenarioDirection;
    s.variant = ScenarioVariant;
    s.carried_money = CarriedMoney;
    s.carry_over_fraction = CarryOverFraction;
    s.movies = ScenarioMovies;
    std::memcpy(s.waypoints, Waypoints, sizeof Waypoints);
    std::memcpy(s.briefing, BriefingText, sizeof BriefingText);
    std::memcpy(s.name, ScenarioName, sizeof ScenarioName);
}

void PutScenario(const ScenarioState& s) {
    ScenarioNumber = s.number;
    ScenarioSide = s.side;
    ScenarioDirection = s.direction;
    ScenarioVariant = s.variant;
    CarriedMoney = s.carried_money;
    CarryOverFraction = s.carry_over_fraction;
    ScenarioMovies = s.movies;
    std::memcpy(Waypoints, s.waypoints, sizeof Waypoints);
    std::memcpy(BriefingText, s.briefing, sizeof BriefingText);
    std::memcpy(ScenarioName, s.name, sizeof ScenarioName);
}

ScenarioState NoScenario() {
    ScenarioState s{};
    for (int16_t& waypoint : s.waypoints) waypoint = -1;
    return s;
}

}  // namespace

void SaveGameTest::SetUp() {
    world_.Begin(map_);
    EmptyObjectLists();
    KeepScenario(KeptScenario);
    PutScenario(NoScenario());
    TheBasePlan = BasePlan{};  // a reset keeps the plan's side flag of the last scenario read
    GameFrame = 0;
    GameRunning = true;
    ScenarioSetupDepth = 0;
    CurrentTheater = Theater::None;
    RequiredDisc = -2;  // the data as on a hard disc: a load asks for no disc
    ResetGameState();
}

void SaveGameTest::TearDown() {
    GameRunning = false;
    RequiredDisc = -1;
    ResetGameState();
    PutScenario(KeptScenario);
    EmptyObjectLists();
    world_.End();
}

void SaveGameTest::MakeBattle() {
    MakeTestSides(0);
    ++ScenarioSetupDepth;
    auto* yard = new Building(BuildingId::kFact, HouseId::kGoodGuy);
    EXPECT_TRUE(yard->PlaceOnMap(MakeCoord(10 * 256 + 128, 10 * 256 + 128), 0));
    auto* tower = new Building(BuildingId::kGtwr, HouseId::kBadGuy);
    EXPECT_TRUE(tower->PlaceOnMap(MakeCoord(30 * 256 + 128, 30 * 256 + 128), 0));
    --ScenarioSetupDepth;
    Infantry* first = CreateInfantry(0, HouseId::kGoodGuy);
    Infantry* second = CreateInfantry(1, HouseId::kGoodGuy);
    Infantry* enemy = CreateInfantry(0, HouseId::kBadGuy);
    EXPECT_TRUE(first->PlaceOnMap(MakeCoord(20 * 256 + 128, 20 * 256 + 128), 64));
    EXPECT_TRUE(second->PlaceOnMap(MakeCoord(20 * 256 + 64, 20 * 256 + 64), 64));
    EXPECT_TRUE(enemy->PlaceOnMap(MakeCoord(25 * 256 + 128, 22 * 256 + 128), 192));
    first->target = enemy->AsTarget();
    first->contact = second;
    second->contact = first;
    tower->target = first->AsTarget();
    SelectedList.Add(second);
    map_.CellAt(5 * 64 + 5).flags |= kCellMapped;
    map_.CellAt(40 * 64 + 40).smudge = 3;
    GameFrame = 1234;
}

std::vector<uint8_t> SaveGameTest::Save(const char* description, GameVersion build) {
    MemoryRecordStream stream;
    EXPECT_TRUE(WriteGameTo(stream, description, build));
    return stream.Bytes();
}

bool SaveGameTest::Load(const std::vector<uint8_t>& bytes, GameVersion build) {
    return LoadWithOutcome(bytes, build) == LoadOutcome::Loaded;
}

LoadOutcome SaveGameTest::LoadWithOutcome(const std::vector<uint8_t>& bytes, GameVersion build) {
    MemoryRecordStream stream(bytes);
    return ReadGameFrom(stream, static_cast<uint32_t>(bytes.size()), build);
}

bool SaveGameTest::WorldIsEmpty() {
    if (LiveSideCount() != 0 || BuildingPool.LiveCount() != 0 || InfantryPool.LiveCount() != 0 ||
        AnimPool.LiveCount() != 0 || BulletPool.LiveCount() != 0 || TerrainPool.LiveCount() != 0 ||
        FactoryPool.LiveCount() != 0 || ObjectLogicList.Count() != 0 || SelectedList.Count() != 0) {
        return false;
    }
    for (const DisplayLayer& layer : DisplayLayers) {
        if (layer.Count() != 0) return false;
    }
    // Cells have no padding (cell.h asserts it), so equal bytes are equal cells: each is compared with
    // a cell made here as bytes, which the many cut loads of the refusal tests need to be quick.
    static const Cell empty{};
    for (uint32_t i = 0; i < GameMap->Size(); ++i) {
        if (std::memcmp(&(*GameMap)[i], &empty, sizeof empty) != 0) return false;
    }
    return true;
}
