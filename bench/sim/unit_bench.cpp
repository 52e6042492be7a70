// One logic pass of a tank battle: 150 vehicles of two sides on the Hunt mission on an open map, each
// hunting the other side's, with their projectiles and animations. Beside it, a plain loop over the same
// objects that reads and writes their coordinates.
#include <benchmark/benchmark.h>

#include "bench/sim/step_pool.h"
#include "core/random.h"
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

constexpr int32_t kPerSide = 75;
constexpr int32_t kTypes[] = {UnitTypeId::kLightTank, UnitTypeId::kMediumTank, UnitTypeId::kJeep,
                              UnitTypeId::kArtillery, UnitTypeId::kBuggy};

struct Battle {
    CellMap map;

    Battle() {
        GameMap = &map;
        map.OneTimeInit();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        // Two computer sides, each allied with itself only.
        ResetHouseState();
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy}) AllocateHouse(id);
        GameType = GameMode::Ipx;  // two computer sides: every vehicle may choose any enemy
        GameRunning = true;
        UnitPool.SetPoolCapacity(kUnitPoolCapacity);
        InfantryPool.SetPoolCapacity(kInfantryPoolCapacity);
        BulletPool.SetPoolCapacity(kBulletPoolCapacity);
        AnimPool.SetPoolCapacity(kAnimPoolCapacity);
        Reset();
    }

    // Two blocks of vehicles, fifteen to a row, twenty rows apart; every vehicle hunts.
    void Reset() {
        EmptyObjectLists();
        UnitPool.ResetPool();
        InfantryPool.ResetPool();
        BulletPool.ResetPool();
        AnimPool.ResetPool();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        SeedRandomNumbers(11);
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kPerSide; ++i) {
                const int32_t column = 10 + (i % 15) * 3;
                const int32_t row = (side == 0 ? 12 : 42) + (i / 15) * 2;
                Unit* unit = CreateUnit(kTypes[i % 5], HouseIdOf(side + 1));
                unit->PlaceOnMap(CellToCoord(static_cast<CellNumber>(row * 64 + column)),
                                 side == 0 ? 128 : 0);
                unit->strength = 6000;  // the battle goes on through the measured frames
                unit->AssignMission(Mission::Hunt);
            }
        }
    }

    void Frame() {
        StepPool(UnitPool);
        StepPool(InfantryPool);
        StepPool(BulletPool);
        StepPool(AnimPool);
        ++GameFrame;
    }
};

Battle& TheBattle() {
    static Battle battle;
    return battle;
}

void BM_VehicleHuntFrame(benchmark::State& state) {
    Battle& battle = TheBattle();
    battle.Reset();
    int64_t bullets = 0;
    int64_t driving = 0;
    for (auto _ : state) {
        battle.Frame();
        bullets += BulletPool.LiveCount();
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) driving += UnitPool.LiveObjectAt(i)->IsDriving();
        if (UnitPool.LiveCount() < 2 * kPerSide - 20) {
            state.PauseTiming();
            battle.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets) / state.iterations());
    state.counters["driving"] = benchmark::Counter(static_cast<double>(driving) / state.iterations());
}
BENCHMARK(BM_VehicleHuntFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The baseline: each live vehicle, projectile and animation has its coordinate read and written.
void BM_VehicleHuntTouchBaseline(benchmark::State& state) {
    Battle& battle = TheBattle();
    battle.Reset();
    for (int32_t i = 0; i < 30; ++i) battle.Frame();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) sum += UnitPool.LiveObjectAt(i)->coord++;
        for (int32_t i = 0; i < BulletPool.LiveCount(); ++i) sum += BulletPool.LiveObjectAt(i)->coord;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) sum += AnimPool.LiveObjectAt(i)->coord;
        benchmark::DoNotOptimize(sum);
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) UnitPool.LiveObjectAt(i)->coord--;
    }
}
BENCHMARK(BM_VehicleHuntTouchBaseline)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
