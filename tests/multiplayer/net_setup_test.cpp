#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/special_options.h"
#include "flow/main_loop.h"
#include "multiplayer/net_host.h"
#include "multiplayer/net_join.h"
#include "multiplayer/network_transport.h"
#include "objects/building_type.h"
#include "tests/multiplayer/net_machines.h"
#include "world/house.h"
#include "world/lockstep.h"
#include "world/scenario.h"

namespace {

const std::vector<int32_t> kScenarios = {1, 2, 5};

class NetSetupTest : public testing::Test {
  protected:
    explicit NetSetupTest(int count = 5) : net_(count) {
        for (int i = 0; i < net_.Count(); ++i) net_[i].game->UseScenarioNumbers(&kScenarios);
        SetSixPlayers(false);
        CompatibilityMode = false;
    }

    NetJoinSetup& Join(int i) { return *net_[i].join; }
    NetHostSetup& HostOf(int i) { return *net_[i].host; }

    // Machine 0 hosts "Host" in colour 2; the others look for games.
    void HostAndLook(int joiners) {
        net_.Setup(0, "Host", 2);
        net_.Host(0);
        const char* names[] = {"Anna", "Bert", "Cara", "Dave"};
        for (int i = 1; i <= joiners; ++i) net_.Setup(i, names[i - 1], i);
        ASSERT_TRUE(net_.RoundsUntil([&] {
            for (int i = 1; i <= joiners; ++i) {
                if (Join(i).Games().empty() || Join(i).CurrentRow() != 0) return false;
            }
            return true;
        }));
    }
    void JoinAndWait(int i) {
        ASSERT_EQ(Join(i).Join(), 0);
        ASSERT_TRUE(net_.RoundsUntil([&] { return Join(i).State() != JoinState::Asked; })) << i;
    }
    // The next global message machine i receives (other than pings and options), taken raw.
    std::vector<GlobalCommand> TakeAnswers(int i, int rounds) {
        std::vector<GlobalCommand> got;
        for (int r = 0; r < rounds; ++r) {
            net_.Round();
            GlobalPacket packet;
            IpxAddress sender;
            while (net_[i].game->ReceivePacket(&packet, &sender)) {
                if (packet.command != GlobalCommand::Ping && packet.command != GlobalCommand::GameOptions &&
                    packet.command != GlobalCommand::PlayerAnswer &&
                    packet.command != GlobalCommand::GameAnswer)
                    got.push_back(packet.command);
            }
        }
        return got;
    }
    void SendRaw(int from, int to, GlobalCommand command, const char* name, int32_t color = 0) {
        GlobalPacket packet;
        packet.command = command;
        CopyNetName(packet.name, name);
        packet.color = color;
        packet.frame_lead = 5;
        net_[from].game->Send(packet, true, net_.AddressOf(to));
    }

