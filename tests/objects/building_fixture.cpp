#include "tests/objects/building_fixture.h"

#include <cstring>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/object_hooks.h"
#include "world/front_end_services.h"
#include "world/game_state.h"

std::vector<std::string> BuildingTest::calls;
BuildingTest::Books BuildingTest::books[10];
int32_t BuildingTest::player = 0;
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

const void* LoadFake(const char* file) {
    loaded.emplace_back(file);
    if (std::strstr(file, "MAKE") != nullptr) return BuildingTest::no_make_shapes ? nullptr : make_shape;
    return main_shape;
}

int32_t FramesOf(const void* shape) { return *static_cast<const uint8_t*>(shape); }

}  // namespace

void BuildingTest::SetUp() {
    current = this;
    GameMap = &map_;
    map_.OneTimeInit();
    map_.Init();
    map_.SetMapBounds(1, 1, 62, 62);
    ObjectHooks = ObjectWorldHooks{};
    InstallCellMapObjectHooks();
    InstallDamageHook();
    CombatHooks = CombatWorldHooks{};
    BuildingHooks = BuildingWorldHooks{};
    calls.clear();
    for (Books& b : books) b = Books{};
    player = 0;
    books[0].human = true;
    books[1].side = 1;
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    GameFrame = 0;
    GameRunning = true;
    ForcedPlacement = 0;
    CompatibilityMode = false;
    no_make_shapes = false;
    ResetSelectedList();
    SeedRandomNumbers(12345);
    ASSERT_TRUE(units_.SetPoolCapacity(64));
    ASSERT_TRUE(infantry_.SetPoolCapacity(64));
    ASSERT_TRUE(aircraft_.SetPoolCapacity(8));
    ASSERT_TRUE(BuildingPool.SetPoolCapacity(300));
    LoadBuildingShapes({LoadFake, FramesOf});

    ObjectHooks.player_house = [] { return player; };
    CombatHooks.houses_allied = [](int32_t a, int32_t b) { return a == b && a != -1; };
    CombatHooks.house_is_human = [](int32_t house) { return house >= 0 && house < 10 && books[house].human; };
    CombatHooks.house_side = [](int32_t house) { return house >= 0 && house < 10 ? books[house].side : -1; };
    CombatHooks.house_money = [](int32_t house) { return books[house].money; };
    CombatHooks.house_spend = [](int32_t house, int32_t credits) {
        books[house].money -= credits;
        calls.push_back("spend " + std::to_string(credits));
    };
    RecordAttachedAnims(
        [](const AttachedAnimCall& call) { calls.push_back("anim " + std::to_string(call.type_id)); });
    // Effects asked for by name are logged by name, as the buildings name them.
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Effect) {
            calls.push_back("sound " +
                            (call.name != nullptr ? std::string(call.name) : std::to_string(call.id)));
        }
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    CombatHooks.launch_projectile = [](const ProjectileLaunch& launch) -> GameObject* {
        calls.push_back("shot " + std::to_string(launch.type));
        return launch.firer;  // any non-null object stands for the projectile
    };
    CombatHooks.build_level = [] { return 5; };

    BuildingHooks.unit_type_cost = [](int32_t type) { return type == kHarvesterType ? 1400 : 0; };
    BuildingHooks.aircraft_type_cost = [](int32_t type) { return type == kOrcaType ? 1200 : 0; };
    BuildingHooks.add_power = [](int32_t house, int32_t delta) { books[house].power += delta; };
    BuildingHooks.add_drain = [](int32_t house, int32_t delta) { books[house].drain += delta; };
    BuildingHooks.change_storage = [](int32_t house, int32_t delta, bool) { books[house].capacity += delta; };
    BuildingHooks.stored_mineral = [](int32_t house) { return books[house].stored; };
    BuildingHooks.storage_capacity = [](int32_t house) { return books[house].capacity; };
    BuildingHooks.store_harvest = [](int32_t house, int32_t amount) { books[house].stored += amount; };
    BuildingHooks.credit = [](int32_t house, int32_t amount) {
        books[house].credited += amount;
        calls.push_back("credit " + std::to_string(house) + " " + std::to_string(amount));
    };
    BuildingHooks.power_ratio = [](int32_t house) { return books[house].ratio; };
    BuildingHooks.anim = [](const char* name, Coordinate, int32_t, int32_t, GameObject*) {
        calls.push_back(std::string("anim ") + name);
    };
    BuildingHooks.make_object = [](int32_t kind, int32_t type, int32_t house) -> CombatObject* {
        const FakeCombatType* t = &harvester_type;
        if (kind == static_cast<int32_t>(ObjectKind::InfantryType)) t = &soldier_type;
        if (kind == static_cast<int32_t>(ObjectKind::AircraftType)) t = &orca_type;
        calls.push_back("make " + std::to_string(kind) + " " + std::to_string(type));
        return current->MakeUnit(*t, house);
    };
}

void BuildingTest::TearDown() {
    // The animations go first, while the objects they stick to still stand.
    ResetAnimPool();
    RecordGameSounds(nullptr);
    InstallFrontEndServices(NullFrontEndServices());
    ResetSelectedList();
    GameRunning = false;
    BuildingPool.ResetPool();
    units_.ResetPool();
    infantry_.ResetPool();
    aircraft_.ResetPool();
    CombatHooks = CombatWorldHooks{};
    RecordAttachedAnims(nullptr);
    ObjectHooks = ObjectWorldHooks{};
    BuildingHooks = BuildingWorldHooks{};
    SpecialOptions = 0;
    GameType = GameMode::Single;
    CompatibilityMode = false;
    no_make_shapes = false;
    LoadBuildingShapes({LoadFake, FramesOf});
    GameMap = nullptr;
    current = nullptr;
}

Building* BuildingTest::Place(int32_t type, int32_t house, int32_t column, int32_t row) {
    Building* b = new Building(type, house);
    EXPECT_NE(b, nullptr);
    if (b == nullptr || column < 0) return b;
    if (!b->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0)) {
        delete b;
        return nullptr;
    }
    return b;
}

Building* BuildingTest::Standing(int32_t type, int32_t house, int32_t column, int32_t row) {
    ++ScenarioSetupDepth;
    Building* b = new Building(type, house);
    const bool placed = b->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0);
    --ScenarioSetupDepth;
    EXPECT_TRUE(placed);
    return b;
}

void BuildingTest::Run(Building* building, int32_t frames) {
    for (int32_t i = 0; i < frames && building->IsLive(); ++i) {
        building->AI();
        ++GameFrame;
    }
}

Combatant* BuildingTest::MakeUnit(const FakeCombatType& type, int32_t house) {
    TypedPool<Combatant>* pool = &units_;
    if (type.Kind() == ObjectKind::Infantry) pool = &infantry_;
    if (type.Kind() == ObjectKind::Aircraft) pool = &aircraft_;
    void* slot = pool->AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Combatant(&type, house);
}

int32_t BuildingTest::Count(const std::string& prefix) {
    int32_t n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
