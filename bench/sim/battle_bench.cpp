// The whole battle: the logic pass of a generated scenario of two sides on Hunt (infantry, vehicles,
// aircraft and buildings, with the projectiles and animations their fighting makes), read by the
// scenario reader and played by the same frame step as the headless runner; and the saved game of that
// world, written and read back in memory.
//
// BM_BattleFrame reports the mean time of a frame and "goal_ratio": how many times the game's 15
// frames a second that time allows (the goal is 2000). BM_BattleObjectWalk is its baseline of the same
// run: one read and write of every live object's coordinate a frame ("ratio" on BM_BattleFrame).
// BM_BattleSave and BM_BattleLoad report "ratio" against a copy of the saved bytes.
//
// BM_BattleOutcome is no measure: it plays the saved battle on for kOutcomeFrames frames and, with
// KORVALD_BATTLE_HASHES set, prints a hash of the whole saved game every 10 frames, so that
// scripts/battle_outcome.sh can show that a change meant only for speed leaves the battle the same.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/core/ratio.h"
#include "core/game_file.h"
#include "core/random.h"
#include "core/search_path.h"
#include "interface/run_files.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/record_stream.h"
#include "objects/unit.h"
#include "platform/disc.h"
#include "tools/lib/map_capture.h"
#include "tools/lib/scenario_runner.h"
#include "tools/lib/scenario_writer.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr int kFramesPerRound = 50;
constexpr int kWarmUpFrames = 120;
constexpr int kOutcomeFrames = 3000;

// Two armies facing each other across open ground, every one of them on Hunt.
std::string BattleDescription() {
    std::string text =
        "[Basic]\nPlayer=GoodGuy\nBuildLevel=7\n[MAP]\nX=2\nY=2\nWidth=60\nHeight=60\nTheater=TEMPERATE\n"
        "[GoodGuy]\nCredits=100\nAllies=GoodGuy\n[BadGuy]\nCredits=100\nAllies=BadGuy\n";
    const char* infantry[] = {"E1", "E1", "E2", "E3", "E4"};
    const char* tanks[2][3] = {{"MTNK", "JEEP", "HTNK"}, {"LTNK", "BGGY", "FTNK"}};
    const char* sides[2] = {"GoodGuy", "BadGuy"};
    std::string infantry_lines = "[INFANTRY]\n";
    std::string unit_lines = "[UNITS]\n";
    std::string building_lines = "[STRUCTURES]\n";
    for (int side = 0; side < 2; ++side) {
        const int front = side == 0 ? 20 : 40;
        const int back = side == 0 ? 6 : 54;
        for (int i = 0; i < 100; ++i) {
            const int column = front + (side == 0 ? -(i % 5) : i % 5);
            const int row = 5 + i / 5 * 2;
            infantry_lines += std::string(sides[side]) + "," + infantry[i % 5] + ",256,@" +
                              std::to_string(column) + ":" + std::to_string(row) + "," +
                              std::to_string(i % 5) + ",Hunt,0,None\n";
        }
        for (int i = 0; i < 40; ++i) {
            const int column = front + (side == 0 ? -7 - i % 4 : 7 + i % 4);
            const int row = 5 + i / 4 * 5;
            unit_lines += std::string(sides[side]) + "," + tanks[side][i % 3] + ",256,@" +
                          std::to_string(column) + ":" + std::to_string(row) + "," +
                          (side == 0 ? "64" : "192") + ",Hunt,None\n";
        }
        for (int i = 0; i < 16; ++i) {
            building_lines += std::string(sides[side]) + "," + (i % 4 == 3 ? "PYLE" : "GTWR") + ",256,@" +
                              std::to_string(back) + ":" + std::to_string(5 + i * 3) + ",0,None\n";
        }
    }
    return text + infantry_lines + unit_lines + building_lines;
}

int32_t LiveObjects() {
    return InfantryPool.LiveCount() + UnitPool.LiveCount() + AircraftPool.LiveCount() +
           BuildingPool.LiveCount() + BulletPool.LiveCount() + AnimPool.LiveCount();
}

// The battle read once, warmed up until projectiles and animations are in flight, and kept as a
// saved game in memory.
struct Battle {
    std::vector<uint8_t> saved;
    int32_t objects = 0;
    bool ready = false;