    NetMachines net_;
};

TEST_F(NetSetupTest, TheHostAcceptsRefusesAndGivesColours) {
    HostAndLook(4);
    EXPECT_STREQ(Join(1).Games()[0].name, "Host");
    EXPECT_TRUE(Join(1).Games()[0].open);

    // Anna wants the host's colour 2 and gets the lowest free one.
    net_[1].state.PreferredColor = 2;
    net_[1].join->ChooseColor(2);
    JoinAndWait(1);
    EXPECT_EQ(Join(1).State(), JoinState::Accepted);
    EXPECT_EQ(net_[1].state.PlayerColor, 0);
    EXPECT_STREQ(net_[1].state.Connection.GameName, "Host");
    ASSERT_EQ(HostOf(0).Players().size(), 1u);
    EXPECT_EQ(HostOf(0).Players()[0].color, 0);

    // The same name from another machine is refused; a repeated "Join?" from Anna gets no answer.
    SendRaw(2, 0, GlobalCommand::JoinQuery, "Anna", 4);
    EXPECT_EQ(TakeAnswers(2, 20), (std::vector<GlobalCommand>{GlobalCommand::Reject}));
    SendRaw(1, 0, GlobalCommand::JoinQuery, "Anna", 0);
    net_[1].join.reset();  // its packets are read raw now
    EXPECT_EQ(TakeAnswers(1, 20), std::vector<GlobalCommand>{});
    EXPECT_EQ(HostOf(0).Players().size(), 1u);

    // With four players at most, the fourth joiner is refused.
    JoinAndWait(2);
    JoinAndWait(3);
    EXPECT_EQ(HostOf(0).Players().size(), 3u);
    JoinAndWait(4);
    EXPECT_EQ(Join(4).State(), JoinState::Refused);
    EXPECT_STREQ(net_[4].state.Connection.GameName, "");
    EXPECT_EQ(HostOf(0).Players().size(), 3u);
    // Every player has a colour of its own.
    std::vector<int> colors = {net_[0].state.PlayerColor};
    for (const PlayerListEntry& player : HostOf(0).Players()) colors.push_back(player.color);
    std::sort(colors.begin(), colors.end());
    EXPECT_EQ(std::unique(colors.begin(), colors.end()), colors.end());
}

// A player is tied to the address it joined from. Machine 3 plays no part and forges; machine 1 is
// Anna, and tries a second player from its own address.
TEST_F(NetSetupTest, APlayerSpeaksOnlyFromItsOwnAddressAndAnAddressHoldsOnePlayer) {
    HostAndLook(2);
    JoinAndWait(1);
    ASSERT_EQ(Join(1).State(), JoinState::Accepted);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).Players().size() == 2; }));

    // A second name from Anna's address is refused, and so is Anna's name from machine 3.
    SendRaw(1, 0, GlobalCommand::JoinQuery, "Zed", 5);
    SendRaw(3, 0, GlobalCommand::JoinQuery, "Anna", 5);
    for (int r = 0; r < 20; ++r) net_.Round();
    ASSERT_EQ(HostOf(0).Players().size(), 1u);
    EXPECT_STREQ(HostOf(0).Players()[0].name, "Anna");

    const auto forge = [&](int from, GlobalCommand command, const char* name) {
        GlobalPacket packet = MakeGlobalPacket(command, name);
        std::snprintf(packet.text, sizeof packet.text, "forged");
        packet.game_crc = StringCrc("Host");
        packet.color = 4;
        net_[from].game->Send(packet, true, net_.AddressOf(1));
        net_[from].game->Send(packet, true, net_.AddressOf(0));
    };
    // Chat under the host's and under Anna's name from machine 3; a "Player!" of the game under the
    // host's name, and under a new name, from machine 3; one under another name from the host's
    // address would rename the host.
    forge(3, GlobalCommand::Message, "Host");
    forge(3, GlobalCommand::Message, "Anna");
    forge(3, GlobalCommand::PlayerAnswer, "Host");
    forge(3, GlobalCommand::PlayerAnswer, "Anna");
    forge(0, GlobalCommand::PlayerAnswer, "Ghost");
    for (int r = 0; r < 20; ++r) net_.Round();
    EXPECT_TRUE(net_[0].screen->lines.empty());
    EXPECT_TRUE(net_[1].screen->lines.empty());
    std::vector<std::string> names;
    for (const PlayerListEntry& player : Join(1).Players()) names.push_back(player.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Host"}));

    // The players' own chat still reaches the others, each in its own colour.
    Join(1).SendChat("from Anna");
    HostOf(0).SendChat("from Host");
    ASSERT_TRUE(net_.RoundsUntil(
        [&] { return net_[0].screen->lines.size() >= 2 && net_[1].screen->lines.size() >= 2; }));
    EXPECT_EQ(net_[0].screen->lines.back().text, "Anna: from Anna");
    EXPECT_EQ(net_[0].screen->lines.back().color, PlayerTextColor[net_[1].state.PlayerColor]);
}

