#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "net/ipx_manager.h"
#include "platform/ipx_driver.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "tests/net/ipx_fixture.h"
#include "tests/support/tick_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Three machines on loopback: a driver and a manager each, on ports of their own.
class IpxTest : public testing::Test {
  protected:
    void SetUp() override {
        // The three machines take the first three ports; the raw sender stands at the fourth.
        ports_ = FreeUdpPorts(4);
        platform::SetSetting("IPX_PORTS", PortList(ports_));
        for (int i = 0; i < 3; ++i) {
            drivers_.push_back(std::make_unique<platform::IpxDriver>());
            managers_.push_back(std::make_unique<IpxManager>(46, 533, 10, 8, kIpxGameSocket, kIpxProductId,
                                                             drivers_.back().get()));
        }
    }
    void TearDown() override { platform::SetSetting("IPX_PORTS", ""); }

    IpxManager& Manager(int i) { return *managers_[i]; }
    IpxAddress AddressOf(int i) {
        const uint8_t network[4] = {};
        return IpxAddress(network, drivers_[i]->LocalNode());
    }
    uint16_t PortOf(int i) {
        return static_cast<uint16_t>(drivers_[i]->LocalNode()[4] << 8 | drivers_[i]->LocalNode()[5]);
    }
    void ServiceAll(int rounds = 1) {
        for (int r = 0; r < rounds; ++r) {
            for (auto& manager : managers_) manager->IpxService();
            ticks_.Advance();
        }
    }
    int ReadyCount(int i) {
        IpxLayer& layer = Manager(i).Layer();
        return static_cast<int>(std::count_if(layer.ReadyFlags(), layer.ReadyFlags() + layer.SlotCount(),
                                              [](uint8_t flag) { return flag != 0; }));
    }

    ManualTicks ticks_;
    std::vector<uint16_t> ports_;
    std::vector<std::unique_ptr<platform::IpxDriver>> drivers_;
    std::vector<std::unique_ptr<IpxManager>> managers_;
};

TEST(IpxAddress, ZeroNetworkMatchesAnyNetwork) {
    const uint8_t node[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const uint8_t other_node[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};
    const uint8_t net0[4] = {0, 0, 0, 0}, net1[4] = {0, 0, 0, 1}, net2[4] = {0, 0, 0, 2},
                  net3[4] = {0, 0, 0, 3};
    EXPECT_TRUE(IpxAddress(net0, node).Equals(IpxAddress(net3, node)));
    EXPECT_TRUE(IpxAddress(net3, node).Equals(IpxAddress(net0, node)));
    EXPECT_FALSE(IpxAddress(net1, node).Equals(IpxAddress(net2, node)));
    EXPECT_TRUE(IpxAddress(net1, node).Differs(IpxAddress(net2, node)));
    EXPECT_FALSE(IpxAddress(net0, node).Equals(IpxAddress(net0, other_node)));
    EXPECT_TRUE(IpxAddress().IsBroadcast());
    EXPECT_FALSE(IpxAddress(net0, node).IsBroadcast());

    uint8_t header[30] = {};
    IpxAddress(net2, node).ToHeader(header);
    EXPECT_EQ(header[9], 2);
    EXPECT_EQ(header[15], 0xFF);
    for (int i = 0; i < 10; ++i) header[18 + i] = header[6 + i];  // destination into source
    EXPECT_TRUE(IpxAddress::FromHeader(header).Equals(IpxAddress(net2, node)));
}

TEST(IpxLayer, BlockLayoutAndItsChecks) {
    platform::IpxDriver driver;
    IpxLayer layer(&driver);
    ASSERT_TRUE(layer.AllocRealMemory(50, 540));
    EXPECT_EQ(layer.BlockSize(), 30049);
    EXPECT_EQ(layer.SlotStride(), 570);
    EXPECT_EQ(ReadLittle16(layer.Image()), 0x1111);
    EXPECT_EQ(ReadLittle16(layer.Image() + kImageEndMarker), 0x2222);
    EXPECT_EQ(ReadLittle16(layer.Image() + kImageSlotCount), 50);
    EXPECT_EQ(layer.Slot(1) - layer.Slot(0), 570);
    EXPECT_FALSE(layer.AllocRealMemory(50, 540));  // one block at a time
    EXPECT_TRUE(layer.FreeRealMemory());
    EXPECT_FALSE(layer.AllocRealMemory(120, 540));  // over 65,535 bytes
    EXPECT_FALSE(layer.HasBlock());

    // An image whose markers do not read back fails, and the block is released.
    IpxRealModeImage()[kImageEndMarker] = 0;
    EXPECT_FALSE(layer.AllocRealMemory(50, 540));
    EXPECT_FALSE(layer.HasBlock());
    IpxRealModeImage()[kImageEndMarker] = 0x22;
    EXPECT_TRUE(layer.AllocRealMemory(50, 540));

    EXPECT_FALSE(layer.StartListening());  // not set up yet
    EXPECT_FALSE(layer.StopListening());
}

TEST(IpxManager, WithoutADriverEverythingIsRefused) {
    platform::SetSetting("IPX_PORTS", "off");
    platform::IpxDriver driver;
    platform::SetSetting("IPX_PORTS", "");
    IpxManager manager(46, 533, 10, 8, kIpxGameSocket, kIpxProductId, &driver);
    EXPECT_FALSE(manager.IpxPresent());
    EXPECT_FALSE(manager.IpxManagerInit());
    EXPECT_FALSE(manager.IpxSendGlobal("x", 1, false, nullptr));
    EXPECT_FALSE(manager.IpxService());
    EXPECT_FALSE(manager.IpxCreateConnection(1, "a", IpxAddress()));
    EXPECT_EQ(manager.IpxGlobalPending(), 0);
    EXPECT_EQ(manager.SocketField(), 0x1388);  // held byte-swapped
}

TEST_F(IpxTest, BroadcastsReachEveryoneTheSenderIncluded) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Manager(i).IpxManagerInit()) << i;
    for (int i = 0; i < 3; ++i) {
        const std::string hello = "hello " + std::to_string(i);
        ASSERT_TRUE(
            Manager(i).IpxSendGlobal(hello.data(), static_cast<int32_t>(hello.size()), true, nullptr));
        // Wanted or not, a broadcast goes as type 1, and its id is the send total.
        const SendQueueEntry* entry = Manager(i).GlobalConnection()->Queue()->SendEntryAt(0);
        EXPECT_EQ(entry->buffer[2], kPacketNoAck);
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> heard;
        for (int round = 0; round < 12; ++round) {
            ServiceAll();
            char buffer[46];
            int32_t length = 0;
            IpxAddress sender;
            uint16_t product = 0;
            if (Manager(i).IpxReceiveGlobal(buffer, sizeof buffer, &length, &sender, &product)) {
                heard.emplace_back(buffer, length);
                const int from = heard.back().back() - '0';
                EXPECT_TRUE(sender.Equals(AddressOf(from))) << heard.back();
                EXPECT_EQ(product, kIpxProductId);
            }
        }
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(heard, (std::vector<std::string>{"hello 0", "hello 1", "hello 2"})) << "machine " << i;
    }
}

