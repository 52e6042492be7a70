#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/core/ratio.h"
#include "core/memory.h"

namespace {

// MemCopy against memmove of the same bytes, measured in the same run: each iteration times a batch of
// each, and the counter "ratio" is MemCopy's time over memmove's. The destination overlaps the
// source by a few bytes above it, so both copy backwards; the reported time is MemCopy's.
void MemCopyAgainstMemmove(benchmark::State& state) {
    const auto size = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> buffer(size + 64, 0x5A);
    uint8_t* const source = buffer.data() + 1;
    uint8_t* const destination = buffer.data() + 8;
    MeasureAgainst(
        state, size, size < 1024 ? 256 : 16, [&] { MemCopy(source, destination, size); },
        [&] { std::memmove(destination, source, size); });
}

BENCHMARK(MemCopyAgainstMemmove)->RangeMultiplier(4)->Range(1, 64 << 10)->UseManualTime();

}  // namespace
