#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/memory.h"
#include "core/timer.h"
#include "interface/game_init.h"
#include "interface/game_selection.h"
#include "interface/main_loop.h"
#include "interface/options_menu.h"
#include "interface/program_entry.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "tests/interface/interface_fixture.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/game_world.h"
#include "world/tactical_map.h"

namespace {

constexpr uint16_t kEnter = 43, kEsc = 110, kUp = 96, kDown = 98;

// A map display object that draws nothing.
class QuietMap : public TacticalMapBase {
  public:
    void GetInput(int32_t& key, int32_t& x, int32_t& y) override { key = x = y = 0; }
    void Render() override {}
};
QuietMap Map;

// Input that comes while a dialog waits: each idle pass of its loop gives the next step. The dialogs
// empty the key queue when they open, so nothing can be typed ahead.
std::vector<std::function<void()>> Pending;
void FeedPending() {
    if (Pending.empty()) return;
    const std::function<void()> step = Pending.front();
    Pending.erase(Pending.begin());
    step();
}

// The menus on the virtual clock: every idle wait is one tick of the 60 Hz timer.
class MenusTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        platform::SetClockMode(platform::ClockMode::Virtual);
        TimerSystemStart(60, 1);
        tick_ = platform::RegisterTimerRoutine(TimerTick, 60);
        TickClock.Start();
        InstallGameWorld(&Map);
        GameType = GameMode::Single;
        GameRunning = true;
        GameFrame = 0;
        GameSpeed = 4;
        ResetEventQueues();
        if (CurrentPalette == nullptr) CurrentPalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        if (PicturePalette == nullptr) PicturePalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        Pending.clear();
        platform::AddPumpHook(FeedPending);
    }
    void TearDown() override {
        platform::RemovePumpHook(FeedPending);
        Pending.clear();
        platform::UnregisterTimerRoutine(tick_);
        TimerSystemStop();
        GameType = GameMode::Single;
        InterfaceTest::TearDown();
    }
    static void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t key : keys) Pending.push_back([key] { Key(key); });
    }
    static void Click(int32_t x, int32_t y) {
        Pending.push_back([x, y] { ClickLeft(x, y); });
    }
    static void RightClick(int32_t x, int32_t y) {
        Pending.push_back([x, y] { PressRight(x, y), ReleaseRight(x, y); });
    }
    int tick_ = 0;
};

TEST_F(MenusTest, TheMainMenuStandsWithAndWithoutTheExpansion) {
    struct Case {
        bool expansion;
        int32_t ys[kMenuButtonCount];
        bool first_shown;
    } const cases[] = {
        {true, {35, 50, 65, 80, 95, 110}, true},
        {false, {35, 35, 53, 71, 89, 107}, false},
    };
    for (const Case& c : cases) {
        MenuButtonPlace places[kMenuButtonCount];
        LayOutMainMenu(c.expansion, places);
        for (int i = 0; i < kMenuButtonCount; ++i) {
            SCOPED_TRACE(std::to_string(i) + (c.expansion ? " with" : " without"));
            EXPECT_EQ(places[i].id, 100 + i);
            EXPECT_EQ(places[i].y, c.ys[i]);
            EXPECT_EQ(places[i].x, i == kMenuLeave ? 128 : 98);
            EXPECT_EQ(places[i].width, i == kMenuLeave ? 63 : 125);
            EXPECT_EQ(places[i].shown, i > 0 || c.first_shown);
        }
    }
}