TEST_F(NetSetupTest, JoinChecksRefuseBeforeAnythingIsSent) {
    net_.Setup(1, "Anna", 1);
    EXPECT_EQ(Join(1).Join(), setup_text::kNoGameSelected);
    EXPECT_EQ(net_[1].screen->boxes, (std::vector<int32_t>{setup_text::kNoGameSelected}));
    // A version-2 game cannot be joined under the compatibility switch, a version-1 game only under it.
    HostAndLook(2);
    CompatibilityMode = true;
    EXPECT_EQ(Join(1).Join(), setup_text::kNewerVersion);
    Join(1).SetEditedName("");
    EXPECT_EQ(Join(1).Join(), setup_text::kNoName);
    Join(1).SetEditedName("Anna");
    EXPECT_EQ(Join(1).State(), JoinState::Looking);

    // The host's answers now announce version 1; Bert, without the switch, is refused by version.
    net_.Setup(2, "Bert", 2);
    ASSERT_TRUE(net_.RoundsUntil([&] { return !Join(2).Games().empty() && Join(2).CurrentRow() == 0; }));
    EXPECT_EQ(Join(2).Games()[0].version, 1);
    CompatibilityMode = false;
    EXPECT_EQ(Join(2).Join(), setup_text::kOlderVersion);
    // A name like a player's of the game is refused without regard to case.
    CompatibilityMode = true;
    JoinAndWait(2);
    ASSERT_EQ(Join(2).State(), JoinState::Accepted);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).Players().size() == 2; }));
    Join(1).SetEditedName("bERT");
    EXPECT_EQ(Join(1).Join(), setup_text::kNameTaken);
    // The new-game button refuses a game's name in any case.
    Join(1).SetEditedName("HOST");
    EXPECT_EQ(Join(1).NewGame(), setup_text::kGameNameTaken);
    CompatibilityMode = false;
}

TEST_F(NetSetupTest, OptionsReachTheJoinersAndOnlyTheHostStartsTheGame) {
    GameSpeed = 2;  // the host's own game speed
    HostAndLook(2);
    JoinAndWait(1);
    JoinAndWait(2);
    NetHostSetup& host = HostOf(0);
    // Bases on at the first dialog: 6 units of 0 to 12. Off: 6 → 25; the carry of the case.
    net_[0].state.BasesOn = 0;
    net_[0].state.UnitCount = 10;
    host.ToggleBases();
    EXPECT_EQ(net_[0].state.UnitCount, 2);
    host.ToggleBases();
    EXPECT_EQ(net_[0].state.UnitCount, 9);
    EXPECT_EQ(host.SetCredits(12345), 9999);
    EXPECT_EQ(host.SetCredits(-5), 0);
    host.SetCredits(4500);
    host.ToggleMineral();
    host.StepOpponents();
    host.StepOpponents();  // capture the flag
    host.SetTechGauge(9);
    host.ChooseScenario(2);
    ASSERT_TRUE(net_.RoundsUntil(
        [&] { return net_[2].state.Credits == 4500 && net_[2].state.Connection.ScenarioIndex == 2; }));
    const MultiplayerState& bert = net_[2].state;
    EXPECT_EQ(bert.UnitCount, 9);
    EXPECT_EQ(bert.BasesOn, 0);
    EXPECT_EQ(bert.MineralOn, 1);
    EXPECT_EQ(bert.ComputerPlayersOn, 0);
    EXPECT_EQ(bert.TechLevel, 7);
    EXPECT_EQ(bert.RandomSeed, net_[0].state.RandomSeed);
    // The host's game speed becomes every machine's when the game starts.
    EXPECT_EQ(bert.GameSpeed, 2);
    GameSpeed = kDefaultGameSpeed;
    ApplyMultiplayerOptions(bert);
    EXPECT_EQ(GameSpeed, 2);
    GameSpeed = kDefaultGameSpeed;
    EXPECT_EQ(bert.SpecialOptions & (kSpecialCaptureTheFlag | kSpecialMineralGrows | kSpecialMineralSpreads),
              kSpecialCaptureTheFlag | kSpecialMineralGrows | kSpecialMineralSpreads);

    // A "GO!" from a machine that is not the host changes nothing.
    SendRaw(2, 1, GlobalCommand::Go, "");
    for (int r = 0; r < 30; ++r) net_.Round();
    EXPECT_EQ(Join(1).State(), JoinState::Accepted);

    // Chat reaches the others.
    Join(1).SendChat("hello all");
    ASSERT_TRUE(
        net_.RoundsUntil([&] { return !net_[2].screen->lines.empty() && !net_[0].screen->lines.empty(); }));
    EXPECT_EQ(net_[2].screen->lines.back().text, "Anna: hello all");
    EXPECT_EQ(net_[2].screen->lines.back().color, PlayerTextColor[net_[1].state.PlayerColor]);

    ASSERT_EQ(host.Start(), 0);
    const int32_t lead = FrameLead;
    EXPECT_GE(lead, 2);
    std::vector<uint8_t> host_ids(PlayerIds, PlayerIds + 3);
    EXPECT_EQ(PlayerCount, 3);
    EXPECT_TRUE(std::is_sorted(host_ids.begin(), host_ids.end()));
    EXPECT_EQ(net_[0].manager->IpxConnectionCount(), 2);
    host.Close();
    net_[0].host.reset();

    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(net_.RoundsUntil([&] { return Join(i).State() == JoinState::Starting; })) << i;
        FrameLead = 0;
        ASSERT_EQ(Join(i).Finish(), 0);
        EXPECT_EQ(std::vector<uint8_t>(PlayerIds, PlayerIds + 3), host_ids) << i;
        EXPECT_EQ(PlayerCount, 3);
        EXPECT_EQ(PlayerId, net_[i].state.PlayerId());
        EXPECT_EQ(ScenarioNumber, 5u);
        EXPECT_EQ(net_[i].manager->IpxConnectionCount(), 2);
        Join(i).Close();
    }

    // Over the connections, every machine hears every other under the id the player table gives it.
    std::vector<std::unique_ptr<IpxLockstepTransport>> transports;
    for (int i = 0; i < 3; ++i) {
        transports.push_back(std::make_unique<IpxLockstepTransport>(*net_[i].game));
        const uint8_t own = net_[i].state.PlayerId();
        transports.back()->Send(&own, 1, true);
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> heard;
        for (int r = 0; r < 20; ++r) {
            net_.ServiceAll();
            uint8_t buffer[533];
            int length = 0;
            uint8_t from = 0;
            while (transports[static_cast<size_t>(i)]->Receive(buffer, sizeof buffer, &length, &from)) {
                EXPECT_EQ(buffer[0], from);
                heard.push_back(from);
            }
        }
        std::vector<uint8_t> others;
        for (uint8_t id : host_ids) {
            if (id != net_[i].state.PlayerId()) others.push_back(id);
        }
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(heard, others) << i;
    }
}

