// Target choice and explosions on their hot paths, each beside a plain loop over the same data: the
// ring scan of a dense battle (stopping early on enemies, and the full ten rings through allies), the
// whole-map scan over 1,000 objects, and one explosion over nine cells of five soldiers each.
#include <benchmark/benchmark.h>

#include <vector>

#include "objects/combat_object.h"
#include "objects/damage.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "tests/support/object_lists.h"
#include "tests/support/player_side.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// Builds small battles on a map and times target scans and explosions over them. Each benchmark
// owns one Battlefield, which points the game's globals at its own map and takes them down again,
// so two must not live at once. Put constructs a Fighter in a pool and places it; MarkOnMap then
// links it into its cell's occupier list, which the baselines over cells walk. The whole-map
// benchmark also copies its fighters into ObjectLogicList before scanning.
class BenchType : public CombatType {
  public:
    BenchType(ObjectKind kind, int8_t primary)
        : CombatType(1, "BENCH", {.selectable = true, .targetable = true}, 200, 0,
                     CombatTraits{1, 0, 2, 100, 1, 1, 0, 0, 10, -1, 0xFFFF, primary, kNoWeapon}),
          kind_(kind) {}
    ObjectKind Kind() const override { return kind_; }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }

  private:
    ObjectKind kind_;
};

class Fighter : public CombatObject {
  public:
    Fighter(const BenchType* type, HouseId owner, TargetKind kind)
        : CombatObject(owner), type_(type), kind_(kind) {
        strength = 200;
        discovery |= DiscoveryFlag::kByPlayer;
    }
    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return type_->Kind(); }
    // The kind must name the pool that holds this fighter, so callers of Put pass TargetKind::Unit
    // with units and TargetKind::Infantry with infantry.
    Target AsTarget() const override { return TargetOfPoolElement(kind_, this); }
    // Left empty so that a hit sets off no reaction and each explosion finds the same crowd.
    void RespondToAttack(GameObject*) override {}
    bool MarkOnMap(MarkMode mode) override {
        // Read before the base call, which may change the mark. Without this test, a second Put on
        // a marked fighter would link it into the occupier list twice.
        const bool was_marked = IsMarked();
        if (!CombatObject::MarkOnMap(mode)) return false;
        if (mode == MarkMode::Put && !was_marked) CellAddOccupier(GameMap->CellAt(CoordToCell(coord)), this);
        return true;
    }

  private:
    const BenchType* type_;
    TargetKind kind_;
};

// A 64 × 64 map with its pools, and a way to put fighters on it.
struct Battlefield {
    CellMap map;
    TypedPool<Fighter> units{TargetKind::Unit};
    TypedPool<Fighter> infantry{TargetKind::Infantry};
    BenchType tank{ObjectKind::Unit, 14};  // range 1536: nearby scans reach 2560, ten rings
    BenchType soldier{ObjectKind::Infantry, 2};
    std::vector<GameObject*> logic;
    PlayerSide player;

    Battlefield() {
        GameMap = &map;
        map.OneTimeInit();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        EmptyObjectLists();
        // Sides 0 to 2, each allied with itself only.
        ResetHouseState();
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral}) AllocateHouse(id);
        player.Make(HouseId::kGoodGuy);
        GameRunning = true;
        GameType = GameMode::Single;
        // Put builds straight into the slot it gets, so the capacities have to cover the largest
        // scenes: 1,001 vehicles in the whole-map scan and 45 soldiers in the explosion.
        units.SetPoolCapacity(1100);
        infantry.SetPoolCapacity(64);
    }
    ~Battlefield() {
        // The lists go first, while the fighters they may point to still exist, then the pools.
        // GameMap stays valid until all of that is done.
        EmptyObjectLists();
        player.Release();
        units.ResetPool();
        infantry.ResetPool();
        GameRunning = false;
        GameMap = nullptr;
    }
    Fighter* Put(TypedPool<Fighter>& pool, const BenchType& type, int32_t owner, TargetKind kind,
                 Coordinate at) {
        Fighter* f = ::new (pool.AllocateFromPool()) Fighter(&type, HouseIdOf(owner), kind);
        ++ForcedPlacement;
        f->PlaceOnMap(at, 0);
        --ForcedPlacement;
        logic.push_back(f);
        return f;
    }
    static Coordinate Centre(int32_t column, int32_t row) {
        // A cell is 256 wide, so cell 32 has its centre at 32 * 256 + 128 = 8320.
        return MakeCoord(column * 256 + 128, row * 256 + 128);
    }
};

// Every cell of the 21 × 21 square around (32, 32) holds a vehicle of `others`.
Fighter* DenseBattle(Battlefield& field, int32_t others) {
    Fighter* scanner = field.Put(field.units, field.tank, 0, TargetKind::Unit, Battlefield::Centre(32, 32));
    // Rows and columns 22 to 42 reach ten cells to each side of the scanner, so all ten rings lie
    // on filled cells: 440 vehicles besides the scanner.
    for (int32_t row = 22; row <= 42; ++row) {
        for (int32_t column = 22; column <= 42; ++column) {
            if (row == 32 && column == 32) continue;
            field.Put(field.units, field.tank, others, TargetKind::Unit, Battlefield::Centre(column, row));
        }
    }
    return scanner;
}

