#include "multiplayer/serial_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/serial_setup.h"
#include "multiplayer/serial_transport.h"
#include "platform/hayes_modem.h"
#include "platform/serial_port.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"
#include "tests/support/tick_clock.h"
#include "world/game_session.h"
#include "world/lockstep.h"
#include "world/scenario.h"

namespace {

// The screen of a test machine: it keeps the boxes and lines it was asked to show, and its waits run
// the test's pass of every machine.
class TestSerialScreen : public SerialScreen {
  public:
    void AddMessage(const char* text, int32_t, int32_t, int32_t) override { lines.push_back(text); }
    void RedrawMap() override {}
    void Background() override {
        if (background) background();
    }
    const char* Text(int32_t number) override {
        switch (number) {
            case net_text::kChatLine: return "%s: %s";
            case net_text::kPlayerSignedOff: return "%s left";
            case net_text::kLastPlayerLeft: return "alone";
            default: return "";
        }
    }
    void MessageBox(int32_t text, int32_t) override { boxes.push_back(text); }
    void ShowWaitBox(int32_t text, bool) override { waits.push_back(text); }
    uint16_t PollWaitBox() override { return wait_key; }

    std::vector<std::string> lines;
    std::vector<int32_t> boxes;
    std::vector<int32_t> waits;
    std::function<void()> background;
    uint16_t wait_key = 0;  // the key every pass of a wait box takes
};

// Two machines on a cable in one process: COM1 and COM2 the two ends of a TCP stream on loopback,
// which hands each byte over at once (a pseudo-terminal's would arrive a moment later in real time,
// while the test's ticks need none).
class SerialPair : public testing::Test {
  protected:
    void SetUp() override {
        const std::string cable = "tcp:" + std::to_string(FreeTcpPorts(1).front());
        platform::SetSetting("COM1", cable.c_str());
        for (int i = 0; i < 2; ++i) {
            links_[i] = std::make_unique<SerialLink>(16, 16, 202, 0x1234);
            screens_[i].background = [this] { Pass(); };
            games_[i] = std::make_unique<SerialGame>(*links_[i], states_[i], screens_[i]);
            games_[i]->UseScenarioNumbers(&scenarios_);
        }
        SerialSettings com1;
        com1.port = 0x3F8;
        com1.irq = 4;
        com1.baud = 9600;
        ASSERT_TRUE(games_[0]->OpenSerialPort(com1));
        platform::SetSetting("COM2", cable.c_str());
        SerialSettings com2 = com1;
        com2.port = 0x2F8;
        com2.irq = 3;
        ASSERT_TRUE(games_[1]->OpenSerialPort(com2));
    }
    void TearDown() override {
        for (auto& game : games_) game->Link().SerialLinkClose();
        for (const char* name : {"COM1", "COM2"}) platform::SetSetting(name, "");
        platform::SetInterruptPriority(0);
        PlayerCount = 0;
        PlayerId = 0;
    }

    // What any wait of a machine lets happen: both links serviced, a tick passes.
    void Pass() {
        for (auto& link : links_) link->SerialService();
        ticks_.Advance(1);
    }

    SerialGame& Game(int i) { return *games_[i]; }