TEST_F(MenusTest, TheMainMenuAnswersItsKeysAndClicks) {
    // The test's data has no expansion: the first shown button is the new campaign.
    MenuButtonPlace places[kMenuButtonCount];
    LayOutMainMenu(false, places);
    struct Case {
        const char* what;
        std::function<void()> feed;
        int32_t choice;
    } const cases[] = {
        {"Enter on the first button", [] { Keys({kEnter}); }, kMenuNewCampaign},
        {"up from the first wraps to leave",
         [] {
             Keys({kUp, kEnter});
         },
         kMenuLeave},
        {"down from leave wraps to the first",
         [] {
             Keys({kUp, kDown, kEnter});
         },
         kMenuNewCampaign},
        {"down twice",
         [] {
             Keys({kDown, kDown, kEnter});
         },
         kMenuMultiplayer},
        {"up twice",
         [] {
             Keys({kUp, kUp, kEnter});
         },
         kMenuIntro},
        {"a click on load", [&] { Click(places[kMenuLoad].x + 5, places[kMenuLoad].y + 4); }, kMenuLoad},
        {"a click on leave", [&] { Click(places[kMenuLeave].x + 5, places[kMenuLeave].y + 4); }, kMenuLeave},
        {"a click beside the buttons, then Enter", [] { Click(20, 20), Keys({kEnter}); }, kMenuNewCampaign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.feed();
        EXPECT_EQ(MainMenu(0), c.choice);
        Pending.clear();
        KeyQueueClear();
    }
}

TEST_F(MenusTest, TheMainMenuTimesOutAfterAMinute) {
    const uint32_t start = SystemClockTicks();
    EXPECT_EQ(MainMenu(kMenuTimeOut), kMenuTimedOut);
    const uint32_t waited = SystemClockTicks() - start;
    EXPECT_GT(waited, kMenuTimeOut);
    EXPECT_LE(waited, kMenuTimeOut + 2);
}

TEST_F(MenusTest, TheOptionsMenuLaysOutItsButtonsForSingleAndMultiplayer) {
    OptionsButtonPlace single[kOptionsButtonCount];
    ASSERT_EQ(LayOutOptionsMenu(false, single), 7);
    OptionsButtonPlace multi[kOptionsButtonCount];
    ASSERT_EQ(LayOutOptionsMenu(true, multi), 4);
    const int32_t widest = single[0].width;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(single[i].id, i + 1);
        EXPECT_EQ(single[i].width, widest);
        EXPECT_EQ(single[i].x, (224 - widest) / 2 + 48);
    }
    EXPECT_EQ(single[5].x, 53);
    EXPECT_EQ(single[5].width, 90);
    EXPECT_EQ(single[6].x, 177);
    EXPECT_EQ(single[6].y, single[5].y);
    EXPECT_EQ(multi[0].id, 3);
    EXPECT_EQ(multi[0].text, 677);  // surrender in place of delete
    EXPECT_EQ(multi[3].id, 6);
}

TEST_F(MenusTest, TheOptionsMenuResumesByEscByItsButtonAndByAClickOutside) {
    OptionsButtonPlace places[kOptionsButtonCount];
    LayOutOptionsMenu(false, places);
    const OptionsButtonPlace& resume = places[5];
    struct Case {
        const char* what;
        std::function<void()> feed;
    } const cases[] = {
        {"Esc", [] { Keys({kEsc}); }},
        {"Enter on the first highlighted button, resume", [] { Keys({kEnter}); }},
        {"the resume button", [&] { Click(resume.x + 4, resume.y + 3); }},
        {"a click outside the box", [] { Click(5, 5); }},
        {"a right click outside the box", [] { RightClick(300, 190); }},
        {"a click inside the box off the buttons does nothing", [] { Click(52, 140), Keys({kEsc}); }},
        // Down from resume goes to the briefing button and up back to resume.
        {"keys move the highlight",
         [] {
             Keys({kDown, kUp, kEnter});
         }},
        // Up from load wraps to the briefing, down from the briefing to load, and on down to resume.
        {"the highlight wraps at both ends",
         [] {
             Keys({kUp, kUp, kUp, kUp, kUp, kUp, kDown, kDown, kDown, kDown, kDown, kDown, kEnter});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.feed();
        OptionsMenu();
        EXPECT_TRUE(GameRunning);
        EXPECT_EQ(OutgoingEventList.Count(), 0);
        EXPECT_FALSE(RestartRequested);
        Pending.clear();
        KeyQueueClear();
    }
}

TEST_F(MenusTest, TheAbortBoxQueuesTheExitOrAsksForTheRestart) {
    OptionsButtonPlace places[kOptionsButtonCount];
    LayOutOptionsMenu(false, places);
    const OptionsButtonPlace& abort = places[4];
    // The abort box: Enter takes its first button (to the menu: the EXIT event), Esc its second
    // (back to the options menu, left here by Esc again).
    Click(abort.x + 4, abort.y + 3);
    Keys({kEnter});
    OptionsMenu();
    EXPECT_EQ(OutgoingEventList.Count(), 1);
    ResetEventQueues();
    Click(abort.x + 4, abort.y + 3);
    Keys({kEsc, kEsc});
    OptionsMenu();
    EXPECT_EQ(OutgoingEventList.Count(), 0);
    EXPECT_FALSE(RestartRequested);
}

TEST_F(MenusTest, InAMultiplayerGameTheGameRunsOnBehindTheMenu) {
    GameType = GameMode::Ipx;
    OptionsButtonPlace places[kOptionsButtonCount];
    LayOutOptionsMenu(true, places);
    // Down from resume, the last button here, wraps to surrender and up from there back to resume;
    // the frames run on while the keys wait their turn.
    Keys({kDown, kUp, kEnter});
    const uint32_t frame = GameFrame;
    OptionsMenu();
    EXPECT_GE(GameFrame - frame, 3u);  // a frame for each pass that took a key
    EXPECT_EQ(OutgoingEventList.Count(), 0);
}

}  // namespace
