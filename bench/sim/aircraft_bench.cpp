// One logic pass of an air raid: 20 aircraft of two sides (helicopters and bombers) on Hunt over an
// open map, with the two sides' ground forces as their targets and the projectiles and animations
// they make in flight. The ground forces stand still: the frame steps the aircraft, projectiles and
// animations. Beside it, a plain loop that reads and writes the aircraft's coordinates.
#include <benchmark/benchmark.h>

#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/combat_hooks.h"
#include "objects/damage.h"
#include "objects/infantry.h"
#include "objects/object_hooks.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"

namespace {

constexpr int32_t kAircraftPerSide = 10;
constexpr int32_t kTargetsPerSide = 60;
constexpr int32_t kFramesPerRaid = 600;

struct Raid {
    CellMap map;

    Raid() {
        GameMap = &map;
        map.OneTimeInit();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        InstallCellMapObjectHooks();
        InstallDamageHook();
        InstallBulletHooks();
        InstallAnimHooks();
        InstallAircraftHooks();
        CombatHooks.houses_allied = [](int32_t a, int32_t b) { return a == b && a >= 0; };
        // The ground forces stand for the logic list that whole-map target scans go through.
        CombatHooks.logic_count = [] { return InfantryPool.LiveCount(); };
        CombatHooks.logic_at = [](int32_t i) -> GameObject* { return InfantryPool.LiveObjectAt(i); };
        GameType = GameMode::Single;
        GameRunning = true;
        AircraftPool.SetPoolCapacity(kAircraftPoolCapacity);
        InfantryPool.SetPoolCapacity(kInfantryPoolCapacity);
        BulletPool.SetPoolCapacity(kBulletPoolCapacity);
        AnimPool.SetPoolCapacity(kAnimPoolCapacity);
        Reset();
    }

    // Each side's ground forces stand in a block on its half of the map; its aircraft start over the
    // other half, helicopters and bombers by turns.
    void Reset() {
        AircraftPool.ResetPool();
        InfantryPool.ResetPool();
        BulletPool.ResetPool();
        AnimPool.ResetPool();
        for (CellNumber cell = 0; cell < 4096; ++cell) {
            map.CellAt(cell).occupiers = nullptr;
            map.CellAt(cell).occupancy = 0;
            map.CellAt(cell).infantryOwner = 255;
            for (GameObject*& o : map.CellAt(cell).overlappers) o = nullptr;
        }
        SeedRandomNumbers(11);
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kTargetsPerSide; ++i) {
                Infantry* soldier = CreateInfantry(InfantryId::kE1, side);
                const int32_t column = 10 + side * 34 + i % 10 * 2;
                const int32_t row = 15 + i / 10 * 4;
                soldier->PlaceOnMap(CellToCoord(static_cast<CellNumber>(row * 64 + column)), 0);
                soldier->strength = 60000;  // the raid goes on through every measured frame
            }
        }
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t i = 0; i < kAircraftPerSide; ++i) {
                const int32_t type = i % 2 == 0 ? (side == 0 ? AircraftId::kOrca : AircraftId::kHelicopter)
                                                : AircraftId::kBomber;
                Aircraft* craft = CreateAircraft(type, side);
                const int32_t column = 40 - side * 20 + i;
                craft->PlaceOnMap(CellToCoord(static_cast<CellNumber>((30 + i) * 64 + column)),
                                  side == 0 ? 192 : 64);
                craft->strength = 60000;
                // The helicopters are given an enemy soldier to attack; the bombers pick their own.
                if (type != AircraftId::kBomber)
                    craft->AssignTarget(
                        InfantryPool.LiveObjectAt((1 - side) * kTargetsPerSide + i * 5)->AsTarget());
                craft->AssignMission(Mission::Hunt);
            }
        }
        GameFrame = 0;
    }

    template <typename T>
    static void StepPool(TypedPool<T>& pool) {
        for (int32_t i = 0; i < pool.LiveCount();) {
            T* object = pool.LiveObjectAt(i);
            const int32_t before = pool.LiveCount();
            object->AI();
            if (pool.LiveCount() >= before) ++i;
        }
    }

    void Frame() {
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

void BM_AirRaidFrame(benchmark::State& state) {
    Raid& raid = TheRaid();
    raid.Reset();
    int64_t aircraft = 0;
    int64_t bullets = 0;
    for (auto _ : state) {
        raid.Frame();
        aircraft += AircraftPool.LiveCount();
        bullets += BulletPool.LiveCount();
        if (GameFrame >= kFramesPerRaid) {
            state.PauseTiming();
            raid.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["aircraft"] = benchmark::Counter(static_cast<double>(aircraft) / state.iterations());
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets) / state.iterations());
}
BENCHMARK(BM_AirRaidFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The baseline: each live aircraft has its coordinate read and written.
void BM_AirRaidTouchBaseline(benchmark::State& state) {
    Raid& raid = TheRaid();
    raid.Reset();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i) sum += AircraftPool.LiveObjectAt(i)->coord++;
        benchmark::DoNotOptimize(sum);
        for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i) AircraftPool.LiveObjectAt(i)->coord--;
    }
}
BENCHMARK(BM_AirRaidTouchBaseline)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