    ManualTicks ticks_;
    std::vector<int32_t> scenarios_ = {1, 3, 7};
    std::unique_ptr<SerialLink> links_[2];
    MultiplayerState states_[2];
    TestSerialScreen screens_[2];
    std::unique_ptr<SerialGame> games_[2];
};

// Runs both handshakes, machine b starting `late` ticks after machine a; their results.
std::pair<int, int> Handshake(SerialPair* pair, SerialGame& a, SerialGame& b, int late,
                              const std::function<void()>& pass) {
    NullModemHandshake first(a);
    std::unique_ptr<NullModemHandshake> second;
    int ra = -1, rb = -1;
    for (int tick = 0; tick < 5000 && (ra < 0 || rb < 0); ++tick) {
        if (ra < 0) ra = first.Step(0);
        if (tick == late) second = std::make_unique<NullModemHandshake>(b);
        if (second && rb < 0) rb = second->Step(0);
        pass();
    }
    (void)pair;
    return {ra, rb};
}

TEST_F(SerialPair, NullModemHandshakeSettlesTheRoles) {
    // A late starter hears the first one's CONNECT and joins without sending its own.
    auto [early, late] = Handshake(this, Game(0), Game(1), 150, [this] { Pass(); });
    EXPECT_EQ(early, kNullModemHosts);
    EXPECT_EQ(late, kNullModemJoins);
}

TEST_F(SerialPair, EqualTicksAndTieBreakBytesGiveTheSameRolesOnBoth) {
    Game(0).TieBreak = Game(1).TieBreak = 77;
    auto [a, b] = Handshake(this, Game(0), Game(1), 0, [this] { Pass(); });
    EXPECT_EQ(a, kNullModemSameRoles);
    EXPECT_EQ(b, kNullModemSameRoles);
}

TEST_F(SerialPair, TheGreaterTieBreakByteJoinsWhenTheTicksAreEqual) {
    Game(0).TieBreak = 40;
    Game(1).TieBreak = 90;
    auto [a, b] = Handshake(this, Game(0), Game(1), 0, [this] { Pass(); });
    EXPECT_EQ(a, kNullModemJoins);
    EXPECT_EQ(b, kNullModemHosts);
}

// Null Modem with nobody on the other end: the handshake gives up after its minute and says that the
// other machine does not answer; a player who cancels it is told nothing.
TEST_F(SerialPair, ANullModemWaitThatNobodyAnswersSaysSo) {
    Game(1).Link().SerialLinkClose();
    EXPECT_EQ(Game(0).NullModemConnect(), kNullModemCancelled);
    EXPECT_EQ(screens_[0].boxes, std::vector<int32_t>{serial_text::kNoResponse});
    EXPECT_EQ(screens_[0].waits, std::vector<int32_t>{serial_text::kConnecting});
    screens_[0].boxes.clear();
    screens_[0].wait_key = kSerialEscKey;
    EXPECT_EQ(Game(0).NullModemConnect(), kNullModemCancelled);
    EXPECT_TRUE(screens_[0].boxes.empty());
}

TEST_F(SerialPair, TheReconnectAnswersTheOtherMachineAndRefusesItsOwnId) {
    PlayerId = 0x10;
    // Both machines wait for each other: each answers the other's CONNECT.
    ReconnectWait a(Game(0)), b(Game(1));
    int ra = -1, rb = -1;
    for (int tick = 0; tick < 900 && (ra < 0 || rb < 0); ++tick) {
        if (ra < 0) ra = a.Step(0);
        if (rb < 0) rb = b.Step(0);
        Pass();
    }
    // Both see the same PlayerId here, as a machine does whose own CONNECT comes back: 333.
    EXPECT_EQ(ra, 0);
    EXPECT_EQ(rb, 0);
    EXPECT_EQ(screens_[0].boxes, std::vector<int32_t>{serial_text::kNoResponse});

    // A machine that hears nobody gives up after 900 silent ticks.
    Game(1).Link().SerialLinkClose();
    ReconnectWait alone(Game(0));
    int result = -1, waited = 0;
    for (; result < 0 && waited < 2000; ++waited) {
        result = alone.Step(0);
        Pass();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(waited, 902);
}

TEST_F(SerialPair, AnotherMachinesIdReconnects) {
    // Machine 1 answers with the other id, as the other player of the game would.
    ReconnectWait a(Game(0));
    int ra = -1;
    PlayerId = 0x10;
    for (int tick = 0; tick < 300 && ra < 0; ++tick) {
        ra = a.Step(0);
        if (tick == 40) {
            SerialSetupPacket& out = Game(1).SendPacket;
            out.SetCommand(SerialCommand::Connect);
            out.PutU8(serial_field::kKind, 0x21);
            Game(1).Send(false);
        }
        Pass();
    }
    EXPECT_EQ(ra, 1);
    EXPECT_TRUE(screens_[0].boxes.empty());
}

// ---------------------------------------------------------------------------------------------------
// The setup dialogs' exchange.

class SerialSetupTest : public SerialPair {
  protected:
    void Open(int host_color = 0, int join_color = 0) {
        Game(0).SetKind(SerialLinkKind::NullModemHost);
        Game(1).SetKind(SerialLinkKind::NullModemJoin);
        CopyNetName(states_[0].PlayerName, "Bert");
        CopyNetName(states_[1].PlayerName, "Ernie");
        states_[0].PreferredColor = host_color;
        states_[1].PreferredColor = join_color;
        host_ = std::make_unique<SerialSetup>(Game(0), true);
        join_ = std::make_unique<SerialSetup>(Game(1), false);
        host_->Open();
        join_->Open();
    }
    // Passes of both dialogs until one ends or `most` ticks pass; the ends.
    std::pair<SerialSetupEnd, SerialSetupEnd> Run(int most, const std::function<bool()>& done = nullptr) {
        SerialSetupEnd h = SerialSetupEnd::GoOn, j = SerialSetupEnd::GoOn;
        for (int tick = 0; tick < most && h == SerialSetupEnd::GoOn && j == SerialSetupEnd::GoOn; ++tick) {
            if (done && done()) break;
            h = host_->Step();
            j = join_->Step();
            Pass();
        }
        return {h, j};
    }

    // The joiner's line goes dead; the passes until the host's dialog ends, which must be as lost with
    // text 333.
    int Silence(bool heard_first) {
        Open(0, 1);
        if (heard_first) Run(100, [this] { return host_->OtherHeard(); });
        EXPECT_EQ(host_->OtherHeard(), heard_first);
        Game(1).Link().SerialLinkClose();
        int passes = 0;
        SerialSetupEnd end = SerialSetupEnd::GoOn;
        for (; end == SerialSetupEnd::GoOn && passes < 2000; ++passes) {
            end = host_->Step();
            ticks_.Advance(1);
            links_[0]->SerialService();
        }
        EXPECT_EQ(end, SerialSetupEnd::Lost);
        EXPECT_EQ(screens_[0].boxes, std::vector<int32_t>{serial_text::kNoResponse});
        return passes;
    }

    std::unique_ptr<SerialSetup> host_, join_;
};

TEST_F(SerialSetupTest, TheHostsOptionsGoOutAsTheirBytes) {
    Open(5, 2);
    MultiplayerState& s = states_[0];
    s.PlayerHouse = 1;
    s.Connection.ScenarioIndex = 1;
    s.Credits = 5000;
    s.BasesOn = 1;
    s.CratesOn = 1;
    s.MineralOn = 0;
    s.ComputerPlayersOn = 0;
    s.TechLevel = 4;
    s.UnitCount = 9;
    s.RandomSeed = 0x12345678;
    s.SpecialOptions = 0x00000001;
    s.GameSpeed = 4;
    host_->Step();
    uint8_t got[256];
    int32_t length = 0;
    for (int tick = 0; tick < 20 && length == 0; ++tick) {
        Pass();
        if (!links_[1]->SerialLinkReceive(got, sizeof got, &length)) length = 0;
    }
    const uint8_t expected[kSerialSetupPacketSize] = {
        101,  'B',  'e',  'r',  't', 0, 0, 0, 0, 0, 0, 0, 0,  // command, name
        2,    0,    0,    0,                                  // version
        1,    5,    3,                                        // house, colour, scenario number
        0x88, 0x13, 0,    0,                                  // credits
        5,    0,    0,    0,                                  // bases and crates
        4,    9,                                              // tech level, units
        0x78, 0x56, 0x34, 0x12,                               // seed
        1,    0,    0,    0,                                  // special options
        4,    0,    0,    0,                                  // game speed
        0,    0,    0,    0,                                  // response time (nothing sent before)
        0,    0,    0,    0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  // chat
        0,                                                       // link kind: null-modem host
    };
    ASSERT_EQ(length, kSerialSetupPacketSize);
    EXPECT_EQ(std::vector<uint8_t>(got, got + length), std::vector<uint8_t>(expected, expected + length));
}

TEST_F(SerialSetupTest, AJoinerOnTheHostsColourTakesTheNextAndBothStart) {
    Open(5, 5);
    // Start before the joiner is heard is refused.
    EXPECT_EQ(host_->Start(), 291);
    EXPECT_EQ(screens_[0].boxes, std::vector<int32_t>{291});
    Run(400, [this] { return host_->OtherHeard() && host_->OtherColor() != 5; });
    EXPECT_EQ(states_[1].PlayerColor, 0);  // 5 wraps to 0
    EXPECT_EQ(host_->OtherColor(), 0);
    EXPECT_STREQ(host_->OtherName(), "Ernie");
    EXPECT_STREQ(join_->OtherName(), "Bert");

    join_->SendChat("hello there");
    Run(60, [this] { return !screens_[0].lines.empty(); });
    EXPECT_EQ(screens_[0].lines, std::vector<std::string>{"Ernie: hello there"});

    ASSERT_EQ(host_->Start(), 0);
    const int32_t host_lead = FrameLead;
    EXPECT_EQ(PlayerCount, 2);
    SerialSetupEnd joined = SerialSetupEnd::GoOn;
    for (int tick = 0; tick < 300 && joined == SerialSetupEnd::GoOn; ++tick) {
        joined = join_->Step();
        Pass();
    }
    EXPECT_EQ(joined, SerialSetupEnd::Started);
    EXPECT_EQ(FrameLead, host_lead);
    EXPECT_EQ(states_[1].RandomSeed, states_[0].RandomSeed);
    EXPECT_EQ(ScenarioNumber, 1u);
    EXPECT_EQ(PlayerIds[0], 0x00);
    EXPECT_EQ(PlayerIds[1], 0x50);
}

TEST_F(SerialSetupTest, AGameStillRunningOnTheOtherSideShowsItNotReady) {
    Open(0, 1);
    Run(100, [this] { return host_->OtherHeard(); });
    // A lockstep packet (an event's type byte below 24), longer than a setup packet.
    uint8_t frame_info[200] = {8};
    links_[1]->SerialLinkSend(frame_info, sizeof frame_info, false);
    Run(30, [this] { return host_->OtherNotReady(); });
    EXPECT_TRUE(host_->OtherNotReady());
    // Any setup message clears the mark again.
    Run(100, [this] { return !host_->OtherNotReady(); });
    EXPECT_FALSE(host_->OtherNotReady());
}

TEST_F(SerialSetupTest, AnOversizeSetupPacketIsRefused) {
    Open(0, 1);
    uint8_t oversize[150];
    std::memset(oversize, 'x', sizeof oversize);
    oversize[0] = static_cast<uint8_t>(SerialCommand::GameOptions);
    links_[1]->SerialLinkSend(oversize, sizeof oversize, true);
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_EQ(host_->Step(), SerialSetupEnd::GoOn);
        Pass();
    }
    EXPECT_FALSE(host_->OtherHeard());
}

TEST_F(SerialSetupTest, SignOffAndSilenceEndTheSetup) {
    Open(0, 1);
    Run(100, [this] { return host_->OtherHeard(); });
    join_->Finish(SerialSetupEnd::Cancelled);
    SerialSetupEnd end = SerialSetupEnd::GoOn;
    for (int tick = 0; tick < 200 && end == SerialSetupEnd::GoOn; ++tick) {
        end = host_->Step();
        Pass();
    }
    EXPECT_EQ(end, SerialSetupEnd::Lost);
    EXPECT_EQ(screens_[0].boxes, std::vector<int32_t>{serial_text::kSignedOff});
}

// The passes the host's dialog lasts after the joiner goes silent: lost, with text 333.
TEST_F(SerialSetupTest, SilenceOf1200TicksBeforeTheFirstMessage) {
    const int passes = Silence(false);
    EXPECT_GE(passes, 1200);
    EXPECT_LE(passes, 1202);
}

TEST_F(SerialSetupTest, SilenceOf600TicksAfterIt) {
    const int passes = Silence(true);
    EXPECT_GE(passes, 560);
    EXPECT_LE(passes, 602);
}

TEST_F(SerialSetupTest, TwoHostsEndWithNoResponse) {
    Open(0, 1);
    Game(1).SetKind(SerialLinkKind::NullModemHost);
    join_ = std::make_unique<SerialSetup>(Game(1), true);
    join_->Open();
    const auto [a, b] = Run(200);
    EXPECT_TRUE(a == SerialSetupEnd::Lost || b == SerialSetupEnd::Lost);
    EXPECT_EQ(screens_[0].boxes.size() + screens_[1].boxes.size(), 1u);
    const auto& boxes = screens_[0].boxes.empty() ? screens_[1].boxes : screens_[0].boxes;
    EXPECT_EQ(boxes.front(), serial_text::kNoResponse);
}

// The sign-off crosses the link as it was sent, twice; the lockstep takes it as the other player
// signing off.
TEST_F(SerialPair, TheOtherMachinesSignOffReachesTheLockstepAsSent) {
    PlayerId = 0x00;
    PlayerCount = 2;
    PlayerIds[0] = 0x00;
    PlayerIds[1] = 0x31;
    SerialLockstepTransport transport(Game(0));
    Game(1).SerialSignOff();
    uint8_t buffer[256];
    int length = 0;
    uint8_t from = 0;
    int sign_offs = 0;
    for (int tick = 0; tick < 20; ++tick) {
        while (transport.Receive(buffer, sizeof buffer, &length, &from)) {
            EXPECT_TRUE(IsSerialSignOff(buffer, length));
            EXPECT_EQ(from, 0x31);
            ++sign_offs;
        }
        Pass();
    }
    EXPECT_EQ(sign_offs, 2);
    EXPECT_EQ(PlayerCount, 2);
}

// ---------------------------------------------------------------------------------------------------
// Modem calls.

class ModemCallTest : public testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"COM1", "COM2"}) platform::SetSetting(name, "");
    }
    VirtualTicks ticks_;
    SerialLink link_{16, 16, 202, 0x1234};
    MultiplayerState state_;
    TestSerialScreen screen_;
};