TEST_F(IpxTest, PrivateConnectionsDeliverInOrder) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Manager(i).IpxManagerInit());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == j) continue;
            ASSERT_TRUE(
                Manager(i).IpxCreateConnection(j, ("player " + std::to_string(j)).c_str(), AddressOf(j)));
        }
    }
    EXPECT_STREQ(Manager(0).IpxConnectionName(2), "player 2");
    constexpr int kMessages = 40;
    int sent[3] = {};
    std::vector<int> got[3][3];  // got[receiver][sender]
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 3; ++i) {
            while (sent[i] < kMessages) {
                const uint8_t data[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(sent[i]), 0x5A};
                if (!Manager(i).IpxSendPrivate(data, 3, true, -1)) break;
                ++sent[i];
            }
        }
        ServiceAll();
        for (int i = 0; i < 3; ++i) {
            uint8_t buffer[533];
            int32_t length = 0;
            int32_t id = -1;
            while (Manager(i).IpxReceivePrivate(buffer, sizeof buffer, &length, &id)) {
                ASSERT_EQ(length, 3);
                ASSERT_EQ(buffer[0], id);
                got[i][id].push_back(buffer[1]);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == j) continue;
            ASSERT_EQ(got[i][j].size(), static_cast<size_t>(kMessages)) << i << " from " << j;
            for (int k = 0; k < kMessages; ++k) EXPECT_EQ(got[i][j][k], k);
        }
    }
    EXPECT_EQ(Manager(0).IpxPrivatePending(-1), 0);
}

