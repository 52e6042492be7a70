// One logic pass of a battle on an open map: 150 vehicles and 20 aircraft (helicopters and bombers)
// of two sides on Hunt against each other, with their projectiles and animations. Beside it, a plain
// loop that reads and writes the vehicles' and aircraft's coordinates.
#include <benchmark/benchmark.h>

#include "bench/sim/step_pool.h"
#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/support/object_lists.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

constexpr int32_t kAircraftPerSide = 10;
constexpr int32_t kVehiclesPerSide = 75;
constexpr int32_t kVehicleTypes[] = {UnitTypeId::kLightTank, UnitTypeId::kMediumTank, UnitTypeId::kJeep,
                                     UnitTypeId::kArtillery, UnitTypeId::kBuggy};
constexpr int32_t kFramesPerRaid = 600;

struct Raid {
    CellMap map;

    Raid() {
        map.OneTimeInit();
        AircraftPool.SetPoolCapacity(kAircraftPoolCapacity);
        UnitPool.SetPoolCapacity(kUnitPoolCapacity);
        InfantryPool.SetPoolCapacity(kInfantryPoolCapacity);
        BulletPool.SetPoolCapacity(kBulletPoolCapacity);
        AnimPool.SetPoolCapacity(kAnimPoolCapacity);
        Reset();
    }

    // The vehicles stand in two blocks, fifteen to a row, on the two halves of the map; each side's
    // aircraft start between them, helicopters and bombers by turns.
    void Reset() {
        // Other benchmarks of the program share the globals: take them over again.
        GameMap = &map;
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        // Two computer sides, each allied with itself only.
        ResetHouseState();
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy}) AllocateHouse(id);
        // What is placed joins the logic list that whole-map target scans go through.
        ObjectLogicList.Clear();
        for (DisplayLayer& layer : DisplayLayers) layer.Clear();
        GameType = GameMode::Ipx;  // two computer sides
        GameRunning = true;
        EmptyObjectLists();
        AircraftPool.ResetPool();
        UnitPool.ResetPool();
        InfantryPool.ResetPool();
        BulletPool.ResetPool();
        AnimPool.ResetPool();
        SeedRandomNumbers(11);
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kVehiclesPerSide; ++i) {
                const int32_t column = 10 + (i % 15) * 3;
                const int32_t row = (side == 0 ? 12 : 42) + (i / 15) * 2;
                Unit* unit = CreateUnit(kVehicleTypes[i % 5], HouseIdOf(side));
                unit->PlaceOnMap(CellToCoord(static_cast<CellNumber>(row * 64 + column)),
                                 side == 0 ? 128 : 0);
                unit->strength = 6000;  // the battle goes on through the measured frames
                unit->AssignMission(Mission::Hunt);
            }
        }
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kAircraftPerSide; ++i) {
                const int32_t type = i % 2 == 0 ? (side == 0 ? AircraftId::kOrca : AircraftId::kHelicopter)
                                                : AircraftId::kBomber;
                Aircraft* craft = CreateAircraft(type, HouseIdOf(side));
                const int32_t column = 40 - side * 20 + i;
                craft->PlaceOnMap(CellToCoord(static_cast<CellNumber>((30 + i) * 64 + column)),
                                  side == 0 ? 192 : 64);
                craft->strength = 60000;
                // The helicopters are given an enemy vehicle to attack; the bombers pick their own.
                if (type != AircraftId::kBomber)
                    craft->AssignTarget(
                        UnitPool.LiveObjectAt((1 - side) * kVehiclesPerSide + i * 7)->AsTarget());
                craft->AssignMission(Mission::Hunt);
            }
        }
        GameFrame = 0;
    }

    void Frame() {
        StepPool(UnitPool);
        StepPool(AircraftPool);
        StepPool(BulletPool);
        StepPool(AnimPool);
        ++GameFrame;
    }
};

Raid& TheRaid() {
    static Raid raid;
    return raid;
}

void BM_VehiclesAndAircraftFrame(benchmark::State& state) {
    Raid& raid = TheRaid();
    raid.Reset();
    int64_t aircraft = 0;
    int64_t vehicles = 0;
    int64_t bullets = 0;
    for (auto _ : state) {
        raid.Frame();
        aircraft += AircraftPool.LiveCount();
        vehicles += UnitPool.LiveCount();
        bullets += BulletPool.LiveCount();
        if (GameFrame >= kFramesPerRaid || UnitPool.LiveCount() < 2 * kVehiclesPerSide - 20) {
            state.PauseTiming();
            raid.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["vehicles"] = benchmark::Counter(static_cast<double>(vehicles) / state.iterations());
    state.counters["aircraft"] = benchmark::Counter(static_cast<double>(aircraft) / state.iterations());
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets) / state.iterations());
}
BENCHMARK(BM_VehiclesAndAircraftFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The baseline: each live aircraft has its coordinate read and written.
void BM_VehiclesAndAircraftTouchBaseline(benchmark::State& state) {
    Raid& raid = TheRaid();
    raid.Reset();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) sum += UnitPool.LiveObjectAt(i)->coord++;
        for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i) sum += AircraftPool.LiveObjectAt(i)->coord++;
        benchmark::DoNotOptimize(sum);
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) UnitPool.LiveObjectAt(i)->coord--;
        for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i) AircraftPool.LiveObjectAt(i)->coord--;
    }
}
BENCHMARK(BM_VehiclesAndAircraftTouchBaseline)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
