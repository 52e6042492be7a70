#include "multiplayer/network_setup_screens.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/game_init.h"
#include "flow/main_loop.h"
#include "flow/program_entry.h"
#include "interface/message_list.h"
#include "interface/multiplayer_settings.h"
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
// wait) moves time on by a tick and runs the test's own step, which plays the other machine. The
// machine with the dialog shows its lines in the game's message list; the other one keeps its own.
class PassScreen : public NetScreen {
  public:
    explicit PassScreen(ManualTicks& ticks) : ticks_(ticks) {}
    void Background() override {
        ticks_.Advance();
        KeepInputComing();
        if (pass) pass();
    }
    void MessageBox(int32_t text, int32_t) override { boxes.push_back(text); }
    void AddMessage(const char* text, int32_t color, int32_t style, int32_t ticks) override {
        if (keeps_lines) {
            lines.push_back(text);
        } else {
            NetScreen::AddMessage(text, color, style, ticks);
        }
    }
    std::function<void()> pass;
    std::vector<int32_t> boxes;
    bool keeps_lines = false;
    std::vector<std::string> lines;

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
            states_[i].Connection.InNetSetup = true;
        }
        CopyNetName(states_[0].PlayerName, "Ada");
        CopyNetName(states_[1].PlayerName, "Bo");
        states_[1].PreferredColor = 2;
        states_[1].PlayerHouse = 1;
        screens_[1]->keeps_lines = true;
    }
    void TearDown() override {
        MultiScenarioNumbers.clear();
        MultiScenarioNames.clear();
        TheMessageList.Reset(0, 0, 0, 0, 0);
        QuitRequested = false;
        CurrentPalette = nullptr;
        PicturePalette = nullptr;
        InterfaceTest::TearDown();
    }

    void Click(int32_t x, int32_t y) { ClickLeft(x, y); }

    // Keys as the keyboard gives them, each pressed and released.
    static void Press(std::initializer_list<uint16_t> keys) {
        for (const uint16_t key : keys) {
            Key(key);
            Key(key | kKeyRelease);
        }
    }

    // A dialog that has not ended after so many passes fails the test and is ended as the window's
    // close would end it.
    static void GiveUpAfter(int pass, int passes) {
        if (pass < passes || QuitRequested) return;
        ADD_FAILURE() << "the dialog did not end in " << passes << " passes";
        QuitRequested = true;
    }

    // The lines of the game's message list, oldest first.
    static std::vector<std::string> ListLines() {
        std::vector<std::string> lines;
        for (int32_t i = 0; const TextLabel* line = TheMessageList.Line(i); ++i)
            lines.push_back(line->Text());
        return lines;
    }

    static constexpr uint16_t kF4 = 115, kEnter = 43, kLetterH = 36, kLetterI = 24, kLetterM = 52,
                              kLetterO = 25, kShift = kKeyShift;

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
    CopyNetName(states_[0].Connection.GameName, "Ada");
    NetJoinSetup joiner(*games_[1]);
    joiner.Open();
    int pass = 0;
    bool chatted = false;
    int chat_pass = 0;
    bool shot = false;
    screens_[0]->pass = [&] {
        ++pass;
        joiner.Step();
        if (joiner.State() == JoinState::Looking && !joiner.Games().empty() && joiner.CurrentRow() == 0)
            joiner.Join();
        if (joiner.State() == JoinState::Accepted && joiner.OptionsReceived() && !chatted && pass > 200) {
            // The joiner's line lands in the host's message area; the host then types an answer
            // behind its prefix, a capital letter with the shift key.
            chatted = true;
            joiner.SendChat("hello");
        } else if (chatted && chat_pass == 0 && ListLines() == std::vector<std::string>{"Bo: hello"}) {
            chat_pass = pass;
            Press({kF4, kLetterH | kShift, kLetterI});
        } else if (chat_pass != 0 && !shot && pass == chat_pass + 40) {
            shot = true;
            EXPECT_EQ(ListLines(), (std::vector<std::string>{"Bo: hello", "To everyone:Hi"}));
            ExpectGolden(Capture(0, 0, 320, 200), "net_host_dialog");
            Press({kEnter});
        } else if (shot && pass == chat_pass + 80) {
            // Sent: the edit line has gone and the host's own line stands under the joiner's.
            EXPECT_EQ(ListLines(), (std::vector<std::string>{"Bo: hello", "Ada: Hi"}));
            EXPECT_FALSE(screens_[1]->lines.empty() || screens_[1]->lines.back() != "Ada: Hi");
            Click(90, 100);   // bases off: the units carry into the other range
            Click(107, 125);  // start
        }
        GiveUpAfter(pass, 5000);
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
    CopyNetName(states_[1].Connection.GameName, "Bo");
    NetHostSetup host(*games_[1]);
    host.Open();
    int pass = 0;
    int shots = 0;
    bool welcomed = false;
    int shot_pass = 0;
    size_t host_lines = 0;
    bool started = false;
    screens_[0]->pass = [&] {
        ++pass;
        host.Step();
        if (shots == 0 && pass > 150) {
            ++shots;
            ExpectGolden(Capture(0, 0, 320, 200), "net_join_dialog");
            Click(63, 139);  // join
        } else if (shots == 1 && !welcomed && host.Players().size() == 1 && pass > 400) {
            // The host's line lands in the joiner's message area; the joiner then opens its chat
            // line with M and types into it.
            welcomed = true;
            host.SendChat("welcome");
            host_lines = screens_[1]->lines.size();
        } else if (shots == 1 && shot_pass == 0 && ListLines() == std::vector<std::string>{"Bo: welcome"}) {
            ++shots;
            Press({kLetterM, kLetterH, kLetterO});
            shot_pass = pass + 40;
        } else if (shots == 2 && pass == shot_pass) {
            ++shots;
            EXPECT_EQ(ListLines(), (std::vector<std::string>{"Bo: welcome", "To everyone:ho"}));
            ExpectGolden(Capture(0, 0, 320, 200), "net_join_dialog_joined");
            Press({kEnter});
        } else if (shots == 3 && pass == shot_pass + 40) {
            // The joiner's line goes to the host, and to the joiner's own broadcast address too: the
            // joiner shows it only as it hears it back.
            ++shots;
            EXPECT_EQ(ListLines(), (std::vector<std::string>{"Bo: welcome", "Ada: ho"}));
            EXPECT_GT(screens_[1]->lines.size(), host_lines);
            EXPECT_FALSE(screens_[1]->lines.empty() || screens_[1]->lines.back() != "Ada: ho");
            started = host.Start() == 0;
        }
        GiveUpAfter(pass, 5000);
    };
    KeepInputComing();
    EXPECT_EQ(NetJoinDialog(*games_[0]), 0);
    EXPECT_EQ(shots, 4);
    EXPECT_TRUE(started);
    EXPECT_STREQ(states_[0].Connection.GameName, "Bo");
    EXPECT_EQ(PlayerCount, 2);
}

}  // namespace
