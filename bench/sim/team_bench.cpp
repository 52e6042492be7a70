// The teams' and triggers' hot paths beside plain baselines in the same run: one frame of team AI for
// 60 teams of five (300 infantry), against a walk over the same members reading their cells; and the
// side-trigger scan of ten sides over 40 triggers that do not spring, against a loop that reads the
// event and counter of the same 40 triggers.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/random.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/house.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

namespace {

struct World {
    CellMap map;

    World() {
        GameMap = &map;
        map.OneTimeInit();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        EmptyLists();
        GameRunning = true;
        SeedRandomNumbers(1);
        ResetHouseState();
        ReadHouses("");
        ResetPlansState();
        InfantryPool.SetPoolCapacity(300);
        for (int32_t t = 0; t < kTeamTypePoolCapacity; ++t) {
            TeamType* type = AllocateTeamType();
            ParseTeamType(*type, "BadGuy,0,0,0,0,0,5,2,0,0,1,E1:5,1,Guard:10000", "BENCH");
        }
        // Five soldiers a team, in groups of three cells across the map.
        for (int32_t n = 0; n < kTeamPoolCapacity; ++n) {
            Team* team =
                AllocateTeam(TeamTypePool.LiveObjectAt(n % kTeamTypePoolCapacity), HouseAt(HouseId::kBadGuy));
            ++ScenarioSetupDepth;
            for (int32_t m = 0; m < 5; ++m) {
                const auto cell = static_cast<CellNumber>((4 + (n / 8) * 7) * 64 + 4 + (n % 8) * 7 + m % 3);
                Infantry* soldier = CreateInfantry(InfantryId::kE1, HouseId::kBadGuy);
                if (soldier == nullptr) continue;
                soldier->PlaceOnMap(CellToCoord(cell), 0);
                AddTeamMember(*team, -1, soldier);
            }
            --ScenarioSetupDepth;
        }
        for (int32_t t = 0; t < kTriggerPoolCapacity; ++t) {
            Trigger* trigger = AllocateTrigger();
            static constexpr const char* kValues[] = {"Credits,Win,999999,%s,None,2",
                                                      "# Bldgs Dstr.,Win,99,%s,None,2",
                                                      "Built It,Win,30,%s,None,2", "Time,Win,1000,%s,None,2"};
            char value[64];
            std::snprintf(value, sizeof value, kValues[t % 4],
                          HouseTypeAt(HouseIdOf(t % kHouseTypeCount)).ini_name);
            ParseTrigger(*trigger, value, "TRIG");
            HouseTriggerLists[IndexOf(trigger->house)].Add(trigger);
        }
        for (HouseId id : kHouseIds) {
            HouseAt(id)->Census(CensusClass::Building).all = CensusBit(0);
            HouseAt(id)->Census(CensusClass::Building).on_map = CensusBit(0);
            HouseAt(id)->Census(CensusClass::Infantry).all = 1;
        }
        // Let the teams assemble and settle into their Guard missions.
        for (int32_t frame = 0; frame < 10; ++frame) RunAllTeams(), ++GameFrame;
    }
    ~World() {
        ResetPlansState();
        InfantryPool.ResetPool();
        EmptyLists();
        GameRunning = false;
        GameMap = nullptr;
    }
    // The draw layers and the logic list start and end empty, so that none keeps a soldier of a pool
    // that went.
    static void EmptyLists() {
        for (DisplayLayer& layer : DisplayLayers) layer.Init();
        ObjectLogicList.Init();
    }
};

void BM_RunTeamAiSixtyTeams(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        RunAllTeams();
        ++GameFrame;
    }
    state.counters["teams"] = TeamPool.LiveCount();
}
BENCHMARK(BM_RunTeamAiSixtyTeams);

void BM_BaselineMemberWalk(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
            for (MobileUnit* m = TeamPool.LiveObjectAt(i)->first_member; m != nullptr;
                 m = NextTeamMember(*m)) {
                sum += CoordToCell(m->coord);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineMemberWalk);

void BM_TriggerScanFortyTriggers(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        for (HouseId id : kHouseIds) TripHouseTriggers(*HouseAt(id), false);
    }
    state.counters["triggers"] = TriggerPool.LiveCount();
}
BENCHMARK(BM_TriggerScanFortyTriggers);

void BM_BaselineTriggerRead(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        int32_t sum = 0;
        for (HouseId id : kHouseIds) {
            const GrowingVector<Trigger*>& list = HouseTriggerLists[IndexOf(id)];
            for (int32_t i = 0; i < list.Count(); ++i)
                sum += list[static_cast<uint32_t>(i)]->event + list[static_cast<uint32_t>(i)]->counter;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineTriggerRead);

}  // namespace
