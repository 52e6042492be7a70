// One frame of logic for the 300 buildings of two full bases (power plants, barracks, towers firing
// at the enemy's buildings beside them), against a plain loop that reads each
// building's strength and coordinate.
#include <benchmark/benchmark.h>

#include "objects/building.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

void SetUpBase() {
    static CellMap map;
    static bool ready = false;
    if (ready) return;
    ready = true;
    GameMap = &map;
    map.OneTimeInit();
    map.Init();
    map.SetMapBounds(1, 1, 62, 62);
    GameRunning = true;
    BuildingPool.SetPoolCapacity(300);
    // Two computer sides, rich enough never to run out.
    ResetHouseState();
    for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy}) AllocateHouse(id)->SetCredits(100000);
    BuildLevel = 8;
    // 300 buildings on a grid of 3 x 3 cell plots: towers and power plants of both houses side by side.
    ++ScenarioSetupDepth;
    const int32_t kinds[4] = {BuildingId::kGtwr, BuildingId::kNuke, BuildingId::kGun, BuildingId::kHand};
    int32_t n = 0;
    for (int32_t row = 0; row < 20 && n < 300; ++row) {
        for (int32_t column = 0; column < 20 && n < 300; ++column) {
            const int32_t type = kinds[(row + column) % 4];
            const HouseId house = HouseIdOf(column % 2);
            Building* b = new Building(type, house);
            if (b->PlaceOnMap(MakeCoord((1 + column * 3) * 256 + 128, (1 + row * 3) * 256 + 128), 0)) {
                ++n;
            } else {
                delete b;
            }
        }
    }
    --ScenarioSetupDepth;
}

void BM_BuildingFrame(benchmark::State& state) {
    SetUpBase();
    for (auto _ : state) {
        for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) BuildingPool.LiveObjectAt(i)->AI();
        ++GameFrame;
    }
    state.counters["buildings"] = BuildingPool.LiveCount();
}
BENCHMARK(BM_BuildingFrame);

void BM_BuildingFrameBaseline(benchmark::State& state) {
    SetUpBase();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
            const Building* b = BuildingPool.LiveObjectAt(i);
            sum += b->strength + b->coord;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BuildingFrameBaseline);

}  // namespace
