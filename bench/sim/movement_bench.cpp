// Path finding on typical and worst-case maps, each beside a plain breadth-first flood of all 4,096
// cells of the same map in the same run: an open field, a wall with a gap, a U-shaped trap, a maze and
// an unreachable goal.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "objects/game_object.h"
#include "objects/object_type.h"
#include "objects/path_find.h"

namespace {

// Times FindPath and a flood fill on hand-drawn maps held in the mover itself. Build opens the
// whole table, walls off cells for the scene given by the benchmark argument, puts the mover on
// the start cell and returns start and goal. Both benchmarks call it once, before the timed loop,
// and the flood asks the mover's CanEnterCell, so it meets the same walls as the path search.
class BenchType : public ObjectType {
  public:
    BenchType() : ObjectType(100, "BENCH", {}, 200, 1) {}
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }
};

class BenchMover : public GameObject {
  public:
    const ObjectType* TypeOf() const override { return &type_; }
    void Draw(int32_t, int32_t, int32_t) override {}
    PassResult CanEnterCell(CellNumber cell, int32_t) const override {
        // The map test comes first, since a cell off the map must not index the table.
        return CellOnMap(cell) && open[static_cast<size_t>(cell)] ? PassResult::Free : PassResult::Blocked;
    }
    std::array<bool, 4096> open{};

  private:
    BenchType type_;
};

// The DenseRange calls below run from the first name to the last, so a new scene has to go between
// them.
enum Scene { kOpen, kWallGap, kTrap, kMaze, kUnreachable };

struct Setup {
    CellNumber start;
    CellNumber goal;
};

Setup Build(BenchMover& mover, Scene scene) {
    auto at = [](int32_t x, int32_t y) { return static_cast<CellNumber>(y * 64 + x); };
    mover.open.fill(true);
    // Both corners are included and must be given low to high; a reversed range draws nothing.
    auto wall = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) mover.open[static_cast<size_t>(at(x, y))] = false;
        }
    };
    Setup setup{at(5, 32), at(58, 32)};
    switch (scene) {
        case kOpen: setup = {at(3, 5), at(60, 58)}; break;
        case kWallGap:
            wall(32, 0, 32, 63);
            // The only gap lies 18 rows away from the straight line along row 32.
            mover.open[static_cast<size_t>(at(32, 50))] = true;
            break;
        case kTrap:
            // A cup open to the west round the start's line.
            wall(40, 16, 40, 48);
            wall(20, 16, 40, 16);
            wall(20, 48, 40, 48);
            // Walls stand to the east, north and south, so the way to the goal first leads back
            // west to column 19.
            setup.start = at(30, 32);
            break;
        case kMaze:
            for (int32_t x = 8; x < 60; x += 8) {
                wall(x, 0, x, 63);
                // Seven walls, at columns 8 to 56, open at row 2 and row 61 in turn: 8 / 8 is odd
                // and gives row 2, 16 / 8 is even and gives row 61. A path must cross nearly the
                // full height between walls.
                mover.open[static_cast<size_t>(at(x, (x / 8) % 2 != 0 ? 2 : 61))] = true;
            }
            break;
        case kUnreachable:
            // Fills a solid block of 9 × 9 cells; reopening its middle leaves a goal that is free
            // itself but has no free neighbour.
            wall(54, 28, 62, 36);
            wall(55, 29, 61, 35);
            mover.open[static_cast<size_t>(at(58, 32))] = true;
            break;
    }
    mover.coord = CellToCoord(setup.start);
    return setup;
}

void BM_FindPath(benchmark::State& state) {
    BenchMover mover;
    const Setup setup = Build(mover, static_cast<Scene>(state.range(0)));
    uint8_t buffer[200];
    for (auto _ : state) {
        PathRecord* record = FindPath(mover, setup.goal, buffer, 200, 4);
        benchmark::DoNotOptimize(record->cost);
    }
}

// The baseline: a breadth-first flood from the start over every reachable cell of the same map.
void BM_FloodFill(benchmark::State& state) {
    BenchMover mover;
    const Setup setup = Build(mover, static_cast<Scene>(state.range(0)));
    static constexpr int8_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // Cells are marked seen when queued, not when taken out, so each enters once and 4,096 slots
    // suffice.
    std::array<int16_t, 4096> queue{};
    std::array<uint8_t, 4096> seen{};
    for (auto _ : state) {
        seen.fill(0);
        int32_t head = 0;
        int32_t tail = 0;
        queue[static_cast<size_t>(tail++)] = setup.start;
        seen[static_cast<size_t>(setup.start)] = 1;
        while (head < tail) {
            const int32_t cell = queue[static_cast<size_t>(head++)];
            for (int32_t f = 0; f < 8; ++f) {
                const int32_t x = (cell & 63) + kDx[f];
                const int32_t y = (cell >> 6) + kDy[f];
                // Tested on x and y, because 63 + 1 would otherwise become cell 64, the start of
                // the next row.
                if (x < 0 || x > 63 || y < 0 || y > 63) continue;
                const int32_t next = y * 64 + x;
                if (seen[static_cast<size_t>(next)] ||
                    mover.CanEnterCell(static_cast<CellNumber>(next), f) != PassResult::Free) {
                    continue;
                }
                seen[static_cast<size_t>(next)] = 1;
                queue[static_cast<size_t>(tail++)] = static_cast<int16_t>(next);
            }
        }
        benchmark::DoNotOptimize(tail);
    }
}

}  // namespace

BENCHMARK(BM_FindPath)->DenseRange(kOpen, kUnreachable);
BENCHMARK(BM_FloodFill)->DenseRange(kOpen, kUnreachable);
