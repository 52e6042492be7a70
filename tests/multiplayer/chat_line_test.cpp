/*
 * Sends chat lines from one simulated machine and checks which of the others receive them, and
 * with what fields. SetUp gives machine 0 its names, its colour and a connection to each of the
 * two others; SendNetworkChat then queues a line, and Received services the whole network to
 * deliver it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/chat_line.h"
#include "multiplayer/network_game.h"
#include "tests/multiplayer/net_machines.h"

namespace {

// Machine 0 plays with machines 1 and 2 and types a chat line.
class ChatLineTest : public testing::Test {
  protected:
    ChatLineTest() : net_(3) {}
    void SetUp() override {
        for (int i = 0; i < 3; ++i) net_[i].state.Connection.InNetSetup = false;
        CopyNetName(net_[0].state.PlayerName, "Host");
        CopyNetName(net_[0].state.Connection.GameName, "Host");
        net_[0].state.PlayerColor = 2;
        ASSERT_TRUE(net_[0].manager->IpxCreateConnection(0x01, "Anna", net_.AddressOf(1)));
        ASSERT_TRUE(net_[0].manager->IpxCreateConnection(0x31, "Bert", net_.AddressOf(2)));
    }
    // What machine i receives within a few rounds.
    std::vector<GlobalPacket> Received(int i) {
        std::vector<GlobalPacket> got;
        // Every round services all machines, so a call for machine 1 also carries machine 2's
        // packets; those wait in its queue until they are read.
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

TEST_F(ChatLineTest, ALineGoesToEveryPlayerOrToOne) {
    // A default IpxAddress stands for every player; a real address picks out one.
    SendNetworkChat(*net_[0].game, net_[0].state, IpxAddress(), "hold the bridge");
    for (const int i : {1, 2}) {
        const std::vector<GlobalPacket> got = Received(i);
        ASSERT_EQ(got.size(), 1u) << i;
        EXPECT_EQ(got[0].command, GlobalCommand::Message);
        EXPECT_STREQ(got[0].name, "Host");
        EXPECT_STREQ(got[0].text, "hold the bridge");
        EXPECT_EQ(got[0].sender_id, net_[0].state.PlayerId());
        EXPECT_EQ(got[0].game_crc, StringCrc("Host"));
    }
    SendNetworkChat(*net_[0].game, net_[0].state, net_.AddressOf(2), "only you");
    // Asked first, so the line has had six rounds to arrive wrongly before machine 2 is read.
    EXPECT_TRUE(Received(1).empty());
    const std::vector<GlobalPacket> got = Received(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_STREQ(got[0].text, "only you");
}

}  // namespace
