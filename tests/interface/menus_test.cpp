#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/memory.h"
#include "core/timer.h"
#include "flow/game_flow_install.h"
#include "flow/game_init.h"
#include "flow/game_selection.h"
#include "flow/main_loop.h"
#include "flow/program_entry.h"
#include "interface/game_controls.h"
#include "interface/game_options.h"
#include "interface/list_box.h"
#include "interface/options_menu.h"
#include "interface/save_game_dialog.h"
#include "interface/sound_controls.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "tests/interface/interface_fixture.h"
#include "world/event_queue.h"
#include "world/game_event.h"
#include "world/game_session.h"
#include "world/game_world.h"
#include "world/save_game.h"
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
        // Palettes of the test's own where no start-up left them; they go with the test.
        own_palette_ = CurrentPalette == nullptr;
        if (own_palette_) CurrentPalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        own_picture_palette_ = PicturePalette == nullptr;
        if (own_picture_palette_) PicturePalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        Pending.clear();
        platform::AddPumpHook(FeedPending);
    }
    void TearDown() override {
        platform::RemovePumpHook(FeedPending);
        Pending.clear();
        platform::UnregisterTimerRoutine(tick_);
        TimerSystemStop();
        GameType = GameMode::Single;
        if (own_palette_) {
            MemRelease(CurrentPalette);
            CurrentPalette = nullptr;
        }
        if (own_picture_palette_) {
            MemRelease(PicturePalette);
            PicturePalette = nullptr;
        }
        InterfaceTest::TearDown();
    }
    bool own_palette_ = false;
    bool own_picture_palette_ = false;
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
    // The menu's passes run the program loop's frames through the program's table.
    InstallProgramLoopServices(GameProgramLoopServices());
    OptionsButtonPlace places[kOptionsButtonCount];
    LayOutOptionsMenu(true, places);
    // Down from resume, the last button here, wraps to surrender and up from there back to resume;
    // the frames run on while the keys wait their turn.
    Keys({kDown, kUp, kEnter});
    const uint32_t frame = GameFrame;
    OptionsMenu();
    EXPECT_GE(GameFrame - frame, 3u);  // a frame for each pass that took a key
    EXPECT_EQ(OutgoingEventList.Count(), 0);
    InstallProgramLoopServices(NullProgramLoopServices());
}

// The saved-game dialog over a folder of saved games with chosen times.
class SaveDialogTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        unsetenv("KORVALD_FREE_DISK");
    }
    void TearDown() override {
        unsetenv("KORVALD_FREE_DISK");
        MenusTest::TearDown();
    }
    // A real saved game of the (empty) world in `slot`, its file time set.
    void Save(int32_t slot, const char* description, time_t when) const {
        ASSERT_TRUE(WriteSavedGame(slot, description));
        char name[16];
        ASSERT_TRUE(SavedGameName(slot, name));
        SetTime(name, when);
    }
    // A file whose header says another version.
    void SaveOtherVersion(const char* name, const char* description, time_t when) const {
        uint8_t header[kSaveDescriptionField];
        BuildSaveHeader(description, header);
        std::vector<uint8_t> bytes(sizeof header + 9 + 64, 0);
        std::memcpy(bytes.data(), header, sizeof header);
        const uint8_t rest[9] = {1, 0, 0, 0, 0, 1, 2, 3, 4};  // scenario 1, side 0, a version not ours
        std::memcpy(bytes.data() + sizeof header, rest, sizeof rest);
        WriteHostFile(name, bytes);
        SetTime(name, when);
    }
    void SetTime(const std::string& name, time_t when) const {
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, HostPath(name).c_str(), times, 0));
    }
    bool Exists(const std::string& name) const {
        struct stat info;
        return stat(HostPath(name).c_str(), &info) == 0;
    }
    // Where a click lands on row `row` of the dialog's list.
    static int32_t RowY(int32_t row) {
        ListBox probe(0, 42, 47, 236, 104, 0x16, nullptr, nullptr);
        return 47 + 2 + row * probe.RowHeight();
    }
    static void ClickAction() { Click(120, 161); }
    // Typed into the description field, which takes the keyboard once the dialog has drawn itself.
    static void Describe(const char* text) {
        Pending.push_back([] {});
        for (const char* c = text; *c != 0; ++c) {
            const char letter = *c;
            Pending.push_back([letter] { KeyQueuePut(static_cast<uint16_t>(KeyOfLetter(letter))); });
        }
    }
    // The key number of a lower-case letter on the PC keyboard's rows.
    static int KeyOfLetter(char letter) {
        static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        static const int kFirst[] = {17, 31, 46};
        for (int r = 0; r < 3; ++r) {
            const char* at = std::strchr(kRows[r], letter);
            if (at != nullptr) return kFirst[r] + static_cast<int>(at - kRows[r]);
        }
        return 0;
    }
};

constexpr time_t kDay = 86400;
constexpr time_t kStart = 1000000000;

