// The object model's hot paths, each beside a plain baseline of the same count in the same run: ten
// million calls of the coordinate primitives against ten million multiply-adds, and allocate-and-free
// churn on a 300-slot pool against push and pop on a std::vector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "objects/coordinate.h"
#include "objects/coordinate_math.h"
#include "objects/object_pool.h"

namespace {

constexpr int32_t kCalls = 10'000'000;
constexpr uint32_t kInputs = 4096;  // a power of two, cycled through

// Coordinates spread over the map, and facings, from a fixed seed.
struct Inputs {
    std::vector<Coordinate> coords;
    std::vector<uint8_t> facings;
    Inputs() {
        std::mt19937 random(5);
        for (uint32_t i = 0; i < kInputs; ++i) {
            coords.push_back(MakeCoord(random() % 0x4000, random() % 0x4000));
            facings.push_back(static_cast<uint8_t>(random()));
        }
    }
};
const Inputs& TheInputs() {
    static const Inputs inputs;
    return inputs;
}

void BM_MultiplyAddBaseline(benchmark::State& state) {
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < kCalls; ++i) {
            sum = sum * 3 + in.coords[static_cast<uint32_t>(i) & (kInputs - 1)];
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_MultiplyAddBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Facing256From(benchmark::State& state) {
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < kCalls; ++i) {
            const Coordinate a = in.coords[static_cast<uint32_t>(i) & (kInputs - 1)];
            const Coordinate b = in.coords[static_cast<uint32_t>(i + 1) & (kInputs - 1)];
            sum += Facing256From(CoordX(a), CoordY(a), CoordX(b), CoordY(b));
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_Facing256From)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CoordDistance(benchmark::State& state) {
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < kCalls; ++i) {
            sum += CoordDistance(in.coords[static_cast<uint32_t>(i) & (kInputs - 1)],
                                 in.coords[static_cast<uint32_t>(i + 7) & (kInputs - 1)]);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CoordDistance)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RotateFacing(benchmark::State& state) {
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        FacingPair pair{0, 0};
        uint32_t changes = 0;
        for (int32_t i = 0; i < kCalls; ++i) {
            pair.desired = in.facings[static_cast<uint32_t>(i) & (kInputs - 1)];
            changes += RotateFacing(pair, 8);
            benchmark::DoNotOptimize(changes);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_RotateFacing)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MoveCoord(benchmark::State& state) {
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        Coordinate coord = MakeCoord(0x2000, 0x2000);
        for (int32_t i = 0; i < kCalls; ++i) {
            coord = MoveCoord(16, in.facings[static_cast<uint32_t>(i) & (kInputs - 1)], coord);
            benchmark::DoNotOptimize(coord);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_MoveCoord)->Unit(benchmark::kMillisecond)->Iterations(5);

// The churn: the pool is kept half full; each round frees one live element chosen by the seed and
// allocates one, so the live list closes a gap and the free-slot scan finds the hole.
struct Element {
    uint8_t bytes[172];
};
constexpr int32_t kChurnRounds = 1'000'000;

void BM_PoolChurn(benchmark::State& state) {
    std::mt19937 random(9);
    std::vector<uint32_t> picks(kChurnRounds);
    for (uint32_t& pick : picks) pick = random() % 150;
    TypedPool<Element> pool;
    pool.SetPoolCapacity(300);
    for (int32_t i = 0; i < 150; ++i) pool.AllocateFromPool();
    for (auto _ : state) {
        for (int32_t round = 0; round < kChurnRounds; ++round) {
            pool.FreeToPool(pool.LiveObjectAt(static_cast<int32_t>(picks[static_cast<uint32_t>(round)])));
            benchmark::DoNotOptimize(pool.AllocateFromPool());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChurnRounds);
}
BENCHMARK(BM_PoolChurn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VectorPushPopBaseline(benchmark::State& state) {
    std::vector<Element> storage(300);
    std::vector<Element*> live;
    live.reserve(300);
    for (int32_t i = 0; i < 150; ++i) live.push_back(&storage[static_cast<uint32_t>(i)]);
    for (auto _ : state) {
        for (int32_t round = 0; round < kChurnRounds; ++round) {
            Element* last = live.back();
            live.pop_back();
            live.push_back(last);
            benchmark::DoNotOptimize(live.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChurnRounds);
}
BENCHMARK(BM_VectorPushPopBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
