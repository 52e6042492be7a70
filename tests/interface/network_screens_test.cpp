#include "multiplayer/network_setup_screens.h"

#include <functional>
#include <memory>

#include "interface/game_init.h"
#include "interface/program_entry.h"
#include "multiplayer/multiplayer_settings.h"
#include "multiplayer/net_host.h"
#include "multiplayer/net_join.h"
#include "multiplayer/network_game.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/loopback_machines.h"
#include "tests/support/tick_clock.h"
#include "tools/lib/demo_title.h"
#include "tools/lib/picture_writer.h"
#include "world/scenario.h"

namespace {

// Input can still come: a press of a key that the dialogs do not use (F9) stands in the queue.
void KeepInputComing() {
    constexpr uint16_t kF9 = 120;
    if (KeyPeek() != 0) return;
    KeyQueuePut(kF9);
    KeyQueuePut(kF9 | kKeyRelease);
}

// A machine's screen in these tests: texts from the strings file, and each pass of a dialog (or of a
// wait) moves time on by a tick and runs the test's own step, which plays the other machine.
class PassScreen : public NetScreen {
  public:
    explicit PassScreen(ManualTicks& ticks) : ticks_(ticks) {}
    void Background() override {
        ticks_.Advance();
        KeepInputComing();
        if (pass) pass();
    }
    void MessageBox(int32_t text, int32_t) override { boxes.push_back(text); }
    std::function<void()> pass;
    std::vector<int32_t> boxes;

  private:
    ManualTicks& ticks_;
};

// Two machines on loopback addresses: machine 0 runs a real dialog on the visible screen, machine 1
// plays the other side through the set-up calls, pass by pass.
class NetworkScreensTest : public InterfaceTest {
  protected:
    NetworkScreensTest() : network_(2) {}

    void SetUp() override {
        InterfaceTest::SetUp();
        WriteHostFile("TITLE.CPS", WriteCps(TitlePicture(context_).Pixels(), 4, context_.palette.data()));
        CurrentPalette = current_palette_;
        PicturePalette = picture_palette_;
        MultiScenarioNumbers = {1, 2};
        MultiScenarioNames = {"Twin Rivers", "High Ground"};
        for (int i = 0; i < 2; ++i) {
            managers_[i] = MakeGameIpxManager(network_.Driver(i));
            screens_[i] = std::make_unique<PassScreen>(ticks_);
            games_[i] = std::make_unique<NetworkGame>(*managers_[i], states_[i], *screens_[i]);
            ASSERT_TRUE(games_[i]->StartNetwork());
            managers_[i]->IpxSetTiming(30, -1, 600);
            states_[i].InNetSetup = true;
        }
        CopyNetName(states_[0].PlayerName, "Ada");
        CopyNetName(states_[1].PlayerName, "Bo");
        states_[1].PreferredColor = 2;
        states_[1].PlayerHouse = 1;
    }
    void TearDown() override {
        MultiScenarioNumbers.clear();
        MultiScenarioNames.clear();
        CurrentPalette = nullptr;
        PicturePalette = nullptr;
        InterfaceTest::TearDown();
    }

    void Click(int32_t x, int32_t y) { ClickLeft(x, y); }

    ManualTicks ticks_;
    LoopbackMachines network_;
    std::unique_ptr<IpxManager> managers_[2];
    MultiplayerState states_[2];
    std::unique_ptr<PassScreen> screens_[2];
    std::unique_ptr<NetworkGame> games_[2];
    uint8_t current_palette_[768] = {};
    uint8_t picture_palette_[768] = {};
};

TEST_F(NetworkScreensTest, TheHostDialogAcceptsAPlayerShowsTheOptionsAndStarts) {
    CopyNetName(states_[0].GameName, "Ada");
    NetJoinSetup joiner(*games_[1]);
    joiner.Open();
    int pass = 0;
    bool shot = false;
    screens_[0]->pass = [&] {
        ++pass;
        joiner.Step();
        if (joiner.State() == JoinState::Looking && !joiner.Games().empty() && joiner.CurrentRow() == 0)
            joiner.Join();
        if (joiner.State() == JoinState::Accepted && joiner.OptionsReceived() && !shot && pass > 200) {
            shot = true;
            ExpectGolden(Capture(0, 0, 320, 200), "net_host_dialog");
            Click(90, 100);   // bases off: the units carry into the other range
            Click(107, 125);  // start
        }
        ASSERT_LT(pass, 5000);
    };
    KeepInputComing();
    EXPECT_TRUE(NetHostDialog(*games_[0]));
    EXPECT_TRUE(shot);
    EXPECT_EQ(states_[0].BasesOn, 0);
    EXPECT_EQ(PlayerCount, 2);
    for (int i = 0; i < 300 && joiner.State() != JoinState::Starting; ++i) {
        ticks_.Advance();
        managers_[0]->IpxService();
        joiner.Step();
    }
    EXPECT_EQ(joiner.State(), JoinState::Starting);
    EXPECT_EQ(states_[1].BasesOn, 0);
    EXPECT_EQ(states_[1].PlayerColor, 2);
}

TEST_F(NetworkScreensTest, TheJoinDialogFindsTheGameJoinsAndStartsWithTheHost) {
    CopyNetName(states_[1].GameName, "Bo");
    NetHostSetup host(*games_[1]);
    host.Open();
    int pass = 0;
    int shots = 0;
    bool started = false;
    screens_[0]->pass = [&] {
        ++pass;
        host.Step();
        if (shots == 0 && pass > 150) {
            ++shots;
            ExpectGolden(Capture(0, 0, 320, 200), "net_join_dialog");
            Click(63, 139);  // join
        } else if (shots == 1 && host.Players().size() == 1 && pass > 400) {
            ++shots;
            ExpectGolden(Capture(0, 0, 320, 200), "net_join_dialog_joined");
            started = host.Start() == 0;
        }
        ASSERT_LT(pass, 5000);
    };
    KeepInputComing();
    EXPECT_EQ(NetJoinDialog(*games_[0]), 0);
    EXPECT_EQ(shots, 2);
    EXPECT_TRUE(started);
    EXPECT_STREQ(states_[0].GameName, "Bo");
    EXPECT_EQ(PlayerCount, 2);
}

}  // namespace