TEST_F(SaveDialogTest, ANewSaveTakesTheFirstFreeSlotAndAnOldRowIsOverwritten) {
    Save(0, "oldest", kStart);
    Save(1, "newest", kStart + 3 * kDay);
    Save(3, "middle", kStart + kDay);
    WriteHostFile("SAVEGAME.BAK", std::string("stray"));

    // The empty-slot row is current at first: a new save goes to slot 2.
    Describe("new");
    ClickAction();
    EXPECT_TRUE(SaveGameDialog(SaveDialogMode::Save).Run());
    ASSERT_TRUE(Exists("SAVEGAME.002"));
    char text[kSaveDescriptionLength + 1];
    int32_t scenario = 0, side = 0;
    ASSERT_TRUE(ReadSaveDescription(2, text, scenario, side));
    EXPECT_STREQ(text, "new");

    // The second row is the newest file before the new one: slot 1. Its description comes into the
    // field; with too little room on the drive an old slot is still overwritten.
    setenv("KORVALD_FREE_DISK", "1000", 1);
    Click(60, RowY(2));
    ClickAction();
    EXPECT_TRUE(SaveGameDialog(SaveDialogMode::Save).Run());
    ASSERT_TRUE(ReadSaveDescription(1, text, scenario, side));
    EXPECT_STREQ(text, "newest");
    EXPECT_FALSE(Exists("SAVEGAME.004"));
    EXPECT_TRUE(Exists("SAVEGAME.BAK"));
}

TEST_F(SaveDialogTest, ANewSaveNeedsFourMegabytesAndADescription) {
    Save(0, "only", kStart);
    struct Case {
        const char* what;
        const char* free;
        const char* description;
    } const cases[] = {
        {"no room for a new slot", "4194303", "late"},
        {"no description", "4194304", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("KORVALD_FREE_DISK", c.free, 1);
        Describe(c.description);
        ClickAction();
        Keys({kEnter, kEsc});  // the refusal's box, then the dialog's cancel
        EXPECT_FALSE(SaveGameDialog(SaveDialogMode::Save).Run());
        EXPECT_FALSE(Exists("SAVEGAME.001"));
        Pending.clear();
        KeyQueueClear();
    }
    setenv("KORVALD_FREE_DISK", "4194304", 1);
    Describe("fits");
    ClickAction();
    EXPECT_TRUE(SaveGameDialog(SaveDialogMode::Save).Run());
    EXPECT_TRUE(Exists("SAVEGAME.001"));
}

TEST_F(SaveDialogTest, DeleteRemovesTheChosenSlotAndTheLastDeletionCloses) {
    Save(0, "older", kStart);
    Save(5, "newer", kStart + kDay);
    WriteHostFile("SAVEGAME.7", std::string("stray"));
    // The first row (the newest, slot 5) and yes; then the remaining row and yes: nothing is left.
    ClickAction();
    Keys({kEnter});
    ClickAction();
    Keys({kEnter});
    EXPECT_TRUE(SaveGameDialog(SaveDialogMode::Delete).Run());
    EXPECT_FALSE(Exists("SAVEGAME.005"));
    EXPECT_FALSE(Exists("SAVEGAME.000"));
    EXPECT_TRUE(Exists("SAVEGAME.7"));
    // With nothing to delete or load the dialog says so and returns at once.
    Keys({kEnter});
    EXPECT_FALSE(SaveGameDialog(SaveDialogMode::Delete).Run());
    Keys({kEnter});
    EXPECT_FALSE(SaveGameDialog(SaveDialogMode::Load).Run());
}

TEST_F(SaveDialogTest, LoadRefusesAnotherVersionAndLoadsAGoodFile) {
    Save(2, "good", kStart);
    SaveOtherVersion("SAVEGAME.004", "foreign", kStart + kDay);
    {
        SaveGameDialog dialog(SaveDialogMode::Load);
        // The foreign file is the newest row: refused (a box, Enter), then the good one loads.
        ClickAction();
        Keys({kEnter});
        Click(60, RowY(1));
        ClickAction();
        EXPECT_TRUE(dialog.Run());
        EXPECT_FALSE(dialog.WorldLost());
    }
    // A file of our version that breaks after the header is refused after the world's reset: the
    // dialog closes and says so.
    std::vector<uint8_t> bytes = ReadHostFile("SAVEGAME.002");
    bytes.resize(bytes.size() / 2);
    WriteHostFile("SAVEGAME.002", bytes);
    SetTime("SAVEGAME.002", kStart + 2 * kDay);
    SaveGameDialog broken(SaveDialogMode::Load);
    ClickAction();
    Keys({kEnter});
    EXPECT_FALSE(broken.Run());
    EXPECT_TRUE(broken.WorldLost());
}

// The game controls and the visual controls over a settings file with a foreign section.
class ControlsTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        Options = GameOptions();
        Options.game_speed = 4;
        Options.scroll_rate = 4;
        WriteHostFile("KORVALD.INI", std::string(kSettings));
    }
    void TearDown() override {
        Options = GameOptions();
        MenusTest::TearDown();
    }
    std::string Settings() const {
        const std::vector<uint8_t> bytes = ReadHostFile("KORVALD.INI");
        return std::string(bytes.begin(), bytes.end());
    }
    static bool QueuedSpeed(int32_t speed) {
        if (OutgoingEventList.Count() != 1) return false;
        GameEvent expected;
        MakeValueEvent(expected, EventType::GameSpeed, speed);
        return std::memcmp(OutgoingEventList.At(0).bytes, expected.bytes, sizeof expected.bytes) == 0;
    }
    static constexpr const char* kSettings = "[PhoneBook]\r\nHome=555\r\n[Options]\r\nGameSpeed=4\r\n";
};

