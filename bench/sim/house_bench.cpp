// The sides' hot paths beside plain baselines in the same run: the AI step of ten sides per frame,
// and the production choice over a full pool of 300 vehicles, against a loop that reads the owner and
// mission of the same 300 vehicles.
#include <benchmark/benchmark.h>

#include <new>

#include "core/random.h"
#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"
#include "world/team_type.h"

namespace {

class BenchType : public CombatType {
  public:
    explicit BenchType(int8_t id)
        : CombatType(1, "BENCH", false, false, false, true, true, false, false, 256, 0,
                     CombatTraits{id, CombatTypeFlag::kBuildable, 2, 300, 1, 1, 0, 0, 10, -1, 0xFFFF,
                                  kNoWeapon, kNoWeapon}) {}
    ObjectKind Kind() const override { return ObjectKind::UnitType; }
    bool CreateAndPlace(int32_t, CellNumber) const override { return false; }
    GameObject* CreateObject(int32_t) const override { return nullptr; }
};

class BenchUnit : public CombatObject {
  public:
    BenchUnit(const BenchType* type, int32_t owner) : CombatObject(owner), type_(type) {
        flags &= static_cast<uint8_t>(~ObjectFlag::kOffMap);
    }
    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return ObjectKind::Unit; }
    void RespondToAttack(GameObject*) override {}
    Mission GetMission() const override { return Mission::Attack; }

  private:
    const BenchType* type_;
};

BenchType bench_types[22] = {BenchType(0),  BenchType(1),  BenchType(2),  BenchType(3),  BenchType(4),
                             BenchType(5),  BenchType(6),  BenchType(7),  BenchType(8),  BenchType(9),
                             BenchType(10), BenchType(11), BenchType(12), BenchType(13), BenchType(14),
                             BenchType(15), BenchType(16), BenchType(17), BenchType(18), BenchType(19),
                             BenchType(20), BenchType(21)};

struct World {
    TypedPool<BenchUnit> units{TargetKind::Unit};

    World() {
        units.SetPoolCapacity(300);
        for (int i = 0; i < 300; ++i) ::new (units.AllocateFromPool()) BenchUnit(&bench_types[i % 22], i % 2);
        HouseHooks = HouseWorldHooks{};
        HouseHooks.type_of = [](ObjectKind kind, int32_t id) -> const CombatType* {
            return kind == ObjectKind::UnitType && id >= 0 && id < 22 ? &bench_types[id] : nullptr;
        };
        SeedRandomNumbers(1);
        ResetHousePool();
        ReadHouses("");
        // The two sides that own the units ask, through autocreate team types, for 20 of every type.
        ResetTeamTypePool();
        for (int8_t house : {0, 1}) {
            for (int32_t first = 0; first < 22; first += kTeamTypeMembers) {
                TeamType* type = AllocateTeamType();
                type->house = house;
                type->Set(TeamTypeFlag::kAutocreate, true);
                for (int32_t id = first; id < first + kTeamTypeMembers && id < 22; ++id) {
                    type->members[type->member_count] = &bench_types[id];
                    type->member_counts[type->member_count] = 20;
                    ++type->member_count;
                }
            }
        }
        for (int32_t id = 0; id < kHouseTypeCount; ++id) HouseAt(id)->credits = 100000;
    }
};

void BM_RunHouseAiTenSides(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        ++GameFrame;
        for (int32_t id = 0; id < kHouseTypeCount; ++id) RunHouseAI(*HouseAt(id));
    }
}
BENCHMARK(BM_RunHouseAiTenSides);

void BM_PickAiProductionFullPool(benchmark::State& state) {
    World world;
    for (auto _ : state) benchmark::DoNotOptimize(PickAiProduction(*HouseAt(1), 3));
}
BENCHMARK(BM_PickAiProductionFullPool);

void BM_BaselineOwnerScan(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t i = 0; i < world.units.LiveCount(); ++i) {
            const BenchUnit* unit = world.units.LiveObjectAt(i);
            sum += unit->Owner() == 1 ? static_cast<int32_t>(unit->GetMission()) : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineOwnerScan);

}  // namespace
