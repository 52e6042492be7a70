#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/random.h"
#include "core/timer.h"
#include "flow/game_flow_install.h"
#include "flow/game_init.h"
#include "flow/main_loop.h"
#include "interface/check_log.h"
#include "interface/confirm_dialog.h"
#include "interface/cursor_layer.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "platform/vga.h"
#include "tests/support/front_end_entry.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"
#include "world/world_state.h"

namespace {

// The map display object of these tests: it counts its input and render steps.
class CountingMap : public TacticalMapBase {
  public:
    void GetInput(int32_t& key, int32_t& x, int32_t& y) override {
        ++inputs;
        key = x = y = 0;
    }
    void Render() override { ++renders; }
    int inputs = 0;
    int renders = 0;
};

CountingMap Map;

// What the end sequences showed through the front end, in order: the result screen's second text
// (22 won, 23 lost) and the message boxes' texts (656 the lost mission's question, 706 the restart's,
// 243 a scenario that cannot be read: this folder has none).
std::vector<std::string> Shown;
// Ticks the result screen takes.
int ResultTicks = 0;

void RecordEndScreens() {
    Shown.clear();
    ResultTicks = 0;
    SetFrontEndEntry(&FrontEndServices::show_result, [](int32_t, int32_t text, int32_t) {
        Shown.push_back("result " + std::to_string(text));
        for (int i = 0; i < ResultTicks; ++i) platform::IdleWait();
    });
    SetFrontEndEntry(&FrontEndServices::message_box, [](int32_t text, int32_t, int32_t) {
        Shown.push_back("box " + std::to_string(text));
        return int32_t{0};
    });
}

// Each idle wait of the virtual clock is one tick of the 60 Hz timer: the frame's wait takes exactly
// as many passes as the frame has ticks left.
class MainLoopTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetClockMode(platform::ClockMode::Virtual);
        TimerSystemStart(60, 1);
        tick_ = platform::RegisterTimerRoutine(TimerTick, 60);
        TickClock.Start();
        InstallGameWorld(&Map);
        // The dialogs' passes run the program loop's frames, as in the game.
        InstallProgramLoopServices(GameProgramLoopServices());
        // An empty world: the objects and sides a scenario of an earlier test left would play too.
        ResetGameState();
        GameType = GameMode::Single;
        GameRunning = true;
        GameFrame = 0;
        GameSpeed = 4;
        DialogRequest = 0;
        Map.inputs = Map.renders = 0;
        saved_scenario_ = ScenarioNumber;
        saved_disc_ = RequiredDisc;
        ScenarioNumber = 3;
        RecordEndScreens();
        // A palette of the test's own where no start-up left one; it goes with the test.
        own_palette_ = CurrentPalette == nullptr;
        if (own_palette_) CurrentPalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        ResetPaletteCycle();
    }
    void TearDown() override {
        platform::UnregisterTimerRoutine(tick_);
        TimerSystemStop();
        QuitRequested = false;
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        ScenarioNumber = saved_scenario_;
        RequiredDisc = saved_disc_;
        if (own_palette_) {
            MemRelease(CurrentPalette);
            CurrentPalette = nullptr;
        }
    }
    bool own_palette_ = false;
    int tick_ = 0;
    uint32_t saved_scenario_ = 0;
    int32_t saved_disc_ = 0;
};

TEST_F(MainLoopTest, OneLogicFramePerGameSpeedTicksWithInputAndDrawingAtFullRate) {
    for (const int32_t speed : {4, 1, 7}) {
        GameSpeed = speed;
        const uint32_t start = SystemClockTicks();
        const uint32_t frame = GameFrame;
        Map.renders = 0;
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(MainLoop());
        EXPECT_EQ(SystemClockTicks() - start, static_cast<uint32_t>(10 * speed)) << speed;
        EXPECT_EQ(GameFrame - frame, 10u);
        // Once at the frame's start and on every pass of the wait.
        EXPECT_EQ(Map.renders, 10 * (1 + speed)) << speed;
    }
}

TEST_F(MainLoopTest, SlowFrameRunsOnceWithoutWaiting) {
    // A win whose result screen takes five ticks stands for a frame slower than the game speed.
    ResultTicks = 5;
    GameWinFlag = true;
    const uint32_t start = SystemClockTicks();
    MainLoop();
    EXPECT_EQ(SystemClockTicks() - start, 5u);
    EXPECT_EQ(Map.renders, 1);
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.front(), "result 22");
}

