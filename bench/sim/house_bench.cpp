// The sides' hot paths beside plain baselines in the same run: the AI step of ten sides per frame,
// and the production choice over a full pool of 300 vehicles, against a loop that reads the owner and
// mission of the same 300 vehicles.
#include <benchmark/benchmark.h>

#include "core/random.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/team_type.h"

namespace {

struct World {
    World() {
        SeedRandomNumbers(1);
        ResetHouseState();
        ReadHouses("");
        // 300 vehicles of every type in turn, off the map, of the two sides, on a busy mission.
        UnitPool.SetPoolCapacity(300);
        for (int i = 0; i < 300; ++i) {
            Unit* unit = CreateUnit(i % kUnitTypeCount, HouseIdOf(i % 2));
            if (unit != nullptr) unit->mission = Mission::Attack;
        }
        // The two sides that own the units ask, through autocreate team types, for 20 of every type.
        ResetPlansState();
        for (const HouseId house : {HouseId::kGoodGuy, HouseId::kBadGuy}) {
            for (int32_t first = 0; first < kUnitTypeCount; first += kTeamTypeMembers) {
                TeamType* type = AllocateTeamType();
                type->house = house;
                type->Set(TeamTypeFlag::kAutocreate, true);
                for (int32_t id = first; id < first + kTeamTypeMembers && id < kUnitTypeCount; ++id) {
                    type->members[type->member_count] = UnitTypeAt(id);
                    type->member_counts[type->member_count] = 20;
                    ++type->member_count;
                }
            }
        }
        // Rich, and with room for more vehicles than the 150 each already has.
        for (HouseId id : kHouseIds) {
            HouseAt(id)->SetCredits(100000);
            HouseAt(id)->SetMaxUnit(1000);
        }
    }
    ~World() {
        UnitPool.ResetPool();
        ResetPlansState();
        ResetHouseState();
    }
};

void BM_RunHouseAiTenSides(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        ++GameFrame;
        for (HouseId id : kHouseIds) RunHouseAI(*HouseAt(id));
    }
}
BENCHMARK(BM_RunHouseAiTenSides);

void BM_PickAiProductionFullPool(benchmark::State& state) {
    World world;
    for (auto _ : state) benchmark::DoNotOptimize(PickAiProduction(*HouseAt(HouseId::kBadGuy), 3));
}
BENCHMARK(BM_PickAiProductionFullPool);

void BM_BaselineOwnerScan(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
            const Unit* unit = UnitPool.LiveObjectAt(i);
            sum += unit->Owner() == HouseId::kBadGuy ? static_cast<int32_t>(unit->GetMission()) : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineOwnerScan);

}  // namespace
