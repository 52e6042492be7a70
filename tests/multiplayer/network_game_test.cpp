/*
 * Several machines run in one process on a simulated network, and a packet sent by one is followed
 * to what another receives, shows or removes. Nothing moves by itself: a test sends, then calls
 * ServiceAll for a few rounds and reads the receiving side through ReceivePacket, HandlePlayPacket
 * or the lockstep transport. Each machine has its own state, manager and screen, but the player
 * tables (PlayerCount, PlayerIds and the rest) are globals shared by them all, so the play tests
 * let only machine 0 act on what arrives. The waiting box is checked both as pixels on the visible
 * page and as plain text and measurements.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/surface.h"
#include "multiplayer/network_game.h"
#include "multiplayer/network_transport.h"
#include "tests/multiplayer/net_machines.h"
#include "world/scenario.h"

namespace {

class NetworkGameTest : public testing::Test {
  protected:
    NetworkGameTest() : net_(4) {}

    GlobalPacket Query(GlobalCommand command, const char* name = "") {
        GlobalPacket packet;
        packet.command = command;
        CopyNetName(packet.name, name);
        return packet;
    }
    // What machine 0 receives within a few rounds.
    std::vector<GlobalPacket> Received(int i = 0) {
        // Packets gather over all six rounds instead of stopping at the first, so a second copy
        // would break the size checks. The fixed number of rounds also lets a test of silence end.
        std::vector<GlobalPacket> got;
        for (int r = 0; r < 6; ++r) {
            net_.ServiceAll();
            GlobalPacket packet;
            IpxAddress sender;
            while (net_[i].game->ReceivePacket(&packet, &sender)) got.push_back(packet);
        }
        return got;
    }

    NetMachines net_;
};

// Each row sets up machine 1 afresh and hands it the query directly, with machine 0 as the sender,
// so only the answer crosses the network. Reading that answer in every row also keeps it from
// being counted in the next.
TEST_F(NetworkGameTest, AnswerGlobalQueryDecisionTable) {
    struct Case {
        const char* what;
        bool stealth, in_setup;
        const char* player;
        const char* game;
        GlobalCommand query;
        const char* asked;
        // Handled does not mean answered: a joiner in setup takes a game query and stays silent,
        // giving true with -1.
        bool handled;
        int answer;  // the command answered, -1 none
        // The flags expected in a game answer: 1 from a host still in setup, 0 from a running
        // game. Rows with another answer or none do not check it.
        uint32_t open;
    };
    const int game_answer = static_cast<int>(GlobalCommand::GameAnswer);
    const int player_answer = static_cast<int>(GlobalCommand::PlayerAnswer);
    const Case cases[] = {
        {"host in setup", false, true, "Host", "Host", GlobalCommand::GameQuery, "", true, game_answer, 1},
        {"joiner in setup", false, true, "Anna", "Host", GlobalCommand::GameQuery, "", true, -1, 0},
        {"running game", false, false, "Anna", "Host", GlobalCommand::GameQuery, "", true, game_answer, 0},
        {"no game", false, true, "Anna", "", GlobalCommand::GameQuery, "", true, -1, 0},
        {"stealth", true, false, "Anna", "Host", GlobalCommand::GameQuery, "", false, -1, 0},
        {"member asked", false, true, "Anna", "Host", GlobalCommand::PlayerQuery, "Host", true, player_answer,
         0},
        {"running member asked", false, false, "Anna", "Host", GlobalCommand::PlayerQuery, "Host", true,
         player_answer, 0},
        {"another game", false, true, "Anna", "Host", GlobalCommand::PlayerQuery, "Other", false, -1, 0},
        {"other case", false, true, "Anna", "Host", GlobalCommand::PlayerQuery, "HOST", false, -1, 0},
        {"stealth member", true, false, "Anna", "Host", GlobalCommand::PlayerQuery, "Host", false, -1, 0},
        {"not a query", false, true, "Host", "Host", GlobalCommand::Ping, "", false, -1, 0},
    };
    for (const Case& c : cases) {
        MultiplayerState& s = net_[1].state;
        s.StealthMode = c.stealth;
        s.Connection.InNetSetup = c.in_setup;
        CopyNetName(s.PlayerName, c.player);
        CopyNetName(s.Connection.GameName, c.game);
        s.PlayerHouse = 1;
        s.PlayerColor = 4;
        EXPECT_EQ(net_[1].game->AnswerGlobalQuery(Query(c.query, c.asked), net_.AddressOf(0)), c.handled)
            << c.what;
        const std::vector<GlobalPacket> got = Received();
        if (c.answer < 0) {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        // An assertion rather than an expectation, because got[0] below needs an element.
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(static_cast<int>(got[0].command), c.answer) << c.what;
        if (got[0].command == GlobalCommand::GameAnswer) {
            // The answer carries the game's name, not the answering player's: in the running game
            // Anna replies, yet the name is Host.
            EXPECT_STREQ(got[0].name, "Host") << c.what;
            EXPECT_EQ(got[0].version, 2u);
            EXPECT_EQ(got[0].flags, c.open) << c.what;
        } else {
            EXPECT_STREQ(got[0].name, "Anna");
            EXPECT_EQ(got[0].house, 1);
            EXPECT_EQ(got[0].color, 4);
            // The checksum is that of the name in capitals, although the query's own name must
            // match in case: asking for HOST was refused above.
            EXPECT_EQ(got[0].game_crc, StringCrc("HOST"));
        }
    }
    // A machine's own query, heard through its broadcast, is answered without acknowledgement.
    CopyNetName(net_[1].state.Connection.GameName, "Host");
    net_[1].state.StealthMode = false;
    EXPECT_TRUE(
        net_[1].game->AnswerGlobalQuery(Query(GlobalCommand::PlayerQuery, "Host"), net_.AddressOf(1)));
    // The queue is looked at before Received runs the network, while the answer is still the first
    // entry waiting to go.
    const SendQueueEntry* answer = net_[1].manager->GlobalConnection()->Queue()->SendEntryAt(0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->buffer[2], kPacketNoAck);
    EXPECT_EQ(Received(1).size(), 1u);
    EXPECT_EQ(net_[1].manager->IpxGlobalPending(), 0);
}

// Machine 0 plays with Anna (machine 1) and Bert (machine 2).
class NetworkPlayTest : public NetworkGameTest {
  protected:
    // Only machine 0 gets connections, one each to machines 1 and 2, under the same ids as in the
    // player table. Machine 3 gets neither and serves as the outsider. The tables are globals that
    // outlive the fixture, so they are filled again for every test.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) net_[i].state.Connection.InNetSetup = false;
        CopyNetName(net_[0].state.Connection.GameName, "Host");
        const char* names[] = {"Host", "Anna", "Bert"};
        const uint8_t ids[] = {0x20, 0x01, 0x31};
        for (int i = 0; i < 3; ++i) {
            PlayerIds[i] = ids[i];
            // Each player has a different house, so a table that fails to move along with the
            // others after a departure shows up.
            PlayerHouseIds[i] = HouseIdOf(10 + i);
            std::snprintf(PlayerNames[i], sizeof PlayerNames[i], "%s", names[i]);
            if (i > 0) {
                ASSERT_TRUE(net_[0].manager->IpxCreateConnection(ids[i], names[i], net_.AddressOf(i)));
            }
        }
        PlayerCount = 3;
        PlayerId = ids[0];
    }
    // The sending machine and the name are separate, so a test can sign off one player from
    // another's address.
    void SignOff(int from, const char* name) {
        GlobalPacket packet = Query(GlobalCommand::SignOff, name);
        net_[from].game->DoubleBroadcast(packet);
        for (int r = 0; r < 6; ++r) {
            net_.ServiceAll();
            net_[0].game->HandlePlayPacket();
        }
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const auto& line : net_[0].screen->lines) lines.push_back(line.text);
        return lines;
    }
};

TEST_F(NetworkPlayTest, DeparturesDuringPlay) {
    // Anna's name from Bert's machine removes nobody.
    SignOff(2, "Anna");
    EXPECT_EQ(PlayerCount, 3);
    EXPECT_EQ(net_[0].manager->IpxConnectionCount(), 2);
    EXPECT_TRUE(Lines().empty());

    SignOff(1, "Anna");
    EXPECT_EQ(PlayerCount, 2);
    // The tables close up over the gap: Bert moves from index 2 to 1, and his name and house must
    // move with his id.
    EXPECT_EQ(std::vector<uint8_t>(PlayerIds, PlayerIds + 2), (std::vector<uint8_t>{0x20, 0x31}));
    EXPECT_STREQ(PlayerNames[1], "Bert");
    EXPECT_EQ(PlayerHouseIds[1], HouseIdOf(12));
    EXPECT_EQ(net_[0].manager->IpxConnectionCount(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Anna left"}));
    EXPECT_EQ(net_[0].screen->lines[0].color, PlayerTextColor[0]);
    EXPECT_EQ(net_[0].screen->lines[0].ticks, 600);

    // The lockstep loses Bert: the last opponent gone, text 670 comes once.
    net_[0].game->NetPlayerLeft(0x31, 1);
    // The second call finds id 0x31 already gone, so it must change no count and add no line.
    net_[0].game->NetPlayerLeft(0x31, 1);
    EXPECT_EQ(PlayerCount, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Anna left", "Bert was lost", "alone"}));
}

TEST_F(NetworkPlayTest, ChatDuringPlayIsOurGamesUnlessAllAreShown) {
    const auto send = [&](const char* game, const char* text, int from = 1, const char* name = "Anna") {
        GlobalPacket packet = Query(GlobalCommand::Message, name);
        std::snprintf(packet.text, sizeof packet.text, "%s", text);
        // The high half of an id picks the text colour: 0x51 gives 5 for an outsider, while Anna's
        // lines keep 0 from her table id 0x01.
        packet.sender_id = 0x51;
        packet.game_crc = StringCrc(game);
        net_[from].game->Send(packet, true, net_.AddressOf(from == 0 ? 1 : 0));
        for (int r = 0; r < 4; ++r) {
            net_.ServiceAll();
            net_[0].game->HandlePlayPacket();
        }
    };
    send("host", "ours");  // the check ignores case
    send("Other", "theirs");
    // A machine that plays no part is nobody of this game, even in its name.
    send("host", "stranger", 3, "Cara");
    net_[0].state.OwnGameMessagesOnly = false;
    send("Other", "all");
    // A line under Anna's name from Bert's machine is nobody's, even with outside lines let in; an
    // outsider under a name of its own now speaks.
    send("host", "forged", 2);
    send("Other", "hello", 3, "Cara");
    // Three of the six lines sent get through. "theirs" and "stranger" came while only the own
    // game's messages were let in, and "forged" came from Bert's address under Anna's name.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Anna: ours", "Anna: all", "Cara: hello"}));
    // A player's line in its colour, whatever colour the line claims; an outsider's in the one it gives.
    EXPECT_EQ(net_[0].screen->lines[0].color, PlayerTextColor[0]);
    EXPECT_EQ(net_[0].screen->lines[2].color, PlayerTextColor[5]);
    // The last line is kept without the speaker's name.
    EXPECT_STREQ(net_[0].state.Connection.LastChatLine, "hello");
}

TEST_F(NetworkPlayTest, TheLockstepTransportUsesTheConnectionsAndTheLockstepBuffer) {
    IpxLockstepTransport transport(*net_[0].game);
    ASSERT_NE(transport.MessageBuffer(), nullptr);
    EXPECT_EQ(transport.MaxMessageLength(), 533);
    EXPECT_EQ(transport.ConnectionCount(), 2);
    EXPECT_EQ(transport.ConnectionIdAt(1), 0x31);
    // SetUp made only machine 0's side of the link; machine 1 needs its own connection back before
    // it can send privately.
    ASSERT_TRUE(net_[1].manager->IpxCreateConnection(0x20, "Host", net_.AddressOf(0)));
    const uint8_t hello[3] = {1, 2, 3};
    net_[1].manager->IpxSendPrivate(hello, 3, true, -1);
    uint8_t buffer[533];
    int length = 0;
    uint8_t from = 0;
    bool got = false;
    for (int r = 0; r < 6 && !got; ++r) {
        net_.ServiceAll();
        got = transport.Receive(buffer, sizeof buffer, &length, &from);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(length, 3);
    // The sender is reported by the id machine 0 gave the connection, not by 0x20, which machine 1
    // uses for its end.
    EXPECT_EQ(from, 0x01);
    // One call must drop both the connection and the player's table entry.
    transport.PlayerLeft(0x01, 0);
    EXPECT_EQ(transport.ConnectionCount(), 1);
    EXPECT_EQ(PlayerCount, 2);
    net_[0].game->StopNetwork();
    // The buffer lasts only as long as the network: the same transport object returned one at the
    // start and returns null after StopNetwork.
    EXPECT_EQ(transport.MessageBuffer(), nullptr);
    EXPECT_STREQ(net_[0].state.Connection.GameName, "");
}

TEST_F(NetworkPlayTest, TheWaitingBoxIsDrawnOnTheVisibleScreenAndKeepsItsPlace) {
    // With the page cleared to 0, a pixel that is not 0 must have been drawn by the call.
    ViewClear(VisiblePage, 0);
    net_[0].game->NetWaitMessage(true, true, 1, 9);
    // Without fonts every line is 0 pixels wide: the box is 10 wide, centred, from y 75, 51 high.
    EXPECT_NE(ViewReadPixel(VisiblePage, 156, 76), 0);
    // The box's last column and row: 155 + 10 - 1 = 164 and 75 + 51 - 1 = 125. The next three
    // checks lie just outside its left, top and bottom edges.
    EXPECT_NE(ViewReadPixel(VisiblePage, 164, 125), 0);
    EXPECT_EQ(ViewReadPixel(VisiblePage, 154, 76), 0);
    EXPECT_EQ(ViewReadPixel(VisiblePage, 160, 74), 0);
    EXPECT_EQ(ViewReadPixel(VisiblePage, 160, 126), 0);
    ViewClear(VisiblePage, 0);
    // No box may be drawn here, and without fonts the line itself leaves no pixels, so the cleared
    // page stays 0.
    net_[0].game->NetWaitMessage(true, false, 1, 8);  // only the seconds' line
    EXPECT_EQ(ViewReadPixel(VisiblePage, 156, 76), 0);
}

TEST(NetWaitBox, LinesAndRectangle) {
    struct Screen : NetScreen {
        const char* Text(int32_t number) override {
            switch (number) {
                case net_text::kWaitingFor: return "Waiting for %s";
                case net_text::kWaiting: return "Waiting";
                case net_text::kSecondsLeft: return "%d seconds";
                default: return "Esc ends the game";
            }
        }
    } screen;
    NetWaitBox box;
    // At 6 pixels a character the widths can be worked out by hand. The seconds are shown one
    // higher than passed, so 14 reads 15 and 0 reads 1.
    BuildNetWaitBox(
        screen, "Anna", 14, [](const char* text) { return static_cast<int32_t>(std::strlen(text) * 6); },
        &box);
    EXPECT_STREQ(box.lines[0], "Waiting for Anna");
    EXPECT_STREQ(box.lines[1], "15 seconds");
    // The widest line sets the width: "Esc ends the game" has 17 characters, one more than
    // "Waiting for Anna". That gives 102 + 10 = 112, and x = 160 - 56 = 104.
    EXPECT_EQ(box.width, 17 * 6 + 10);
    EXPECT_EQ(box.x, 160 - box.width / 2);
    EXPECT_EQ(box.y, 75);
    EXPECT_EQ(box.height, 51);
    // A null name selects the text without a placeholder. Every line measures 40 here, so the
    // width is 40 + 10.
    BuildNetWaitBox(
        screen, nullptr, 0, [](const char*) { return 40; }, &box);
    EXPECT_STREQ(box.lines[0], "Waiting");
    EXPECT_STREQ(box.lines[1], "1 seconds");
    EXPECT_EQ(box.width, 50);
}

}  // namespace
