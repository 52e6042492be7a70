#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "interface/background_work.h"
#include "interface/command_line.h"
#include "net/ipx_manager.h"
#include "platform/settings.h"
#include "tests/support/free_ports.h"
#include "world/game_state.h"

namespace {

std::vector<int32_t> Left;
std::vector<std::string> Shown;
std::vector<uint8_t> Answered;

// A machine alone on a loopback network: it hears its own broadcasts.
class BackgroundWorkTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetSetting("IPX_PORTS", PortList(FreeUdpPorts(1)));
        manager_ = std::make_unique<IpxManager>(46, 533, 10, 8, kIpxGameSocket, kIpxProductId);
        ASSERT_TRUE(manager_->IpxManagerInit());
        uint8_t network[4] = {0, 0, 0, 0};
        const uint8_t alice_node[6] = {1, 2, 3, 4, 5, 6};
        const uint8_t bob_node[6] = {9, 9, 9, 9, 9, 9};
        alice_ = IpxAddress(network, alice_node);
        bob_ = IpxAddress(network, bob_node);
        ASSERT_TRUE(manager_->IpxCreateConnection(3, "ALICE", alice_));
        ASSERT_TRUE(manager_->IpxCreateConnection(4, "BOB", bob_));
        ActiveIpxManager = manager_.get();
        Left.clear();
        Shown.clear();
        Answered.clear();
        GlobalChannel.player_left = [](int32_t id) { Left.push_back(id); };
        GlobalChannel.show_message = [](const char* name, const char* text, uint8_t sender) {
            Shown.push_back(std::string(name) + ":" + text + ":" + std::to_string(sender));
        };
        GlobalChannel.answer_query = [](const uint8_t* packet, int32_t, const IpxAddress&) {
            Answered.push_back(packet[0]);
        };
        GlobalChannel.game_name_check = []() -> uint32_t { return 0x12345678; };
        OwnGameMessagesOnly = 1;
        InNetSetup = false;
    }
    void TearDown() override {
        ActiveIpxManager = nullptr;
        GlobalChannel = GlobalChannelServices();
        GameType = GameMode::Single;
        InNetSetup = false;
        platform::SetSetting("IPX_PORTS", "");
    }

    static std::vector<uint8_t> Packet(uint8_t command, const char* name) {
        std::vector<uint8_t> packet(kGlobalPacketSize, 0);
        packet[0] = command;
        std::memcpy(packet.data() + 1, name, std::min<size_t>(std::strlen(name), kGlobalNameSize));
        return packet;
    }
    static std::vector<uint8_t> Message(const char* name, const char* text, uint32_t check) {
        std::vector<uint8_t> packet = Packet(kGlobalMessage, name);
        std::memcpy(packet.data() + 13, text, std::min<size_t>(std::strlen(text), kGlobalTextSize));
        packet[41] = 0x21;
        WriteLittle32(packet.data() + 42, check);
        return packet;
    }
    void Handle(const std::vector<uint8_t>& packet, const IpxAddress& from) {
        HandleGlobalPacket(packet.data(), static_cast<int32_t>(packet.size()), from);
    }

    std::unique_ptr<IpxManager> manager_;
    IpxAddress alice_;
    IpxAddress bob_;
};

TEST_F(BackgroundWorkTest, SignOffRemovesOnlyTheConnectionOfThatNameAndAddress) {
    Handle(Packet(kGlobalSignOff, "ALICE"), bob_);  // the name of one, the address of another
    EXPECT_TRUE(Left.empty());
    Handle(Packet(kGlobalSignOff, "alice"), alice_);  // names compare exactly
    EXPECT_TRUE(Left.empty());
    Handle(Packet(kGlobalSignOff, "ALICE"), alice_);
    EXPECT_EQ(Left, std::vector<int32_t>{3});
}

TEST_F(BackgroundWorkTest, ChatFromAnotherGameNeedsOutsideMessagesAllowed) {
    Handle(Message("CAROL", "hello", 0x99999999), alice_);
    EXPECT_TRUE(Shown.empty());
    Handle(Message("ALICE", "ours", 0x12345678), alice_);
    OwnGameMessagesOnly = 0;
    Handle(Message("CAROL", "hello", 0x99999999), alice_);
    EXPECT_EQ(Shown, (std::vector<std::string>{"ALICE:ours:33", "CAROL:hello:33"}));
}

TEST_F(BackgroundWorkTest, FieldsWithoutTheirEndAreCutInsideThem) {
    OwnGameMessagesOnly = 0;
    std::vector<uint8_t> packet = Message("", "", 0);
    std::memset(packet.data() + 1, 'N', kGlobalNameSize);
    std::memset(packet.data() + 13, 'T', kGlobalTextSize);
    Handle(packet, alice_);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], std::string(11, 'N') + ":" + std::string(27, 'T') + ":33");
    // A packet cut short reads no further than it goes.
    Handle(std::vector<uint8_t>{kGlobalMessage, 'A'}, alice_);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1], "A::0");
}

TEST_F(BackgroundWorkTest, OtherCommandsAreAnswered) {
    Handle(Packet(1, "ALICE"), alice_);
    Handle(Packet(5, "BOB"), bob_);
    EXPECT_EQ(Answered, (std::vector<uint8_t>{1, 5}));
}

TEST_F(BackgroundWorkTest, NetworkGamesTakeOneGlobalMessagePerCallExceptDuringTheSetup) {
    const std::vector<uint8_t> query = Packet(7, "ME");
    ASSERT_TRUE(manager_->IpxSendGlobal(query.data(), kGlobalPacketSize, false, nullptr));
    ASSERT_TRUE(manager_->IpxSendGlobal(query.data(), kGlobalPacketSize, false, nullptr));
    GameType = GameMode::Single;
    for (int i = 0; i < 20; ++i) BackgroundCallback();
    EXPECT_TRUE(Answered.empty());  // single play leaves the network alone
    GameType = GameMode::Ipx;
    InNetSetup = true;
    for (int i = 0; i < 20; ++i) BackgroundCallback();
    EXPECT_TRUE(Answered.empty());  // the setup screens read the channel themselves
    InNetSetup = false;
    BackgroundCallback();
    EXPECT_EQ(Answered.size(), 1u);
    BackgroundCallback();
    EXPECT_EQ(Answered.size(), 2u);
}

}  // namespace
