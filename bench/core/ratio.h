#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

// Measures a path against a baseline over the same bytes in one run: each iteration times `batch`
// calls of the path, then `batch` calls of the baseline, so that both see the same machine load.
// The reported time is the path's per call; the counter "ratio" is the path's total time over the
// baseline's. `prepare` runs before every call of the path and of the baseline, outside the timing
// (it puts back what a call changed).
template <typename Path, typename Baseline, typename Prepare>
void MeasureAgainst(benchmark::State& state, int64_t bytes, int batch, Path path, Baseline baseline,
                    Prepare prepare) {
    using Clock = std::chrono::steady_clock;
    double pathSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        double pathTime = 0;
        for (int i = 0; i < batch; ++i) {
            prepare();
            const auto start = Clock::now();
            path();
            benchmark::ClobberMemory();
            pathTime += std::chrono::duration<double>(Clock::now() - start).count();
        }
        for (int i = 0; i < batch; ++i) {
            prepare();
            const auto start = Clock::now();
            baseline();
            benchmark::ClobberMemory();
            baselineSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        pathSeconds += pathTime;
        state.SetIterationTime(pathTime / batch);
    }
    state.counters["ratio"] = baselineSeconds > 0 ? pathSeconds / baselineSeconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// The same without a preparation: the batches are timed whole.
template <typename Path, typename Baseline>
void MeasureAgainst(benchmark::State& state, int64_t bytes, int batch, Path path, Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    double pathSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            path();
            benchmark::ClobberMemory();
        }
        const auto middle = Clock::now();
        for (int i = 0; i < batch; ++i) {
            baseline();
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        const double pathTime = std::chrono::duration<double>(middle - start).count();
        pathSeconds += pathTime;
        baselineSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(pathTime / batch);
    }
    state.counters["ratio"] = baselineSeconds > 0 ? pathSeconds / baselineSeconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// A baseline of MeasureAgainstEach: the counter it reports and what it runs.
struct NamedBaseline {
    const char* counter;
    std::function<void()> run;
};

// The same against several baselines at once, each timed in its own batch after the path's, each
// giving its own counter (path time over that baseline's time).
template <typename Path>
void MeasureAgainstEach(benchmark::State& state, int64_t bytes, int batch, Path path,
                        const std::vector<NamedBaseline>& baselines) {
    using Clock = std::chrono::steady_clock;
    double pathSeconds = 0;
    std::vector<double> baselineSeconds(baselines.size(), 0.0);
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            path();
            benchmark::ClobberMemory();
        }
        const double pathTime = std::chrono::duration<double>(Clock::now() - start).count();
        pathSeconds += pathTime;
        for (size_t b = 0; b < baselines.size(); ++b) {
            const auto from = Clock::now();
            for (int i = 0; i < batch; ++i) {
                baselines[b].run();
                benchmark::ClobberMemory();
            }
            baselineSeconds[b] += std::chrono::duration<double>(Clock::now() - from).count();
        }
        state.SetIterationTime(pathTime / batch);
    }
    for (size_t b = 0; b < baselines.size(); ++b) {
        state.counters[baselines[b].counter] = baselineSeconds[b] > 0 ? pathSeconds / baselineSeconds[b] : 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