TEST_F(IpxTest, AnUndrainedRingLosesTheNewestPacketsAndResumesInOrder) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    RawUdp raw(ports_[3]);
    for (int i = 0; i < 60; ++i)
        raw.SendTo(PortOf(0), IpxDatagram({0x34, 0x12, 1, static_cast<uint8_t>(i), 0, 0, 0}));
    drivers_[0]->Relinquish();  // the packets arrive; nobody drains the ring
    EXPECT_EQ(ReadyCount(0), 49);
    IpxLayer& layer = Manager(0).Layer();
    EXPECT_EQ(layer.Slot(0)[30 + 3], 0);
    EXPECT_EQ(layer.Slot(48)[30 + 3], 48);
    Manager(0).IpxService();
    EXPECT_EQ(ReadyCount(0), 0);
    EXPECT_EQ(Manager(0).RingReadIndex(), 49);
    for (int i = 0; i < 3; ++i)
        raw.SendTo(PortOf(0), IpxDatagram({0x34, 0x12, 1, static_cast<uint8_t>(100 + i), 0, 0, 0}));
    drivers_[0]->Relinquish();
    EXPECT_EQ(ReadyCount(0), 3);
    EXPECT_NE(layer.ReadyFlags()[49], 0);  // ring order: on from where the fill stood
    EXPECT_NE(layer.ReadyFlags()[0], 0);
    EXPECT_NE(layer.ReadyFlags()[1], 0);
    EXPECT_EQ(layer.Slot(49)[30 + 3], 100);
}

TEST_F(IpxTest, MalformedDatagramsAreDropped) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    RawUdp raw(ports_[3]);
    uint8_t node[6];
    raw.Node(node);
    const uint8_t network[4] = {0, 0, 0, 7};
    ASSERT_TRUE(Manager(0).IpxCreateConnection(5, "raw", IpxAddress(network, node)));

    const Bytes cases[] = {
        Bytes(10, 0xAB),                                      // shorter than the IPX header
        IpxDatagram(Bytes(600, 0x34)),                        // longer than a slot
        IpxDatagram({0x34}),                                  // no room for the first word
        IpxDatagram({0x34, 0x12, 1, 0, 0, 0}),                // global, shorter than its header
        IpxDatagram({0x01, 0xAA, 0, 0, 0}),                   // private, shorter than its header
        IpxDatagram({0x01, 0xAA, 0, 0, 0, 0, 0, 1}, 0x4000),  // another socket
        IpxDatagram({0x99, 0x99, 0, 0, 0, 0, 0, 1}),          // nobody's magic
        IpxDatagram(Bytes(541, 0x01)),                        // private, longer than its entries
    };
    for (const Bytes& datagram : cases) raw.SendTo(PortOf(0), datagram);
    // A slot whose length field lies, as a driver that passed it on would leave it.
    IpxLayer& layer = Manager(0).Layer();
    layer.Slot(0)[2] = 0xFF;
    layer.Slot(0)[3] = 0xFF;
    layer.ReadyFlags()[0] = 1;
    for (int round = 0; round < 5; ++round) Manager(0).IpxService();
    EXPECT_EQ(Manager(0).GlobalConnection()->Queue()->ReceiveCount(), 0);
    EXPECT_EQ(Manager(0).ConnectionAt(0)->Queue()->ReceiveCount(), 0);
    EXPECT_EQ(ReadyCount(0), 0);

    // The zero network of the sender still matches the connection's network 7.
    Bytes packet(8, 0);
    WritePacketHeader(packet.data(), PacketHeader{kIpxProductId, kPacketNoAck, 0});
    packet[7] = 42;
    raw.SendTo(PortOf(0), IpxDatagram(packet));
    Manager(0).IpxService();
    uint8_t buffer[533];
    int32_t length = 0, id = 0;
    ASSERT_TRUE(Manager(0).IpxReceivePrivate(buffer, sizeof buffer, &length, &id));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(buffer[0], 42);
}

