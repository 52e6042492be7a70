// The game flow's hot paths. BM_MainLoopFirstMission runs the main loop's frame without its wait on
// the first mission of the demo set, headless, input and drawing included; its time per frame gives
// "goal_ratio", how many times the game's 15 frames a second it allows (the goal is 1,000: a
// ten-minute recording then replays in under ten seconds), and "ratio" against the world's own frame
// step on the same world (BM_MainLoopFirstMission's baseline). BM_BackgroundCallbackIdle is the
// keep-alive call with nothing to do (the goal is under 1 µs), against an empty call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/core/ratio.h"
#include "flow/main_loop.h"
#include "interface/background_work.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tools/lib/scenario_runner.h"
#include "world/game_session.h"
#include "world/game_world.h"

namespace {

constexpr int kFramesPerBatch = 20;

bool FirstMissionReady() {
    static ScenarioDataFolder data;
    static bool ready = [] {
        if (!data.Open(ProgramFolder())) return false;
        StartHeadlessWorld(nullptr);
        std::string fault;
        if (!ReadScenarioByName("SCG01EA", fault)) return false;
        ClearScenarioSetupState();
        // Nobody plays: the mission settles and is neither won nor lost (the scenario runner plays two
        // million frames of it to no result), so the frames measured are all of this mission.
        GameSpeed = 0;
        return true;
    }();
    return ready;
}

void BM_MainLoopFirstMission(benchmark::State& state) {
    if (!FirstMissionReady()) {
        state.SkipWithError("the demo data set is not beside the benchmark program");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double loop_seconds = 0;
    double step_seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kFramesPerBatch; ++i) MainLoop();
        const auto middle = Clock::now();
        for (int i = 0; i < kFramesPerBatch; ++i) RunGameFrame();
        const auto end = Clock::now();
        const double round = std::chrono::duration<double>(middle - start).count();
        loop_seconds += round;
        step_seconds += std::chrono::duration<double>(end - middle).count();
        frames += kFramesPerBatch;
        state.SetIterationTime(round / kFramesPerBatch);
    }
    const double per_frame = frames > 0 ? loop_seconds / static_cast<double>(frames) : 0;
    state.counters["objects"] = InfantryPool.LiveCount() + UnitPool.LiveCount() + BuildingPool.LiveCount();
    state.counters["frame_us"] = per_frame * 1e6;
    state.counters["goal_ratio"] = per_frame > 0 ? (1.0 / 15.0) / per_frame : 0;
    state.counters["ratio"] = step_seconds > 0 ? loop_seconds / step_seconds : 0;
}
BENCHMARK(BM_MainLoopFirstMission)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EmptyCall() { benchmark::ClobberMemory(); }
void (*volatile Baseline)() = EmptyCall;

void BM_BackgroundCallbackIdle(benchmark::State& state) {
    MeasureAgainst(
        state, 0, 1000, [] { BackgroundCallback(); }, [] { Baseline(); });
}
BENCHMARK(BM_BackgroundCallbackIdle)->UseManualTime()->Iterations(20000)->Unit(benchmark::kNanosecond);

}  // namespace
