// Building the whole demo data set from its sources (it runs in every build), beside copying the same
// number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/demo_set.h"

namespace {

// Times a complete in-memory build of the files against a memcpy of equal length. SetBytes does
// one build of its own to learn the total size, which both benchmarks use for their byte rate, and
// gives 0 when loading or building fails.
size_t SetBytes() {
    DemoContext context;
    std::vector<DemoFile> files;
    std::string error;
    if (!LoadDemoContext(KORVALD_DEMO_DATA, context, error) || !BuildDemoFiles(context, files, error))
        return 0;
    size_t total = 0;
    for (const DemoFile& file : files) total += file.bytes.size();
    return total;
}

void BM_BuildDemoSet(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop, so each pass starts empty and its setup and teardown count
        // in the time.
        DemoContext context;
        std::vector<DemoFile> files;
        std::string error;
        const bool built =
            LoadDemoContext(KORVALD_DEMO_DATA, context, error) && BuildDemoFiles(context, files, error);
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(files.data());
    }
    // The sizing build runs after the timed loop and stays out of the measurement.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SetBytes()));
}
BENCHMARK(BM_BuildDemoSet)->Unit(benchmark::kMillisecond);

void BM_CopyDemoSetBytes(benchmark::State& state) {
    const size_t size = SetBytes();
    std::vector<uint8_t> from(size, 1);
    std::vector<uint8_t> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CopyDemoSetBytes)->Unit(benchmark::kMillisecond);

}  // namespace
