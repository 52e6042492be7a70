#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "objects/infantry.h"
#include "tests/world/scenario_fixture.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/save_game.h"
#include "world/scenario_start.h"
#include "world/world_state.h"

// A running battle saved mid-fight and loaded again goes on exactly as the uninterrupted one.

namespace {

// Two lines of infantry on Hunt with towers behind them, close enough to meet within a few hundred
// frames.
std::string BattleDescription() {
    std::string text =
        "[Basic]\nPlayer=GoodGuy\nBuildLevel=7\n\n"
        "[MAP]\nX=8\nY=8\nWidth=40\nHeight=30\nTheater=TEMPERATE\n\n"
        "[Waypoints]\n26=@8:8\n\n"
        "[GoodGuy]\nCredits=50\nAllies=GoodGuy\n\n"
        "[BadGuy]\nCredits=50\nAllies=BadGuy\n\n"
        "[Legend]\nt=terrain T01\n\n"
        "[Grid]\nat=8,8\n..t.......t.....\n\n"
        "[INFANTRY]\n";
    const char* types[] = {"E1", "E2", "E3"};
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 3; ++column) {
            const char* type = types[(row + column) % 3];
            text += "GoodGuy," + std::string(type) + ",256,@" + std::to_string(14 + column) + ":" +
                    std::to_string(12 + row) + "," + std::to_string(row % 5) + ",Hunt,0,None\n";
            text += "BadGuy," + std::string(type) + ",256,@" + std::to_string(24 + column) + ":" +
                    std::to_string(12 + row) + "," + std::to_string(column % 5) + ",Hunt,0,None\n";
        }
    }
    text +=
        "\n[STRUCTURES]\nGoodGuy,GTWR,256,@11:13,0,None\nGoodGuy,PYLE,256,@10:16,0,None\n"
        "BadGuy,GTWR,256,@29:13,0,None\nBadGuy,PYLE,256,@30:16,0,None\n";
    return text;
}

class SaveBattleTest : public ScenarioFolder {
  protected:
    void TearDown() override {
        GameRunning = false;
        ResetGameState();
        ScenarioFolder::TearDown();
    }
    // One frame of the main loop without input or drawing.
    static void StepFrame() {
        SortLayerPass(DisplayLayers[0]);
        RunLogicPass(ObjectLogicList);
        ProcessEventQueue();
        if (StartGraceFrames > 0) --StartGraceFrames;
        ++GameFrame;
    }
    // The game check of each of the next `frames` frames; the generator is put back after each check
    // so that looking changes nothing.
    static std::vector<uint32_t> Run(int32_t frames) {
        std::vector<uint32_t> checks;
        for (int32_t i = 0; i < frames; ++i) {
            StepFrame();
            const uint32_t state = RandomLibraryState;
            ChecksumGameState();
            RandomLibraryState = state;
            checks.push_back(GameCheck);
        }
        return checks;
    }
};

TEST_F(SaveBattleTest, LoadedBattleGoesOnWithTheSameChecks) {
    WriteScenario("SCG01EA", BattleDescription());
    ASSERT_TRUE(BeginScenario("SCG01EA", false));
    ScenarioSetupDepth = 0;
    const int32_t start = InfantryPool.LiveCount();
    ASSERT_EQ(start, 36);
    Run(300);  // into the fight

    MemoryRecordStream saved;
    ASSERT_TRUE(WriteGameTo(saved, "Mid-battle"));
    const uint32_t frame = GameFrame;
    const std::vector<uint32_t> uninterrupted = Run(1000);
    EXPECT_LT(InfantryPool.LiveCount(), start);  // the sides fought

    MemoryRecordStream in(saved.Bytes());
    ASSERT_EQ(ReadGameFrom(in, static_cast<uint32_t>(saved.Bytes().size())), LoadOutcome::Loaded);
    EXPECT_EQ(GameFrame, frame);
    const std::vector<uint32_t> loaded = Run(1000);
    ASSERT_EQ(loaded.size(), uninterrupted.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        ASSERT_EQ(loaded[i], uninterrupted[i]) << "frame " << frame + i;
}

}  // namespace
