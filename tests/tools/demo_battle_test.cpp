#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/run_kvtool.h"
#include "tools/lib/scenario_runner.h"
#include "world/house.h"

// The demo missions played headless with every side run by the computer: over a long run each side
// spends and earns, its factories make buildings, vehicles or infantry, and both sides lose objects
// to the other.

namespace {

// What one side holds and has done, read from the world the runner leaves behind.
struct SideTally {
    int32_t money = 0;         // credits and stored harvest
    int32_t objects = 0;       // live objects of the side
    int32_t factory_made = 0;  // of those, the ones a factory made (they carry the price paid)
    int32_t lost = 0;          // own vehicles, infantry, aircraft and buildings destroyed by an enemy
    int32_t destroyed = 0;     // the other sides' objects this side destroyed
    int32_t spent = 0;
    int32_t harvested = 0;
};

template <typename Pool>
void CountObjects(const Pool& pool, int32_t side, SideTally& tally) {
    for (int32_t i = 0; i < pool.LiveCount(); ++i) {
        const auto* object = pool.LiveObjectAt(i);
        if (object == nullptr || IndexOf(object->Owner()) != side) continue;
        ++tally.objects;
        if (object->purchase_price > 0) ++tally.factory_made;
    }
}

SideTally TallyOf(int32_t side) {
    SideTally tally;
    const House* house = HouseAt(HouseIdOf(side));
    if (house == nullptr) return tally;
    tally.money = MoneyOnHand(*house);
    CountObjects(InfantryPool, side, tally);
    CountObjects(UnitPool, side, tally);
    CountObjects(AircraftPool, side, tally);
    CountObjects(BuildingPool, side, tally);
    tally.lost = house->UnitsLost() + house->BuildingsLost();
    for (int32_t victim = 0; victim < kHouseTypeCount; ++victim) {
        if (victim != side)
            tally.destroyed +=
                house->UnitsKilled(HouseIdOf(victim)) + house->BuildingsKilled(HouseIdOf(victim));
    }
    tally.spent = house->TotalSpent();
    tally.harvested = house->TotalHarvested();
    return tally;
}

std::string Describe(const SideTally& t) {
    return "money " + std::to_string(t.money) + " objects " + std::to_string(t.objects) + " factory-made " +
           std::to_string(t.factory_made) + " lost " + std::to_string(t.lost) + " destroyed " +
           std::to_string(t.destroyed) + " spent " + std::to_string(t.spent) + " harvested " +
           std::to_string(t.harvested);
}

class DemoBattle : public DemoArchivesOnDisc {
  protected:
    // `kvtool scenario run NAME --frames N --all-computer` in this process; its printed lines.
    static std::string Run(const char* name, int32_t frames, int32_t every) {
        return RunScenarioInProcess(
            name, root_,
            "--frames " + std::to_string(frames) + " --every " + std::to_string(every) + " --all-computer");
    }
};

// Both sides of every mission build, harvest and fight: the money each side sees changes, objects its
// factories made stand on the map, its harvester brings mineral home (the large battle has no
// refinery), and each side loses objects to the other and destroys some of theirs. Each mission plays
// until both sides have had their first kills, with room to spare: in the first mission the defenders
// hold a guarded line on which the attackers' small waves die, and the attackers take their first
// defender only after about 13,500 frames, so it plays 20,000; in the other two both sides kill within
// 4,000. Under the sanitizers the large battle, slow there, is left to the other builds.
TEST_F(DemoBattle, BothSidesBuildHarvestAndFight) {
    struct Case {
        const char* name;
        bool harvests;
        int32_t frames;
    };
    std::vector<Case> cases = {{"SCG01EA", true, 20000}, {"SCB01EA", true, 5000}};
    if (!kSanitizedBuild) cases.push_back({"SCG20EA", false, 5000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.name, 0, 1);
        const SideTally start[2] = {TallyOf(0), TallyOf(1)};
        Run(c.name, c.frames, c.frames);
        for (int32_t side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "GoodGuy" : "BadGuy");
            const SideTally end = TallyOf(side);
            const std::string state = "start " + Describe(start[side]) + "\nend   " + Describe(end);
            EXPECT_NE(end.money, start[side].money) << state;
            EXPECT_GT(end.spent, 0) << state;
            EXPECT_GT(end.factory_made, 0) << state;
            if (c.harvests) {
                EXPECT_GT(end.harvested, 0) << state;
            }
            EXPECT_GT(end.lost, 0) << state;
            EXPECT_GT(end.destroyed, 0) << state;
        }
    }
}

// What the computer decides is the same in every run: two runs of a mission print the same lines
// (under the sanitizers one mission, for its first 1,000 frames).
TEST_F(DemoBattle, TwoRunsOfAMissionPrintTheSameLines) {
    std::vector<const char*> names = {"SCG01EA"};
    if (!kSanitizedBuild) names.push_back("SCB01EA");
    const int32_t frames = kSanitizedBuild ? 1000 : 5000;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string first = Run(name, frames, 250);
        const std::string second = Run(name, frames, 250);
        EXPECT_EQ(first, second);
        EXPECT_NE(first.find("SUMMARY "), std::string::npos);
    }
}

}  // namespace