// The world's own sequences run: a win goes on to the next mission, a loss asks whether to play it
// again (the first button does), a restart says so and reads the mission again. No mission here can be
// read: the box says so each time, and after a win, with no next mission to play, the game ends.
TEST_F(MainLoopTest, OnlyTheFirstOfWinLoseAndRestartRuns) {
    const struct {
        bool win, lose, restart;
        std::vector<std::string> shown;
        uint32_t scenario;
    } cases[] = {
        {true, true, true, {"result 22", "box 243"}, 4},
        {false, true, true, {"result 23", "box 656", "box 243"}, 3},
        {false, false, true, {"box 706", "box 243"}, 3},
        {true, false, true, {"result 22", "box 243"}, 4},
        {false, false, false, {}, 3},
    };
    for (const auto& c : cases) {
        Shown.clear();
        GameRunning = true;
        ScenarioNumber = 3;
        GameWinFlag = c.win;
        GameLoseFlag = c.lose;
        RestartRequested = c.restart;
        // A help text shown as the mission ends goes before the sequence's screens.
        MapDisplay().ShowHelp("Power Plant", 100, 100, 14, true);
        MainLoop();
        if (c.win || c.lose || c.restart) {
            EXPECT_EQ(MapDisplay().HelpText(), nullptr);
        }
        MapDisplay().ShowHelp(nullptr, 0, 0, 0, false);
        EXPECT_EQ(Shown, c.shown);
        EXPECT_EQ(ScenarioNumber, c.scenario);
        EXPECT_FALSE(GameWinFlag || GameLoseFlag || RestartRequested);
        EXPECT_EQ(GameRunning, !c.win);
    }
}

TEST_F(MainLoopTest, PendingDialogStopsInputAndDrawingButNotTheGame) {
    DialogRequest = 1;
    for (int i = 0; i < 3; ++i) MainLoop();
    EXPECT_EQ(GameFrame, 3u);
    EXPECT_EQ(Map.renders, 0);
    EXPECT_EQ(Map.inputs, 0);
    DialogRequest = 0;
}

TEST_F(MainLoopTest, WindowCloseEndsTheGame) {
    EXPECT_FALSE(MainLoop());
    QuitRequested = true;
    EXPECT_TRUE(MainLoop());
    EXPECT_FALSE(GameRunning);
}

TEST_F(MainLoopTest, PaletteCyclePulsesColour255AndRotates32To38) {
    for (int i = 0; i < 768; ++i) CurrentPalette[i] = static_cast<uint8_t>(i % 64);
    CurrentPalette[255 * 3] = CurrentPalette[255 * 3 + 1] = CurrentPalette[255 * 3 + 2] = 40;
    std::vector<uint8_t> band(CurrentPalette + 32 * 3, CurrentPalette + 39 * 3);

    CyclePalette();  // both steps are due at the first call
    EXPECT_EQ(CurrentPalette[255 * 3 + 2], 35);
    EXPECT_EQ(CurrentPalette[255 * 3], 35);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(CurrentPalette[32 * 3 + c], band[6 * 3 + c]);  // 38 moved to 32
    for (int c = 0; c < 3; ++c) EXPECT_EQ(CurrentPalette[33 * 3 + c], band[0 * 3 + c]);
    const uint64_t writes = platform::DacWriteCount();
    CyclePalette();  // nothing due: the palette is not written
    EXPECT_EQ(platform::DacWriteCount(), writes);

    // Every 7 ticks one step: down to 16, up to 63, down again.
    const int expected[] = {30, 25, 20, 16, 21, 26, 31, 36, 41, 46, 51, 56, 61, 63, 58};
    for (const int blue : expected) {
        for (int i = 0; i < 7; ++i) platform::IdleWait();
        CyclePalette();
        EXPECT_EQ(CurrentPalette[255 * 3 + 2], blue);
    }
}

TEST_F(MainLoopTest, CheckLogWritesOneLinePerFrameAndChangesNothing) {
    const std::string path = testing::TempDir() + "/check_log_test.txt";
    platform::SetSetting("CHECK_LOG", path);
    ASSERT_TRUE(OpenFrameCheckLog());
    const uint32_t state = RandomLibraryState;
    for (int i = 0; i < 3; ++i) MainLoop();
    EXPECT_EQ(RandomLibraryState, state);
    CloseFrameCheckLog();
    platform::SetSetting("CHECK_LOG", "");
    std::ifstream file(path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(file, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].substr(0, 2), std::to_string(i + 1) + " ");
        EXPECT_EQ(lines[i].size(), 2u + 8u);
    }
    std::remove(path.c_str());
}

// In a multiplayer game the question cannot stop the game: every pass of the dialog plays one frame,
// and a game that ends while it is open answers no.
TEST_F(MainLoopTest, AConfirmationInAMultiplayerGamePlaysOneFramePerPass) {
    constexpr uint16_t kEnter = 43, kLeft = 92;
    GameType = GameMode::Ipx;
    KeyQueueClear();
    KeyQueuePut(kLeft);
    KeyQueuePut(kEnter);
    const uint32_t frame = GameFrame;
    EXPECT_TRUE(ConfirmDialog("Abort the game?"));
    EXPECT_EQ(GameFrame - frame, 2u);

    QuitRequested = true;
    KeyQueuePut(kLeft);
    KeyQueuePut(kEnter);
    EXPECT_FALSE(ConfirmDialog("Abort the game?"));
    EXPECT_EQ(GameFrame - frame, 3u);
    KeyQueueClear();
    GameType = GameMode::Single;
}

}  // namespace
