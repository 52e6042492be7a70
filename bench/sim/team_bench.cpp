// The teams' and triggers' hot paths beside plain baselines in the same run: one frame of team AI for
// 60 teams of five (300 infantry), against a walk over the same members reading their cells; and the
// side-trigger scan of ten sides over 40 triggers that do not spring, against a loop that reads the
// event and counter of the same 40 triggers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>

#include "core/random.h"
#include "objects/combat_type.h"
#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "world/house.h"
#include "world/house_hooks.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

namespace {

class BenchTroopType : public CombatType {
  public:
    BenchTroopType()
        : CombatType(1, "E1", false, false, false, true, true, false, false, 50, 0,
                     CombatTraits{0, 0, 2, 100, 1, 1, 0, 0, 10, -1, 0xFFFF, kNoWeapon, kNoWeapon}) {}
    ObjectKind Kind() const override { return ObjectKind::InfantryType; }
    bool CreateAndPlace(int32_t, CellNumber) const override { return false; }
    GameObject* CreateObject(int32_t) const override { return nullptr; }
};

class BenchTrooper : public MobileUnit {
  public:
    BenchTrooper(const BenchTroopType* type, int32_t owner, CellNumber cell)
        : MobileUnit(owner), type_(type) {
        flags &= static_cast<uint8_t>(~ObjectFlag::kOffMap);
        coord = CellToCoord(cell);
        strength = 50;
    }
    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return ObjectKind::Infantry; }
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Infantry, this); }

  private:
    const BenchTroopType* type_;
};

BenchTroopType bench_type;

struct World {
    TypedPool<BenchTrooper> infantry{TargetKind::Infantry};

    World() {
        GameRunning = true;
        HouseHooks = HouseWorldHooks{};
        HouseHooks.type_of = [](ObjectKind kind, int32_t id) -> const CombatType* {
            return kind == ObjectKind::InfantryType && id == 0 ? &bench_type : nullptr;
        };
        SeedRandomNumbers(1);
        ResetHousePool();
        ReadHouses("");
        ResetTeamPool();
        ResetTeamTypePool();
        ResetTriggerPool();
        infantry.SetPoolCapacity(300);
        for (int32_t t = 0; t < kTeamTypePoolCapacity; ++t) {
            TeamType* type = AllocateTeamType();
            ParseTeamType(*type, "BadGuy,0,0,0,0,0,5,2,0,0,1,E1:5,1,Guard:10000", "BENCH");
        }
        for (int32_t n = 0; n < kTeamPoolCapacity; ++n) {
            Team* team = AllocateTeam(TeamTypePool.LiveObjectAt(n % kTeamTypePoolCapacity), HouseAt(1));
            ++ScenarioSetupDepth;
            for (int32_t m = 0; m < 5; ++m) {
                const auto cell = static_cast<CellNumber>((4 + (n / 8) * 7) * 64 + 4 + (n % 8) * 7 + m % 3);
                AddTeamMember(*team, -1,
                              ::new (infantry.AllocateFromPool()) BenchTrooper(&bench_type, 1, cell));
            }
            --ScenarioSetupDepth;
        }
        for (int32_t t = 0; t < kTriggerPoolCapacity; ++t) {
            Trigger* trigger = AllocateTrigger();
            static constexpr const char* kValues[] = {"Credits,Win,999999,%s,None,2",
                                                      "# Bldgs Dstr.,Win,99,%s,None,2",
                                                      "Built It,Win,30,%s,None,2", "Time,Win,1000,%s,None,2"};
            char value[64];
            std::snprintf(value, sizeof value, kValues[t % 4], HouseTypeAt(t % kHouseTypeCount).ini_name);
            ParseTrigger(*trigger, value, "TRIG");
            HouseTriggerLists[trigger->house].Add(trigger);
        }
        for (int32_t id = 0; id < kHouseTypeCount; ++id) {
            HouseAt(id)->Census(CensusClass::Building).all = CensusBit(0);
            HouseAt(id)->Census(CensusClass::Building).on_map = CensusBit(0);
            HouseAt(id)->Census(CensusClass::Infantry).all = 1;
        }
        // Let the teams assemble and settle into their Guard missions.
        for (int32_t frame = 0; frame < 10; ++frame) RunAllTeams(), ++GameFrame;
    }
    ~World() {
        ResetTeamPool();
        ResetTriggerPool();
        ClearHouseTriggerLists();
        GameRunning = false;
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
        for (int32_t id = 0; id < kHouseTypeCount; ++id) TripHouseTriggers(*HouseAt(id), false);
    }
    state.counters["triggers"] = TriggerPool.LiveCount();
}
BENCHMARK(BM_TriggerScanFortyTriggers);

void BM_BaselineTriggerRead(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t id = 0; id < kHouseTypeCount; ++id) {
            const GrowingVector<Trigger*>& list = HouseTriggerLists[id];
            for (int32_t i = 0; i < list.Count(); ++i)
                sum += list[static_cast<uint32_t>(i)]->event + list[static_cast<uint32_t>(i)]->counter;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineTriggerRead);

}  // namespace