TEST_F(ModemCallTest, AModemSilentAt14400IsTriedAgainAt19200AndKeepsIt) {
    platform::SetSetting("COM1", "modem");
    SerialGame game(link_, state_, screen_);
    SerialSettings settings;
    settings.port = 0x3F8;
    settings.irq = 4;
    settings.baud = 14400;
    ASSERT_TRUE(game.OpenSerialPort(settings));
    platform::HayesModem::Profile silent;
    silent.silent = true;
    link_.Port()->Modem()->SetProfile(silent);
    std::snprintf(game.DialString, sizeof game.DialString, "127.0.0.1:1");
    EXPECT_FALSE(game.DialModemGame(settings, false));
    EXPECT_EQ(settings.baud, 19200);
    EXPECT_EQ(game.LastCallSettings.baud, 19200);
    ASSERT_NE(link_.Port(), nullptr);
    EXPECT_EQ(link_.Port()->Baud(), 19200);
    // The modem answered at the new rate, and the call went out at it (to nobody: busy).
    const std::vector<std::string>& commands = link_.Port()->Modem()->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT127.0.0.1:1"), commands.end());
    EXPECT_EQ(screen_.boxes, std::vector<int32_t>{serial_text::kBusy});
    EXPECT_TRUE(link_.ModemServiceOn());
    link_.SerialLinkClose();
}

TEST_F(ModemCallTest, ACallMadeAgainWhileTheCarrierStaysReturnsAtOnce) {
    platform::SetSetting("COM1", "pty");
    SerialGame game(link_, state_, screen_);
    SerialSettings settings;
    settings.port = 0x3F8;
    settings.irq = 4;
    settings.baud = 9600;
    ASSERT_TRUE(game.OpenSerialPort(settings));
    // A pseudo-terminal's master always reports carrier, as a line that is still up.
    ASSERT_NE(link_.Port()->ModemStatus() & platform::kModemStatusCarrier, 0);
    EXPECT_TRUE(game.DialModemGame(settings, true));
    EXPECT_TRUE(screen_.boxes.empty());
    EXPECT_TRUE(link_.ModemServiceOn());
    link_.SerialLinkClose();
}

}  // namespace
