// One logic pass of a firefight: 300 infantry of two sides facing each other across a strip of open
// ground, each with an enemy as its target, with up to 40 projectiles and their animations in flight.
// Beside it, a plain loop over the same objects that reads and writes their coordinates.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sim/step_pool.h"
#include "core/random.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/infantry.h"
#include "tests/support/object_lists.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

constexpr int32_t kPerSide = 150;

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
        GameType = GameMode::Single;
        GameRunning = true;
        InfantryPool.SetPoolCapacity(kInfantryPoolCapacity);
        BulletPool.SetPoolCapacity(kBulletPoolCapacity);
        AnimPool.SetPoolCapacity(kAnimPoolCapacity);
        Reset();
    }

    // Two lines of 150 riflemen and rocket soldiers, three to a cell, two cells apart; each aims at the one
    // opposite.
    void Reset() {
        EmptyObjectLists();
        InfantryPool.ResetPool();
        BulletPool.ResetPool();
        AnimPool.ResetPool();
        for (CellNumber cell = 0; cell < 4096; ++cell) {
            map.CellAt(cell).occupiers = nullptr;
            map.CellAt(cell).occupancy = 0;
            map.CellAt(cell).infantryOwner = HouseId::kNone;
        }
        SeedRandomNumbers(7);
        std::vector<Infantry*> sides[2];
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kPerSide; ++i) {
                const int32_t column = 7 + i / 3 % 50;
                const int32_t row = 20 + side * 2;
                Infantry* soldier = CreateInfantry(i % 5 == 0 ? InfantryId::kE1 : 2,
                                                   HouseIdOf(side));  // riflemen among rocket soldiers
                const int32_t spot = 1 + i % 3;
                soldier->PlaceOnMap(
                    MakeCoord(column * 256 + kSpotPositions[spot].x, row * 256 + kSpotPositions[spot].y),
                    side == 0 ? 128 : 0);
                soldier->strength = 5000;  // the fight goes on through every measured frame
                sides[side].push_back(soldier);
            }
        }
        for (int32_t i = 0; i < kPerSide; ++i) {
            sides[0][i]->AssignTarget(sides[1][i]->AsTarget());
            sides[1][i]->AssignTarget(sides[0][i]->AsTarget());
        }
    }

    void Frame() {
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

void BM_FirefightFrame(benchmark::State& state) {
    Battle& battle = TheBattle();
    battle.Reset();
    int64_t bullets = 0;
    int64_t anims = 0;
    for (auto _ : state) {
        battle.Frame();
        bullets += BulletPool.LiveCount();
        anims += AnimPool.LiveCount();
        if (InfantryPool.LiveCount() < 2 * kPerSide - 20) {
            state.PauseTiming();
            battle.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets) / state.iterations());
    state.counters["anims"] = benchmark::Counter(static_cast<double>(anims) / state.iterations());
}
BENCHMARK(BM_FirefightFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The baseline: each live infantry, projectile and animation has its coordinate read and written.
void BM_FirefightTouchBaseline(benchmark::State& state) {
    Battle& battle = TheBattle();
    battle.Reset();
    for (int32_t i = 0; i < 30; ++i) battle.Frame();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) sum += InfantryPool.LiveObjectAt(i)->coord++;
        for (int32_t i = 0; i < BulletPool.LiveCount(); ++i) sum += BulletPool.LiveObjectAt(i)->coord;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) sum += AnimPool.LiveObjectAt(i)->coord;
        benchmark::DoNotOptimize(sum);
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) InfantryPool.LiveObjectAt(i)->coord--;
    }
}
BENCHMARK(BM_FirefightTouchBaseline)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
