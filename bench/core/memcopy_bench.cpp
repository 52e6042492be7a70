#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// MemCopy against memmove of the same bytes, measured in the same run: each iteration times a batch of
// each, and the counter "ratio" is MemCopy's time over memmove's. The destination overlaps the
// source by a few bytes above it, so both copy backwards; the reported time is MemCopy's.
void MemCopyAgainstMemmove(benchmark::State& state) {
    const auto size = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> buffer(size + 64, 0x5A);
    uint8_t* const source = buffer.data() + 1;
    uint8_t* const destination = buffer.data() + 8;
    const int batch = size < 1024 ? 256 : 16;
    double memcopy_seconds = 0;
    double memmove_seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            MemCopy(source, destination, size);
            benchmark::ClobberMemory();
        }
        const auto middle = Clock::now();
        for (int i = 0; i < batch; ++i) {
            std::memmove(destination, source, size);
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        const double copy_time = std::chrono::duration<double>(middle - start).count();
        memcopy_seconds += copy_time;
        memmove_seconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(copy_time / batch);
    }
    state.counters["ratio"] = memmove_seconds > 0 ? memcopy_seconds / memmove_seconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

BENCHMARK(MemCopyAgainstMemmove)->RangeMultiplier(4)->Range(1, 64 << 10)->UseManualTime();

}  // namespace