constexpr uint16_t kLeft = 92, kRight = 102;

TEST_F(ControlsTest, TheSpeedTravelsAsAnEventAndTheSettingsFileGetsIt) {
    struct Case {
        const char* what;
        std::initializer_list<uint16_t> keys;
        int32_t queued;       // -1 none
        const char* written;  // null: the file is not written
    } const cases[] = {
        {"left to the end is the slowest speed", {kLeft, kLeft, kLeft, kEnter}, 6, "GameSpeed=6"},
        {"right to the end is the fastest",
         {kRight, kRight, kRight, kRight, kRight, kEnter},
         0,
         "GameSpeed=0"},
        {"closing unchanged writes the file and queues nothing",
         {kDown, kDown, kDown, kDown, kEnter},
         -1,
         "GameSpeed=4"},
        {"Esc changes and writes nothing", {kLeft, kEsc}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile("KORVALD.INI", std::string(kSettings));
        ResetEventQueues();
        const std::string before = Settings();
        for (uint16_t key : c.keys) Keys({key});
        GameControlsDialog();
        EXPECT_EQ(Options.game_speed, 4);  // the event sets it when it executes
        if (c.queued >= 0) {
            EXPECT_TRUE(QueuedSpeed(c.queued));
        } else {
            EXPECT_EQ(OutgoingEventList.Count(), 0);
        }
        const std::string after = Settings();
        if (c.written == nullptr) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NE(after.find(std::string(c.written) + "\r\n"), std::string::npos) << after;
            EXPECT_EQ(after.find("[PhoneBook]\r\nHome=555\r\n"), 0u) << after;
        }
        Pending.clear();
        KeyQueueClear();
    }
}

TEST_F(ControlsTest, TheScrollRateIsStoredAtOnce) {
    Keys({kDown, kRight, kRight, kEnter});
    GameControlsDialog();
    EXPECT_EQ(Options.scroll_rate, 2);
    EXPECT_NE(Settings().find("ScrollRate=2\r\n"), std::string::npos);
}

TEST_F(ControlsTest, TheVisualControlsStepByTwentyAndResetToNeutral) {
    Options.SetBrightness(128);
    Options.SetContrast(200);
    Options.SetColor(60);
    Options.SetTint(10);
    // Left on the brightness slider, then Esc.
    Keys({kLeft, kEsc});
    PictureSettingsDialog();
    EXPECT_EQ(Options.Brightness(), 108);
    // Up from the first slider goes to reset; Enter there resets all four.
    Keys({kUp, kEnter, kEsc});
    PictureSettingsDialog();
    EXPECT_EQ(Options.Brightness(), 128);
    EXPECT_EQ(Options.Contrast(), 128);
    EXPECT_EQ(Options.Color(), 128);
    EXPECT_EQ(Options.Tint(), 128);
    // Nothing is written here.
    EXPECT_EQ(Settings(), std::string(kSettings));
}

TEST_F(ControlsTest, TheMusicListHoldsTheAvailableThemesTheirNumbersBesideTheRows) {
    ThemePlayer player;
    MusicList list(0, 15, 81, 290, 72, 0x16, nullptr, nullptr);
    list.Fill(player);
    int32_t available = 0;
    for (int theme = 0; theme < player.ThemeCount(); ++theme)
        available += player.ThemeAvailable(static_cast<ThemeId>(theme)) ? 1 : 0;
    ASSERT_EQ(list.RowCount(), available);
    ASSERT_GT(available, 0);
    const ThemeId first = list.ThemeOfRow(0);
    char expected[100];
    const int32_t length = player.ThemeLength(first);
    std::snprintf(expected, sizeof expected, "Track 1\t%d:%02d\t%s", length / 60, length % 60,
                  player.ThemeTitle(first) != nullptr ? player.ThemeTitle(first) : "");
    EXPECT_STREQ(list.RowText(0), expected);
    EXPECT_EQ(list.ThemeOfRow(available), kNoTheme);
    // Nothing plays: the first row stays current.
    EXPECT_EQ(list.CurrentTheme(), first);
}

TEST_F(ControlsTest, TheSoundControlsSwitchShuffleAndRepeatAndSetTheVolumes) {
    Options.SetScoreShuffle(0);
    Options.SetScoreRepeat(1);
    Click(110, 160);  // shuffle on
    Click(185, 160);  // repeat off
    Keys({kEsc});
    SoundControlsDialog();
    EXPECT_TRUE(Options.IsScoreShuffle());
    EXPECT_FALSE(Options.IsScoreRepeat());
    // A click outside the dialog closes it too.
    Click(2, 2);
    SoundControlsDialog();
}

}  // namespace