// The network may bring the host's options before its "Join!", and its "GO!" before the options: the
// joiner takes the options it was sent whatever comes first, starts only with them, and leaves as
// refused (text 270's state) when they never come, rather than play a game of its own options.
TEST_F(NetSetupTest, AJoinerTakesTheHostsOptionsWhateverComesFirstAndNeverStartsWithoutThem) {
    HostAndLook(2);
    // Machine 0 answers by hand from here on, in the order a network may bring its messages.
    net_[0].host.reset();
    const auto send = [&](int to, const GlobalPacket& packet) {
        net_[0].game->Send(packet, true, net_.AddressOf(to));
    };
    // Rounds of the joiners' dialogs, machine 0's channel serviced in each.
    const auto until = [&](const std::function<bool()>& done, int most = 600) {
        return net_.RoundsUntil(
            [&] {
                net_[0].manager->IpxService();
                return done();
            },
            most);
    };
    GlobalPacket options = MakeGlobalPacket(GlobalCommand::GameOptions, "");
    options.scenario = 5;
    options.credits = 4321;
    options.unit_count = 7;
    options.tech_level = 3;
    options.seed = 777;
    GlobalPacket accept = MakeGlobalPacket(GlobalCommand::JoinAnswer, "Host");
    accept.color = 4;
    GlobalPacket go = MakeGlobalPacket(GlobalCommand::Go, "");
    go.frame_lead = 3;

    // Joiner 1: the options before the answer.
    ASSERT_EQ(Join(1).Join(), 0);
    send(1, options);
    until([] { return false; }, 10);
    EXPECT_EQ(Join(1).State(), JoinState::Asked);
    EXPECT_NE(net_[1].state.Credits, 4321);
    send(1, accept);
    ASSERT_TRUE(until([&] { return Join(1).State() == JoinState::Accepted; }));
    EXPECT_TRUE(Join(1).OptionsReceived());
    EXPECT_EQ(net_[1].state.Credits, 4321);
    EXPECT_EQ(net_[1].state.RandomSeed, 777u);
    EXPECT_EQ(net_[1].state.Connection.ScenarioIndex, 2);

    // Joiner 2: the answer, then "GO!" before the options: it waits for them, then starts.
    ASSERT_EQ(Join(2).Join(), 0);
    send(2, accept);
    ASSERT_TRUE(until([&] { return Join(2).State() == JoinState::Accepted; }));
    send(2, go);
    until([] { return false; }, 60);
    EXPECT_EQ(Join(2).State(), JoinState::Accepted);
    EXPECT_FALSE(Join(2).OptionsReceived());
    send(2, options);
    ASSERT_TRUE(until([&] { return Join(2).State() == JoinState::Starting; }));
    EXPECT_EQ(net_[2].state.RandomSeed, 777u);
    EXPECT_EQ(FrameLead, 3);

    // Joiner 1 again, in a game whose options never come after its "GO!": it is not started.
    ASSERT_FALSE(Join(1).Cancel());
    ASSERT_TRUE(until([&] { return !Join(1).Games().empty(); }));
    ASSERT_EQ(Join(1).Join(), 0);
    send(1, accept);
    ASSERT_TRUE(until([&] { return Join(1).State() == JoinState::Accepted; }));
    EXPECT_FALSE(Join(1).OptionsReceived());
    send(1, go);
    ASSERT_TRUE(until([&] { return Join(1).State() != JoinState::Accepted; }, 1000));
    EXPECT_EQ(Join(1).State(), JoinState::Refused);
    EXPECT_EQ(net_[1].state.Connection.GameName[0], 0);
}

