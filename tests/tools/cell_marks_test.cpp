#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/scenario_runner.h"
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

// The large battle checked every frame and saved every 50: a save never meets a cell naming a freed
// slot. Under the sanitizers it still passes the frames where a crushed soldier (619) and an aircraft
// (831) used to leave a mark behind.
TEST_F(CellMarks, TheLargeBattleSavesEveryFiftyFrames) {
    SaveEvery = 50;
    Run("SCG20EA", kSanitizedBuild ? 860 : 10000, SaveAndCheck);
}

}  // namespace