void BM_FindTargetRingsAmongEnemies(benchmark::State& state) {
    Battlefield field;
    // Side 1 is no ally of the scanner's side 0, so the innermost ring already holds enemies.
    Fighter* scanner = DenseBattle(field, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(scanner->FindTarget(ScanFlag::kNearby | ScanFlag::kVehicles));
}
BENCHMARK(BM_FindTargetRingsAmongEnemies);

void BM_FindTargetTenFullRingsAmongAllies(benchmark::State& state) {
    Battlefield field;
    // With owner 0 the neighbours are on the scanner's own side, so no ring yields a target that
    // could end the scan.
    Fighter* scanner = DenseBattle(field, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(scanner->FindTarget(ScanFlag::kNearby | ScanFlag::kVehicles));
}
BENCHMARK(BM_FindTargetTenFullRingsAmongAllies);

// The baseline: the 441 cells of the square, each cell's occupier read.
void BM_PlainLoopOverTheSquare(benchmark::State& state) {
    Battlefield field;
    DenseBattle(field, 0);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int32_t row = 22; row <= 42; ++row) {
            for (int32_t column = 22; column <= 42; ++column) {
                // The cell number is row * 64 + column, so (32, 32) is 2080. The pointer is summed
                // as a number, not followed, to keep the read alive.
                sum += reinterpret_cast<uintptr_t>(
                    field.map.CellAt(static_cast<CellNumber>(row * 64 + column)).occupiers);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLoopOverTheSquare);

void BM_FindTargetWholeMapOverAThousand(benchmark::State& state) {
    Battlefield field;
    Fighter* scanner = field.Put(field.units, field.tank, 0, TargetKind::Unit, Battlefield::Centre(32, 32));
    for (int32_t i = 0; i < 1000; ++i) {
        // Owners alternate between sides 1 and 2, neither allied with side 0. Sixty to a row, they
        // fill rows 2 to 18, ending at column 41 of row 18, so none lands on the scanner in row
        // 32.
        field.Put(field.units, field.tank, 1 + i % 2, TargetKind::Unit,
                  Battlefield::Centre(2 + i % 60, 2 + i / 60));
    }
    // Cleared first so that the list holds each of the 1,001 fighters once, whatever placing them
    // had added.
    ObjectLogicList.Clear();
    for (GameObject* object : field.logic) ObjectLogicList.Add(object);
    for (auto _ : state) benchmark::DoNotOptimize(scanner->FindTarget(ScanFlag::kVehicles));
    ObjectLogicList.Clear();
}
BENCHMARK(BM_FindTargetWholeMapOverAThousand);

// The baseline: the same 1,000 objects, each one's coordinate read through its pointer.
void BM_PlainLoopOverAThousand(benchmark::State& state) {
    Battlefield field;
    for (int32_t i = 0; i < 1000; ++i) {
        field.Put(field.units, field.tank, 1, TargetKind::Unit, Battlefield::Centre(2 + i % 60, 2 + i / 60));
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const GameObject* o : field.logic) sum += o->coord;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLoopOverAThousand);

// Nine cells of five soldiers each: 45 occupiers, of which the first 32 are hit.
std::vector<Fighter*> CrowdedCells(Battlefield& field) {
    std::vector<Fighter*> crowd;
    for (int32_t row = 19; row <= 21; ++row) {
        for (int32_t column = 19; column <= 21; ++column) {
            for (int32_t n = 0; n < 5; ++n) {
                // The offset pulls the outer soldiers towards the middle: column 19 gives 19 * 256
                // + 128 + 100 = 5092, 156 from the centre at 5248 instead of 256. That is 228 into
                // the cell, so they stay inside it. The five of one cell share one coordinate.
                crowd.push_back(field.Put(
                    field.infantry, field.soldier, 1, TargetKind::Infantry,
                    MakeCoord(column * 256 + 128 + (20 - column) * 100, row * 256 + 128 + (20 - row) * 100)));
            }
        }
    }
    return crowd;
}

void BM_ExplosionOverNineFullCells(benchmark::State& state) {
    Battlefield field;
    std::vector<Fighter*> crowd = CrowdedCells(field);
    for (auto _ : state) {
        ExplosionDamage(Battlefield::Centre(20, 20), 1, nullptr, 4);
        // Refilled inside the timed loop so that damage does not add up from pass to pass; the
        // baseline pays for the same reset.
        for (Fighter* f : crowd) f->strength = 200;
    }
}
BENCHMARK(BM_ExplosionOverNineFullCells);

// The baseline: the strength reset alone, and one read of each of the nine occupier lists.
void BM_PlainLoopOverTheCrowd(benchmark::State& state) {
    Battlefield field;
    std::vector<Fighter*> crowd = CrowdedCells(field);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int32_t row = 19; row <= 21; ++row) {
            for (int32_t column = 19; column <= 21; ++column) {
                for (GameObject* o = field.map.CellAt(static_cast<CellNumber>(row * 64 + column)).occupiers;
                     o != nullptr; o = o->next) {
                    sum += o->strength;
                }
            }
        }
        for (Fighter* f : crowd) f->strength = 200;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLoopOverTheCrowd);

}  // namespace