// The background pass reads the socket only where something can be there that the last read did not
// find: after a wait or after a send of this machine's own; the manager's own service reads it every
// time.
TEST_F(IpxTest, TheBackgroundPassReadsTheSocketAfterAWaitOrASend) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    RawUdp raw(ports_[3]);
    uint8_t node[6];
    raw.Node(node);
    const uint8_t network[4] = {};
    ASSERT_TRUE(Manager(0).IpxCreateConnection(5, "raw", IpxAddress(network, node)));
    uint32_t next_id = 0;
    const auto send = [&] {
        Bytes packet(8, 0);
        WritePacketHeader(packet.data(), PacketHeader{kIpxProductId, kPacketNoAck, next_id});
        packet[7] = static_cast<uint8_t>(next_id++);
        raw.SendTo(PortOf(0), IpxDatagram(packet));
    };
    const auto received = [&] {
        std::vector<int> values;
        uint8_t buffer[533];
        int32_t length = 0, id = 0;
        while (Manager(0).IpxReceivePrivate(buffer, sizeof buffer, &length, &id)) values.push_back(buffer[0]);
        return values;
    };
    platform::IpxDriver& driver = *drivers_[0];
    EXPECT_FALSE(driver.LeftEmpty());  // nothing read yet
    Manager(0).IpxService();
    EXPECT_TRUE(driver.LeftEmpty());

    send();
    Manager(0).IpxServiceBackground();
    EXPECT_TRUE(received().empty());
    platform::IdleWait();
    EXPECT_FALSE(driver.LeftEmpty());
    Manager(0).IpxServiceBackground();
    EXPECT_EQ(received(), std::vector<int>{0});

    // A send of its own (here to the raw socket) may come back to this machine.
    send();
    Manager(0).IpxServiceBackground();
    EXPECT_TRUE(received().empty());
    const uint8_t data[1] = {7};
    ASSERT_TRUE(Manager(0).IpxSendPrivate(data, 1, false, 5));
    Manager(0).IpxServiceBackground();  // reads nothing, then sends it
    EXPECT_FALSE(driver.LeftEmpty());
    Manager(0).IpxServiceBackground();
    EXPECT_EQ(received(), std::vector<int>{1});

    // The manager's own service reads even right after a read that found the socket empty.
    send();
    Manager(0).IpxService();
    EXPECT_EQ(received(), std::vector<int>{2});
}

// Each global message is acknowledged as it comes, however many wait unread before it: a sender is
// never kept resending (or left to give up) while the other machine has not read its queue, and the
// reader gets every message once, in arrival order.
TEST_F(IpxTest, GlobalMessagesAreAcknowledgedAsTheyComeAndReadOnceInArrivalOrder) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    ASSERT_TRUE(Manager(1).IpxManagerInit());
    IpxManager& a = Manager(0);
    IpxManager& b = Manager(1);
    const IpxAddress to_b = AddressOf(1);
    const std::vector<std::string> sent = {"first", "second", "third", "fourth"};
    for (const std::string& text : sent)
        ASSERT_TRUE(a.IpxSendGlobal(text.data(), static_cast<int32_t>(text.size()), true, &to_b));
    EXPECT_EQ(ReadLittle32(a.GlobalConnection()->Queue()->SendEntryAt(1)->buffer + 3),
              1u);   // consecutive ids
    a.IpxService();  // all go out
    b.IpxService();  // all arrive and are acknowledged
    a.IpxService();
    EXPECT_EQ(a.IpxGlobalPending(), 0);
    EXPECT_EQ(a.GlobalConnection()->Resends(), 0);

    // Nobody reads for longer than the sender's time-out: nothing is sent again or given up.
    ServiceAll(100);
    EXPECT_EQ(a.GlobalConnection()->Resends(), 0);
    EXPECT_EQ(b.GlobalConnection()->Queue()->ReceiveCount(), 4);

    std::vector<std::string> read;
    char buffer[46];
    int32_t length = 0;
    IpxAddress sender;
    uint16_t product = 0;
    for (int round = 0; round < 10; ++round) {
        if (b.IpxReceiveGlobal(buffer, sizeof buffer, &length, &sender, &product)) {
            read.emplace_back(buffer, length);
            EXPECT_TRUE(sender.Equals(AddressOf(0)));
        }
        ServiceAll();
    }
    EXPECT_EQ(read, sent);
    // The last message stays until a newer one comes, and is not handed out again.
    EXPECT_FALSE(b.IpxReceiveGlobal(buffer, sizeof buffer, &length, &sender, &product));
    EXPECT_EQ(b.GlobalConnection()->Queue()->ReceiveCount(), 1);

    EXPECT_FALSE(a.IpxSendGlobal(buffer, 47, false, nullptr));  // longer than a global message
}

// A message that comes again with its id and data (its sender did not hear the acknowledgement) is
// acknowledged again and not delivered twice; the same id with other data, or long after, is a new
// message (the sender's program started over and counts its ids from 0 again).
TEST_F(IpxTest, AGlobalMessageSentAgainIsDeliveredOnce) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    RawUdp raw(ports_[3]);
    const auto message = [](uint32_t id, const std::string& text) {
        std::vector<uint8_t> packet(kGlobalHeaderSize, 0);
        WritePacketHeader(packet.data(), PacketHeader{kGlobalMagic, kPacketAckWanted, id});
        WriteLittle16(packet.data() + 17, kIpxProductId);
        packet.insert(packet.end(), text.begin(), text.end());
        return IpxDatagram(packet);
    };
    struct Step {
        uint32_t id;
        const char* text;
        int wait;  // ticks before it is sent
        bool delivered;
    };
    const Step steps[] = {
        {7, "Join?", 0, true}, {7, "Join?", 3, false}, {7, "Join?", 3, false},
        {7, "Chat!", 3, true}, {8, "Join?", 3, true},  {7, "Join?", 400, true},
    };
    std::vector<std::string> read;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        for (int t = 0; t < step.wait; ++t) ServiceAll();
        raw.SendTo(PortOf(0), message(step.id, step.text));
        for (int round = 0; round < 3; ++round) {
            ServiceAll();
            char buffer[46];
            int32_t length = 0;
            if (Manager(0).IpxReceiveGlobal(buffer, sizeof buffer, &length, nullptr, nullptr))
                read.emplace_back(std::to_string(step.id) + buffer[0]);
        }
    }
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        if (step.delivered) expected.push_back(std::to_string(step.id) + step.text[0]);
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(expected.size(), 4u);
}

