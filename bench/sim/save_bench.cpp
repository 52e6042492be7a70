// Saving and loading a world of 400 objects (300 infantry of two sides on one half of the map, 100
// buildings on the other) to and from memory, against copying the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "objects/building.h"
#include "objects/infantry.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/save_game.h"
#include "world/world_state.h"

namespace {

const std::vector<uint8_t>& SavedWorld() {
    static std::vector<uint8_t> bytes;
    if (!bytes.empty()) return bytes;
    InstallGameWorld();
    GameRunning = true;
    ResetGameState();
    ++ScenarioSetupDepth;
    for (int32_t n = 0; n < 300; ++n) {
        Infantry* infantry = CreateInfantry(n % 3, HouseIdOf(n % 2));
        const int32_t column = 2 + (n / 5) % 30;
        const int32_t row = 2 + n / 150 * 2 + (n % 5 == 0 ? 0 : 1);
        infantry->PlaceOnMap(MakeCoord(column * 256 + 64 + (n % 2) * 128, row * 256 + 64 + (n % 5) * 24), 0);
    }
    for (int32_t n = 0; n < 100; ++n) {
        auto* building = new Building(n % 2 == 0 ? BuildingId::kGtwr : BuildingId::kSilo, HouseIdOf(n % 2));
        building->PlaceOnMap(MakeCoord((34 + (n % 10) * 2) * 256 + 128, (2 + (n / 10) * 3) * 256 + 128), 0);
    }
    --ScenarioSetupDepth;
    MemoryRecordStream stream;
    WriteGameTo(stream, "Benchmark");
    bytes = stream.Bytes();
    return bytes;
}

void BM_SaveWorld(benchmark::State& state) {
    const size_t size = SavedWorld().size();
    for (auto _ : state) {
        // As SaveGameToPath does: into a buffer with room for the whole file.
        std::vector<uint8_t> buffer;
        buffer.reserve(256 * 1024);
        MemoryRecordStream stream(std::move(buffer));
        benchmark::DoNotOptimize(WriteGameTo(stream, "Benchmark"));
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["objects"] = InfantryPool.LiveCount() + BuildingPool.LiveCount();
}
BENCHMARK(BM_SaveWorld);

void BM_LoadWorld(benchmark::State& state) {
    const std::vector<uint8_t> bytes = SavedWorld();
    for (auto _ : state) {
        MemoryRecordStream stream(bytes);
        benchmark::DoNotOptimize(ReadGameFrom(stream, static_cast<uint32_t>(bytes.size())));
    }
    state.counters["objects"] = InfantryPool.LiveCount() + BuildingPool.LiveCount();
}
BENCHMARK(BM_LoadWorld);

// The baseline: the same bytes copied once.
void BM_SaveWorldBaseline(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = SavedWorld();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaveWorldBaseline);

}  // namespace