// The host's channel may be full when a player asks to join (several join at once, or messages wait
// for a player that does not answer): its answer and the options still reach the player once there is
// room.
TEST_F(NetSetupTest, TheHostsAnswerAndOptionsReachAJoinerThoughItsSendQueueWasFull) {
    HostAndLook(1);
    // Ten messages for a machine that is not there fill the host's send queue until their time-out.
    const uint8_t network[4] = {};
    const uint8_t nobody[6] = {127, 0, 0, 99, 0x40, 0x00};
    for (int i = 0; i < 10; ++i)
        net_[0].game->Send(MakeGlobalPacket(GlobalCommand::Ping, ""), true, IpxAddress(network, nobody));
    ASSERT_FALSE(
        net_[0].game->Send(MakeGlobalPacket(GlobalCommand::Ping, ""), true, IpxAddress(network, nobody)));
    ASSERT_EQ(Join(1).Join(), 0);
    ASSERT_TRUE(net_.RoundsUntil(
        [&] { return Join(1).State() == JoinState::Accepted && Join(1).OptionsReceived(); }, 2000));
    EXPECT_EQ(net_[1].state.RandomSeed, net_[0].state.RandomSeed);
}

TEST_F(NetSetupTest, AJoinerWithoutTheScenarioSignsOff) {
    HostAndLook(1);
    const std::vector<int32_t> none = {3};
    net_[1].game->UseScenarioNumbers(&none);
    JoinAndWait(1);
    const uint32_t accepted = net_.Now();
    // The start waits at least 60 ticks after the last accepted join.
    ASSERT_EQ(HostOf(0).Start(), 0);
    EXPECT_GE(net_.Now() - accepted, 58u);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).State() == JoinState::Starting; }));
    EXPECT_TRUE(Join(1).OptionsReceived());
    EXPECT_EQ(net_[1].state.Connection.ScenarioIndex, -1);
    EXPECT_EQ(Join(1).Finish(), -1);
    EXPECT_EQ(net_[1].screen->boxes, (std::vector<int32_t>{setup_text::kScenarioMissing}));
    EXPECT_EQ(net_[1].manager->IpxConnectionCount(), 0);
    ASSERT_TRUE(net_.RoundsUntil([&] { return HostOf(0).Players().empty(); }));
}