TEST_F(IpxTest, AnUnacknowledgedGlobalMessageIsGivenUpAtItsTimeOut) {
    ASSERT_TRUE(Manager(0).IpxManagerInit());
    const uint8_t network[4] = {};
    const uint8_t nobody[6] = {127, 0, 0, 1, 0, 9};
    const IpxAddress address(network, nobody);
    ASSERT_TRUE(Manager(0).IpxSendGlobal("anyone?", 7, true, &address));
    int failed_at = -1;
    for (int tick = 0; tick < 100 && failed_at < 0; ++tick) {
        if (!Manager(0).IpxService()) failed_at = tick;
        ticks_.Advance();
    }
    // Sent every 3 ticks (retry 2); the sending at 63 lies more than 60 after the first.
    EXPECT_EQ(failed_at, 63);
    EXPECT_EQ(Manager(0).IpxGlobalPending(), 0);
}

TEST_F(IpxTest, ConnectionList) {
    IpxManager& manager = Manager(0);
    ASSERT_TRUE(manager.IpxManagerInit());
    const uint8_t network[4] = {};
    for (int i = 0; i < 5; ++i) {
        const uint8_t node[6] = {127, 0, 0, 1, 0, static_cast<uint8_t>(10 + i)};
        ASSERT_TRUE(manager.IpxCreateConnection(10 * (i + 1), "p", IpxAddress(network, node)));
    }
    EXPECT_FALSE(manager.IpxCreateConnection(60, "sixth", AddressOf(1)));
    EXPECT_EQ(manager.IpxConnectionCount(), 5);
    EXPECT_EQ(manager.IpxConnectionIdAt(4), 50);
    EXPECT_EQ(manager.IpxConnectionIdAt(5), -1);
    EXPECT_EQ(manager.IpxConnectionIndex(30), 2);
    EXPECT_EQ(manager.IpxConnectionName(70), nullptr);
    ASSERT_TRUE(manager.IpxDeleteConnection(40));
    ASSERT_TRUE(manager.IpxDeleteConnection(50));
    EXPECT_FALSE(manager.IpxDeleteConnection(50));
    EXPECT_EQ(manager.IpxConnectionIdAt(2), 30);

    // Only the second of three connections has packets: the polls take turns round the list.
    for (uint32_t id = 0; id < 3; ++id) {
        Bytes packet(8, static_cast<uint8_t>(id));
        WritePacketHeader(packet.data(), PacketHeader{kIpxProductId, kPacketAckWanted, id});
        manager.ConnectionAt(1)->ReceivePacket(packet.data(), 8);
    }
    uint8_t buffer[533];
    int32_t length = 0, id = 0;
    ASSERT_TRUE(manager.IpxReceivePrivate(buffer, sizeof buffer, &length, &id));
    EXPECT_EQ(id, 20);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(manager.ReceiveIndex(), 2);  // polling resumes after the connection last asked
    ASSERT_TRUE(manager.IpxReceivePrivate(buffer, sizeof buffer, &length, &id));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(manager.ReceiveIndex(), 2);
    // Deleting the connection the receive index points at, the last, sets it back to 0.
    ASSERT_TRUE(manager.IpxDeleteConnection(30));
    EXPECT_EQ(manager.ReceiveIndex(), 0);

    // A send to all with one queue full goes to nobody.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(manager.IpxSendPrivate("x", 1, true, 20));
    EXPECT_FALSE(manager.IpxSendPrivate("x", 1, true, 20));
    EXPECT_FALSE(manager.IpxSendPrivate("y", 1, true, -1));
    EXPECT_EQ(manager.IpxPrivatePending(10), 0);
    EXPECT_EQ(manager.IpxPrivatePending(-1), 8);
    EXPECT_FALSE(manager.IpxSendPrivate(buffer, 534, true, 10));  // longer than a private packet
}

}  // namespace
