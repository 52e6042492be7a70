/*
 * Gives each team test a freshly reset game state and short ways to fill it with objects, houses,
 * team types and triggers. SetUp begins the world, sizes the object pools, resets the globals and
 * installs two hooks that write speech and sidebar additions as text into the shared list calls.
 * The makers then allocate from the game's own pools, and RunFrames drives a team frame by frame.
 * TearDown replaces the hooks, clears the state and ends the world last.
 */
#include "tests/world/team_fixture.h"

#include "core/random.h"
#include "objects/anim.h"
#include "objects/game_sound.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "tests/support/object_lists.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/house_ai.h"
#include "world/plans_state.h"
#include "world/tactical_map.h"

// Static because the hooks in SetUp are lambdas without captures and cannot reach a fixture
// instance; it outlives each test, so SetUp clears it.
std::vector<std::string> TeamTest::calls;

void TeamTest::SetUp() {
    world_.Begin(map_);
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(InfantryPool.SetPoolCapacity(kInfantryPoolCapacity));
    ASSERT_TRUE(UnitPool.SetPoolCapacity(kUnitPoolCapacity));
    ASSERT_TRUE(BuildingPool.SetPoolCapacity(300));
    ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
    GameFrame = 0;
    GameRunning = true;
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    ForcedPlacement = 0;
    StartGraceFrames = 0;
    BuildLevel = 10;
    PlayerCount = 0;
    // A fixed seed starts each test from the same random sequence.
    SeedRandomNumbers(4321);
    calls.clear();
    ResetHouseTypes();
    EmptyObjectLists();
    RecordGameSounds([](const GameSoundCall& call) {
        // Other kinds of sound are dropped, so tests can compare calls without them.
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    FrontEndServices sidebar = NullFrontEndServices();
    sidebar.sidebar_add = [](int32_t id, int32_t kind) {
        calls.push_back("strip " + std::to_string(id) + " " + std::to_string(kind));
    };
    InstallFrontEndServices(sidebar);
    ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    // Waypoints 0 to 25 along row 10 from column 10; the view's and the landing zone's are not set.
    for (int32_t i = 0; i < kWaypointCount; ++i) Waypoints[i] = static_cast<int16_t>(i < 26 ? 650 + i : -1);
    ResetHouseState();
}

void TeamTest::TearDown() {
    InstallFrontEndServices(NullFrontEndServices());
    RecordGameSounds(nullptr);
    GameRunning = false;
    ResetHouseState();
    EmptyObjectLists();
    world_.End();
}

MobileUnit* TeamTest::Make(const CombatType& type, HouseId house, int32_t column, int32_t row) {
    auto* object = dynamic_cast<MobileUnit*>(type.CreateObject(house));
    EXPECT_NE(object, nullptr);
    // With a negative column the row is ignored and the object stays off the map.
    if (object != nullptr && column >= 0) {
        EXPECT_TRUE(object->PlaceOnMap(CellToCoord(CellXY(column, row)), 0));
    }
    return object;
}

Building* TeamTest::MakeBuilding(const BuildingType& type, HouseId house, int32_t column, int32_t row) {
    auto* building = dynamic_cast<Building*>(type.CreateObject(house));
    EXPECT_NE(building, nullptr);
    if (building != nullptr) {
        EXPECT_TRUE(building->PlaceOnMap(CellToCoord(CellXY(column, row)), 0));
    }
    return building;
}

House& TeamTest::NewHouse(HouseId id, bool human) {
    House* house = AllocateHouse(id);
    EXPECT_NE(house, nullptr);
    house->Set(HouseFlag::kHuman, human);
    return *house;
}

TeamType& TeamTest::NewTeamType(const char* name, const char* value) {
    TeamType* type = AllocateTeamType();
    EXPECT_NE(type, nullptr);
    // The parser takes the value before the name, the reverse of this method's own order.
    ParseTeamType(*type, value, name);
    return *type;
}

Trigger& TeamTest::NewTrigger(const char* name, const char* value) {
    Trigger* trigger = AllocateTrigger();
    EXPECT_NE(trigger, nullptr);
    ParseTrigger(*trigger, value, name);
    return *trigger;
}

bool TeamTest::TeamLives(const Team* team) const {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        // Only addresses are compared, so the pointer may belong to a team that is already gone.
        if (TeamPool.LiveObjectAt(i) == team) return true;
    }
    return false;
}

bool TeamTest::RunFrames(Team* team, int32_t frames) {
    for (int32_t frame = 0; frame < frames; ++frame) {
        // Checked before each step because the team may vanish during its own AI call. If it goes
        // in the third of five frames, GameFrame has advanced by three and the fourth pass returns
        // false.
        if (!TeamLives(team)) return false;
        team->RunTeamAI();
        ++GameFrame;
    }
    return TeamLives(team);
}
