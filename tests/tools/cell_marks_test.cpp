#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/run_kvtool.h"
#include "tools/lib/demo_campaign_maps.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/scenario_runner.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/save_game.h"
#include "world/terrain.h"

// Over long battles of every demo mission the cells of the map name live objects only: an object
// that leaves the map, or dies on it, takes every mark it put down with it, whatever changed about it
// while it stood there. A mark left behind names a freed pool slot, and a save would then write that
// slot's Target into the cell.

namespace {

// The first fault seen, with its frame; empty while every cell is sound.
std::string Fault;

// Every map object in a slot in use, by address in ascending order; a cell must name one of these or
// nothing.
std::vector<const GameObject*> LiveMapObjects() {
    std::vector<const GameObject*> live;
    const ObjectPool* pools[] = {&InfantryPool, &UnitPool, &AircraftPool, &BuildingPool,
                                 &TerrainPool,  &AnimPool, &BulletPool};
    for (const ObjectPool* pool : pools) {
        for (int32_t i = 0; i < pool->Capacity(); ++i) {
            if (pool->SlotInUse(static_cast<uint32_t>(i)))
                live.push_back(pool->MapObjectAt(static_cast<uint32_t>(i)));
        }
    }
    std::sort(live.begin(), live.end());
    return live;
}

// Records the first cell that names a slot not in use (its occupier chain is followed only through
// live objects, so nothing freed is read).
void CheckCells() {
    if (!Fault.empty()) return;
    const std::vector<const GameObject*> live = LiveMapObjects();
    auto freed = [&](const GameObject* object) {
        return !std::binary_search(live.begin(), live.end(), object);
    };
    for (uint32_t i = 0; i < GameMap->Size() && Fault.empty(); ++i) {
        const Cell& cell = (*GameMap)[i];
        const auto where = [&] {
            return "frame " + std::to_string(GameFrame) + " cell " + std::to_string(i);
        };
        int32_t chain = 0;
        for (const GameObject* object = cell.occupiers; object != nullptr && Fault.empty();
             object = object->next) {
            if (freed(object)) Fault = where() + ": occupier " + std::to_string(chain) + " is freed";
            if (++chain > 64) Fault = where() + ": the occupier chain does not end";
        }
        for (int32_t slot = 0; slot < 3 && Fault.empty(); ++slot) {
            const GameObject* object = cell.overlappers[slot];
            if (object != nullptr && freed(object))
                Fault = where() + ": overlap mark " + std::to_string(slot) + " names a freed slot";
        }
    }
}

// A whole save of the world in memory; under the sanitizers a cell naming a freed slot is reported
// where the save reads it.
int32_t SaveEvery = 0;
void SaveAndCheck() {
    CheckCells();
    if (GameFrame % static_cast<uint64_t>(SaveEvery) != 0) return;
    MemoryRecordStream stream;
    if (!WriteGameTo(stream, "marks") && Fault.empty())
        Fault = "frame " + std::to_string(GameFrame) + ": no save";
}

// The vehicles as the scenario's read placed them stand only where they could enter: no two in one
// cell, none in a tree's or a building's cell, none on land their locomotion cannot cross (a boat on
// its way in is on the water it sails).
void CheckStartingPlaces() {
    for (int32_t i = 0; i < UnitPool.LiveCount() && Fault.empty(); ++i) {
        const Unit* unit = UnitPool.LiveObjectAt(i);
        if (unit->IsOffMap()) continue;
        const CellNumber number = CoordToCell(unit->coord);
        const Cell& cell = (*GameMap)[number];
        const std::string where = "cell " + std::to_string(number) + ": unit " + std::to_string(i);
        int32_t vehicles = 0;
        for (const GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
            vehicles += object->Kind() == ObjectKind::Unit ? 1 : 0;
            if (object->Kind() == ObjectKind::Building || object->Kind() == ObjectKind::Terrain)
                Fault = where + " stands on a building or a tree";
        }
        if (vehicles > 1) Fault = where + " shares its cell with another vehicle";
        const int32_t column = unit->Locomotion();
        if (column >= 0 && column <= 6 && LandRowOf(cell.land).speed[column] == 0)
            Fault = where + " stands on land it cannot cross";
    }
}

// After every frame the cells; after the first the places the read gave; every `ReloadEvery` frames
// the game saved and loaded again in place of itself.
int32_t ReloadEvery = 0;
void CheckCellsAndReload() {
    CheckCells();
    if (GameFrame == 1) CheckStartingPlaces();
    if (ReloadEvery == 0 || GameFrame % static_cast<uint64_t>(ReloadEvery) != 0 || !Fault.empty()) return;
    MemoryRecordStream saved;
    if (!WriteGameTo(saved, "reload")) {
        Fault = "frame " + std::to_string(GameFrame) + ": no save";
        return;
    }
    MemoryRecordStream loaded(saved.Bytes());
    if (ReadGameFrom(loaded, static_cast<uint32_t>(saved.Bytes().size())) != LoadOutcome::Loaded)
        Fault = "frame " + std::to_string(GameFrame) + ": the save does not load";
}

class CellMarks : public DemoArchivesOnDisc {
  protected:
    void Run(const char* name, int32_t frames, ScenarioFrameObserver observer) {
        Fault.clear();
        const std::string frame_text = std::to_string(frames);
        const std::vector<const char*> args = {name,       "--data",           root_.c_str(),
                                               "--frames", frame_text.c_str(), "--every",
                                               "100000",   "--all-computer"};
        testing::internal::CaptureStdout();
        const int status = RunScenarioCommand(args, observer);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(Fault, "") << name;
    }
};

// Every demo mission, every frame of a long battle. Under the sanitizers the battles are shorter, and
// the large one is left to the test below, which checks every frame of it as well.
TEST_F(CellMarks, NoCellNamesAFreedSlotInLongBattles) {
    struct Case {
        const char* name;
        int32_t frames;
        int32_t slow_frames;
    };
    const Case cases[] = {
        {"SCG01EA", 6000, 800}, {"SCB01EA", 6000, 800}, {"SCG20EA", 6000, 0}, {"SCM01EA", 4000, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (kSanitizedBuild && c.slow_frames == 0) continue;
        Run(c.name, kSanitizedBuild ? c.slow_frames : c.frames, CheckCells);
    }
}

// This test program, to run a test of it in a process of its own.
std::string ProgramPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Every scenario of the demo set, the multiplayer maps among them, with every side played by the
// computer: after every frame of 3,000 no cell names a freed slot and the read's vehicles stood where
// they could enter; and a single-player game saved every 100 frames and loaded again in place of
// itself goes on exactly as the run that never was (the game check of every frame and the hash of a
// save every 100 frames; a multiplayer game is not saved). Four scenarios at once, each share in a
// process of its own; under the sanitizers 300 frames of every tenth scenario.
TEST_F(CellMarks, EveryScenarioKeepsItsCellsAndGoesOnAfterASaveIsLoaded) {
    std::vector<std::string> names(std::begin(kDemoScenarios), std::end(kDemoScenarios));
    for (const std::string& name : GeneratedScenarioNames()) names.push_back(name);
    const int32_t frames = kSanitizedBuild ? 300 : 3000;
    const size_t step = kSanitizedBuild ? 10 : 1;
    constexpr size_t kAtOnce = 4;
    // One scenario's faults, or empty: the run that never loads is kvtool's own process, the checked
    // one this process.
    const auto check = [&](const std::string& name) -> std::string {
        const bool multiplayer = name.size() > 2 && name[2] == 'M';
        std::string options = " --frames " + std::to_string(frames) + " --every 1 --all-computer";
        if (!multiplayer) options += " --hash-saves 100";
        const KvtoolRun plain = RunKvtool("scenario run " + name + " --data " + root_ + options);
        if (plain.status != 0) return name + ": exit " + std::to_string(plain.status);
        std::vector<std::string> words = {name, "--data", root_};
        std::istringstream split(options);
        for (std::string word; split >> word;) words.push_back(word);
        std::vector<const char*> args;
        for (const std::string& word : words) args.push_back(word.c_str());
        Fault.clear();
        ReloadEvery = multiplayer ? 0 : 100;
        testing::internal::CaptureStdout();
        const int status = RunScenarioCommand(args, CheckCellsAndReload);
        const std::string lines = testing::internal::GetCapturedStdout();
        if (status != 0) return name + ": exit " + std::to_string(status) + " with reloads";
        if (!Fault.empty()) return name + ": " + Fault;
        if (lines != plain.output) {
            size_t at = 0;
            while (at < lines.size() && at < plain.output.size() && lines[at] == plain.output[at]) ++at;
            const size_t line = at == 0 ? 0 : plain.output.rfind('\n', at - 1);
            return name + ": the loaded game goes on otherwise from " +
                   plain.output.substr(line == std::string::npos ? 0 : line + 1, 30);
        }
        return "";
    };
    // Each scenario in a fresh process of this program (a world played before in the same process
    // would leave its traces), four at once: the helper test below, which prints its report.
    if (const char* only = std::getenv("KORVALD_CHECKED_SCENARIO")) {
        std::printf("REPORT %s\nran %s\n", check(only).c_str(), only);
        return;
    }
    std::vector<std::string> picked;
    for (size_t i = 0; i < names.size(); i += step) picked.push_back(names[i]);
    std::vector<std::string> outputs(picked.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min(kAtOnce, picked.size()); ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < picked.size();) {
                // A child runs its scenario's test itself, not a shard of it, and writes no report over this
                // run's.
                const std::string command =
                    "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT "
                    "KORVALD_CHECKED_SCENARIO=" +
                    picked[i] + " " + ProgramPath() + " --gtest_filter=CellMarks.EveryScenario* 2>&1";
                FILE* pipe = popen(command.c_str(), "r");
                if (pipe == nullptr) continue;
                char chunk[4096];
                for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
                    outputs[i].append(chunk, got);
                pclose(pipe);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::string report;
    for (const std::string& output : outputs) {
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("REPORT ", 0) == 0 && line.size() > 7) report += line.substr(7) + "\n";
            if (line.rfind("ran ", 0) == 0) report += line + "\n";
        }
    }
    size_t ran = 0;
    std::string faults;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("ran ", 0) == 0) {
            ++ran;
        } else {
            faults += line + "\n";
        }
    }
    EXPECT_EQ(ran, picked.size());
    EXPECT_EQ(faults, "");
}

// The large battle checked every frame and saved every 50: a save never meets a cell naming a freed
// slot. Under the sanitizers it still passes the frames where a crushed soldier (619) and an aircraft
// (831) used to leave a mark behind.
TEST_F(CellMarks, TheLargeBattleSavesEveryFiftyFrames) {
    SaveEvery = 50;
    Run("SCG20EA", kSanitizedBuild ? 860 : 10000, SaveAndCheck);
}

}  // namespace
