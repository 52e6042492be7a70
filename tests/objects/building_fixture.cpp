/*
 * Builds and clears the world that building tests run in: pools, sides, fake shapes, and recorders
 * that turn sounds, speech and attached animations into lines of text in `calls`. SetUp resets
 * this static state before each test and TearDown puts the globals back. In between, a test makes
 * buildings with Place or Standing, steps them with Run and searches the log with Count.
 */
#include "tests/objects/building_fixture.h"

#include <cstring>

#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/objects/test_sides.h"
#include "tests/support/object_lists.h"
#include "world/front_end_services.h"
#include "world/game_state.h"

// Static because the recorders installed in SetUp are lambdas without captures and have no fixture
// object to write through.
std::vector<std::string> BuildingTest::calls;
HouseId BuildingTest::player = HouseId::kGoodGuy;
BuildingTest* BuildingTest::current = nullptr;
bool BuildingTest::no_make_shapes = false;
FakeCombatType BuildingTest::harvester_type(ObjectKind::Unit, 10, kNoWeapon);
FakeCombatType BuildingTest::soldier_type(ObjectKind::Infantry, 0, 0);
FakeCombatType BuildingTest::orca_type(ObjectKind::Aircraft, 4, 0);
FakeCombatType BuildingTest::cargo_plane_type(ObjectKind::Aircraft, 3, kNoWeapon);

namespace {

// Fake shapes: the frame count is the first byte.
uint8_t make_shape[1] = {15};
uint8_t main_shape[1] = {40};

std::vector<std::string> loaded;

// "WEAPMAKE.SHP" gets the 15-frame build-up shape and "WEAP.SHP" the 40-frame main one. With
// `no_make_shapes` set, the first gives null, as if the file were absent.
const void* LoadFake(const char* file) {
    loaded.emplace_back(file);
    if (std::strstr(file, "MAKE") != nullptr) return BuildingTest::no_make_shapes ? nullptr : make_shape;
    return main_shape;
}

// Needs a shape that is not null, since it reads the first byte unchecked.
int32_t FramesOf(const void* shape) { return *static_cast<const uint8_t*>(shape); }

}  // namespace

void BuildingTest::SetUp() {
    current = this;
    world_.Begin(map_);
    EmptyObjectLists();
    calls.clear();
    player = HouseId::kGoodGuy;
    ForcedPlacement = 0;
    CompatibilityMode = false;
    no_make_shapes = false;
    ResetSelectedList();
    SeedRandomNumbers(12345);
    ASSERT_TRUE(units_.SetPoolCapacity(64));
    ASSERT_TRUE(infantry_.SetPoolCapacity(64));
    ASSERT_TRUE(aircraft_.SetPoolCapacity(8));
    ASSERT_TRUE(BuildingPool.SetPoolCapacity(300));
    ResetHouseState();
    // The objects the buildings make (harvesters, helicopters, survivors, products) are real.
    if (InfantryPool.Capacity() == 0) {
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(kInfantryPoolCapacity));
    }
    ASSERT_TRUE(UnitPool.SetPoolCapacity(kUnitPoolCapacity));
    if (AircraftPool.Capacity() == 0) {
        ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
    }
    // LoadFake reads `no_make_shapes` whenever it is called, so the flag has to be cleared before
    // this load.
    LoadBuildingShapes({LoadFake, FramesOf});

    // Sides 0 to 2, each allied with itself only and acting like itself; side 0 is the human
    // player's.
    TestSides::Make({HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral});
    TestSides::SetHuman(HouseId::kGoodGuy);
    player_side_.Make(player);
    RecordAttachedAnims(
        [](const AttachedAnimCall& call) { calls.push_back("anim " + std::to_string(call.type_id)); });
    // Effects asked for by name are logged by name, as the buildings name them.
    RecordGameSounds([](const GameSoundCall& call) {
        // An effect without a name is logged by its number. Kinds other than effects and speech
        // leave no line, so a test may compare the size of the log exactly.
        if (call.kind == GameSoundKind::Effect) {
            calls.push_back("sound " +
                            (call.name != nullptr ? std::string(call.name) : std::to_string(call.id)));
        }
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
    BuildLevel = 5;
}

void BuildingTest::TearDown() {
    // Taken out first, so that sounds made during the cleanup no longer reach the log.
    RecordGameSounds(nullptr);
    InstallFrontEndServices(NullFrontEndServices());
    ResetSelectedList();
    GameRunning = false;
    ResetHouseState();
    units_.ResetPool();
    infantry_.ResetPool();
    aircraft_.ResetPool();
    RecordAttachedAnims(nullptr);
    EmptyObjectLists();
    player_side_.Release();
    ResetHouseState();
    BuildLevel = 0;
    SpecialOptions = 0;
    GameType = GameMode::Single;
    CompatibilityMode = false;
    no_make_shapes = false;
    // A test may have loaded other shapes, whose data can go away with their archive;
    // BuildingArchiveTest calls this TearDown before it drops its archive for that reason. The
    // flag is cleared above so that the build-up shapes return too.
    LoadBuildingShapes({LoadFake, FramesOf});
    world_.End();
    current = nullptr;
}

Building* BuildingTest::Place(int32_t type, HouseId house, int32_t column, int32_t row) {
    Building* b = new Building(type, house);
    EXPECT_NE(b, nullptr);
    if (b == nullptr || column < 0) return b;
    // A cell is 256 units wide and 128 is its middle: column 10 gives 10 * 256 + 128 = 2688.
    if (!b->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0)) {
        delete b;
        return nullptr;
    }
    return b;
}

Building* BuildingTest::Standing(int32_t type, HouseId house, int32_t column, int32_t row) {
    // The depth is raised for both construction and placement. It is counted up and down rather
    // than set, so an enclosing set-up keeps its own level.
    ++ScenarioSetupDepth;
    Building* b = new Building(type, house);
    const bool placed = b->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0);
    --ScenarioSetupDepth;
    EXPECT_TRUE(placed);
    return b;
}

// The frame number moves on after the building's turn: 15 frames from frame 0 run frames 0 to 14
// and leave GameFrame at 15. A building that dies ends the run early, so fewer frames may pass
// than were asked for.
void BuildingTest::Run(Building* building, int32_t frames) {
    for (int32_t i = 0; i < frames && building->IsLive(); ++i) {
        building->AI();
        ++GameFrame;
    }
}

Combatant* BuildingTest::MakeUnit(const FakeCombatType& type, HouseId house) {
    TypedPool<Combatant>* pool = &units_;
    if (type.Kind() == ObjectKind::Infantry) pool = &infantry_;
    if (type.Kind() == ObjectKind::Aircraft) pool = &aircraft_;
    void* slot = pool->AllocateFromPool();
    if (slot == nullptr) return nullptr;
    // The pool hands out bare storage, so the object is constructed in place.
    return ::new (slot) Combatant(&type, house);
}

House& BuildingTest::Side(HouseId id) {
    House* side = HouseAt(id);
    if (side == nullptr) side = AllocateHouse(id);
    EXPECT_NE(side, nullptr) << IndexOf(id);
    return *side;
}

int32_t BuildingTest::Count(const std::string& prefix) {
    int32_t n = 0;
    // Searching backwards from position 0 can match only at the start of the line. A number is
    // matched as text: "speech 2" would count "speech 24" as well.
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