    Battle() {
        char pattern[] = "/tmp/korvald_battle_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        const std::string root = pattern;
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr || chdir(root.c_str()) != 0) return;
        ScenarioFiles files;
        std::string error;
        if (!EncodeScenario(BattleDescription(), files, error) ||
            !WriteScenarioFiles(files, "SCG09EA", error)) {
            std::fprintf(stderr, "battle: %s\n", error.c_str());
            return;
        }
        ClearSearchPath();
        platform::SetDiscDirectory("", "");
        RequiredDisc = -2;
        GameType = GameMode::Single;
        GameFrame = 0;
        ResetEventQueues();
        SeedRandomNumbers(7);
        InstallGameWorld();
        // The object types as the game loads them before its first scenario (no archive is held here,
        // so no pictures): the buildings animate as they do in the game.
        LoadTypeShapes();
        GameRunning = true;
        ScenarioNumber = 9;
        std::snprintf(ScenarioName, sizeof ScenarioName, "SCG09EA");
        const bool read = BeginScenario(ScenarioName, false);
        std::filesystem::remove_all(root);
        if (chdir(cwd) != 0 || !read) return;
        ScenarioSetupDepth = 0;
        if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kHuman, false);
        // Helicopters of both sides over their armies.
        for (int i = 0; i < 6; ++i) {
            for (int side = 0; side < 2; ++side) {
                Aircraft* aircraft =
                    CreateAircraft(4 - 2 * (i % 2), side == 0 ? HouseId::kGoodGuy : HouseId::kBadGuy);
                if (aircraft == nullptr) continue;
                const CellNumber cell = static_cast<CellNumber>((10 + i * 6) * 64 + (side == 0 ? 8 : 52));
                if (!aircraft->PlaceOnMap(CellToCoord(cell), side == 0 ? 64 : 192)) {
                    aircraft->Delete();
                    continue;
                }
                aircraft->AssignMission(Mission::Hunt);
            }
        }
        for (int i = 0; i < kWarmUpFrames; ++i) RunGameFrame();
        objects = LiveObjects();
        MemoryRecordStream stream;
        if (!WriteGameTo(stream, "battle")) return;
        saved = stream.Bytes();
        ready = true;
    }

    bool Restore() const {
        MemoryRecordStream stream(saved);
        return ReadGameFrom(stream, static_cast<uint32_t>(saved.size())) == LoadOutcome::Loaded;
    }

    // The saved battle read back and running, as at the top of a round; false (the benchmark told) when
    // it cannot be read.
    bool RestoreToPlay(benchmark::State& state) const {
        if (!Restore()) {
            state.SkipWithError("the saved battle did not load");
            return false;
        }
        GameRunning = true;
        ScenarioSetupDepth = 0;
        return true;
    }
};

Battle& TheBattle() {
    static Battle battle;
    return battle;
}

void WalkObjects() {
    auto walk = [](auto& pool) {
        for (int32_t i = 0; i < pool.LiveCount(); ++i) {
            auto* object = pool.LiveObjectAt(i);
            benchmark::DoNotOptimize(object->coord += 1);
            object->coord -= 1;
        }
    };
    walk(InfantryPool);
    walk(UnitPool);
    walk(AircraftPool);
    walk(BuildingPool);
    walk(BulletPool);
    walk(AnimPool);
}

void BM_BattleFrame(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready) {
        state.SkipWithError("the battle could not be set up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double frame_seconds = 0;
    double walk_seconds = 0;
    int64_t frames = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        if (!battle.RestoreToPlay(state)) return;
        objects += LiveObjects();
        const auto start = Clock::now();
        for (int i = 0; i < kFramesPerRound; ++i) RunGameFrame();
        const double round = std::chrono::duration<double>(Clock::now() - start).count();
        const auto walk_start = Clock::now();
        for (int i = 0; i < kFramesPerRound; ++i) WalkObjects();
        walk_seconds += std::chrono::duration<double>(Clock::now() - walk_start).count();
        frame_seconds += round;
        frames += kFramesPerRound;
        state.SetIterationTime(round / kFramesPerRound);
    }
    const double per_frame = frames > 0 ? frame_seconds / static_cast<double>(frames) : 0;
    state.counters["objects"] = static_cast<double>(objects) / static_cast<double>(state.iterations());
    state.counters["frame_us"] = per_frame * 1e6;
    state.counters["goal_ratio"] = per_frame > 0 ? (1.0 / 15.0) / per_frame : 0;
    state.counters["ratio"] = walk_seconds > 0 ? frame_seconds / walk_seconds : 0;
}
BENCHMARK(BM_BattleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BattleSave(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready || !battle.Restore()) {
        state.SkipWithError("the battle could not be set up");
        return;
    }
    std::vector<uint8_t> copy(battle.saved.size());
    MeasureAgainst(
        state, static_cast<int64_t>(battle.saved.size()), 4,
        [] {
            MemoryRecordStream stream;
            benchmark::DoNotOptimize(WriteGameTo(stream, "battle"));
        },
        [&] { std::memcpy(copy.data(), battle.saved.data(), battle.saved.size()); }, [] {});
}
BENCHMARK(BM_BattleSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BattleLoad(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready) {
        state.SkipWithError("the battle could not be set up");
        return;
    }
    std::vector<uint8_t> copy(battle.saved.size());
    MeasureAgainst(
        state, static_cast<int64_t>(battle.saved.size()), 4,
        [&] { benchmark::DoNotOptimize(battle.Restore()); },
        [&] { std::memcpy(copy.data(), battle.saved.data(), battle.saved.size()); }, [] {});
}
BENCHMARK(BM_BattleLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BattleOutcome(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready) {
        state.SkipWithError("the battle could not be set up");
        return;
    }
    const bool print = std::getenv("KORVALD_BATTLE_HASHES") != nullptr;
    uint64_t last = 0;
    for (auto _ : state) {
        if (!battle.RestoreToPlay(state)) return;
        for (int frame = 1; frame <= kOutcomeFrames; ++frame) {
            RunGameFrame();
            if (frame % 10 != 0) continue;
            last = SavedGameHash();
            if (print)
                std::fprintf(stderr, "battle frame %d: %016" PRIX64 " %d objects\n", frame, last,
                             LiveObjects());
        }
    }
    state.counters["objects"] = LiveObjects();
    state.counters["hash_low16"] = static_cast<double>(last & 0xFFFF);
}
BENCHMARK(BM_BattleOutcome)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