TEST_F(NetSetupTest, ARemovedPlayerMayJoinAgain) {
    HostAndLook(1);
    JoinAndWait(1);
    EXPECT_EQ(HostOf(0).RemovePlayer(0), setup_text::kCannotRemoveHost);
    EXPECT_EQ(HostOf(0).RemovePlayer(2), setup_text::kNotAPlayer);
    EXPECT_EQ(net_[0].screen->boxes,
              (std::vector<int32_t>{setup_text::kCannotRemoveHost, setup_text::kNotAPlayer}));
    EXPECT_EQ(HostOf(0).RemovePlayer(1), 0);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).State() == JoinState::Refused; }));
    ASSERT_TRUE(net_.RoundsUntil([&] { return HostOf(0).Players().empty(); }));
    EXPECT_TRUE(Join(1).Players().empty() || !Join(1).Players()[0].address.IsBroadcast());
    EXPECT_EQ(HostOf(0).Start(), setup_text::kNobodyJoined);
    JoinAndWait(1);
    EXPECT_EQ(Join(1).State(), JoinState::Accepted);
    // The joined player cancels: it leaves the game and looks again.
    EXPECT_FALSE(Join(1).Cancel());
    EXPECT_EQ(Join(1).State(), JoinState::Looking);
    ASSERT_TRUE(net_.RoundsUntil([&] { return HostOf(0).Players().empty(); }));
}

// A machine announcing game after game under new names: the joiner keeps as many as it holds, each
// new one pushing out the one heard longest ago, and the game it looks at stays.
TEST_F(NetSetupTest, AFloodOfGameNamesPushesOutTheGamesHeardLongestAgo) {
    HostAndLook(1);
    const int flood = static_cast<int>(kGamesHeld) + 20;
    const auto heard = [&](const std::string& name) {
        for (const GameListEntry& game : Join(1).Games())
            if (name == game.name) return true;
        return false;
    };
    for (int n = 0; n < flood; ++n) {
        const std::string name = "G" + std::to_string(n);
        SendRaw(2, 1, GlobalCommand::GameAnswer, name.c_str());
        for (int r = 0; r < 50 && !heard(name); ++r) {
            net_.ServiceAll();
            net_.Round();
        }
        ASSERT_TRUE(heard(name)) << n;
    }
    EXPECT_EQ(Join(1).Games().size(), kGamesHeld);
    ASSERT_GE(Join(1).CurrentRow(), 0);
    EXPECT_STREQ(Join(1).Games()[static_cast<size_t>(Join(1).CurrentRow())].name, "Host");
    // The host and the last 63 names stay: the first 21 went, oldest first.
    for (int n = 0; n < flood; ++n) EXPECT_EQ(heard("G" + std::to_string(n)), n > 20) << n;
}

TEST_F(NetSetupTest, AnOlderBuildLearnsItselfFromItsOwnAnswer) {
    EXPECT_TRUE(JoinKeepsOwnEntry(GameVersion::V122));
    EXPECT_FALSE(JoinKeepsOwnEntry(GameVersion::V120));
    EXPECT_FALSE(JoinKeepsOwnEntry(GameVersion::V107));
    HostAndLook(1);
    net_[1].join = std::make_unique<NetJoinSetup>(*net_[1].game, GameVersion::V120);
    net_[1].join->Open();
    ASSERT_TRUE(net_.RoundsUntil([&] { return !Join(1).Games().empty() && Join(1).CurrentRow() == 0; }));
    JoinAndWait(1);
    ASSERT_EQ(Join(1).State(), JoinState::Accepted);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).Players().size() == 2; }));
    bool own_heard = false;
    for (const PlayerListEntry& player : Join(1).Players()) {
        EXPECT_FALSE(player.address.IsBroadcast());
        if (std::strcmp(player.name, "Anna") == 0) own_heard = player.address.Equals(net_.AddressOf(1));
    }
    EXPECT_TRUE(own_heard);
    ASSERT_EQ(HostOf(0).Start(), 0);
    ASSERT_TRUE(net_.RoundsUntil([&] { return Join(1).State() == JoinState::Starting; }));
    ASSERT_EQ(Join(1).Finish(), 0);
    EXPECT_EQ(PlayerCount, 2);
    EXPECT_EQ(net_[1].manager->IpxConnectionCount(), 1);
}

}  // namespace
