#include "net/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "tests/support/tick_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A connection whose medium is a list of the packets it put on the wire.
class WireConnection : public QueuedConnection {
  public:
    WireConnection(int32_t send_capacity, int32_t receive_capacity, int32_t retry_delay = 2,
                   int32_t max_transmissions = -1, int32_t time_out = -1)
        : QueuedConnection(send_capacity, receive_capacity, 32, 0x1234, retry_delay, max_transmissions,
                           time_out) {
        InitConnection();
    }
    bool SendRaw(const void* packet, int32_t length) override {
        const auto* bytes = static_cast<const uint8_t*>(packet);
        wire.emplace_back(bytes, bytes + length);
        return true;
    }
    std::vector<Bytes> wire;
};

Bytes Packet(uint8_t type, uint32_t id, const std::vector<uint8_t>& data = {}, uint16_t magic = 0x1234) {
    Bytes packet(kPacketHeaderSize);
    WritePacketHeader(packet.data(), PacketHeader{magic, type, id});
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

bool Receive(WireConnection& connection, const Bytes& packet) {
    return connection.ReceivePacket(packet.data(), static_cast<int32_t>(packet.size()));
}

// The first data byte of every packet GetPacket hands out now.
std::vector<int> Drain(WireConnection& connection) {
    std::vector<int> got;
    uint8_t buffer[64];
    int32_t length = 0;
    while (connection.GetPacket(buffer, sizeof buffer, &length)) got.push_back(length > 0 ? buffer[0] : -1);
    return got;
}

TEST(PacketHeader, HasItsWireLayout) {
    uint8_t bytes[kPacketHeaderSize];
    WritePacketHeader(bytes, PacketHeader{0xAA01, 2, 0x11223344});
    const uint8_t expected[] = {0x01, 0xAA, 0x02, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
    const PacketHeader header = ReadPacketHeader(expected);
    EXPECT_EQ(header.magic, 0xAA01);
    EXPECT_EQ(header.type, 2);
    EXPECT_EQ(header.id, 0x11223344u);
}

TEST(QueuedConnection, OutOfOrderPacketsWaitForTheirPredecessors) {
    ManualTicks ticks;
    WireConnection receiver(8, 8);
    EXPECT_TRUE(Receive(receiver, Packet(0, 5, {5})));
    EXPECT_EQ(receiver.wire.size(), 1u);  // acknowledged at once
    EXPECT_EQ(receiver.wire[0], Packet(2, 5));
    EXPECT_TRUE(Drain(receiver).empty());
    EXPECT_EQ(receiver.LastInOrderId(), -1);
    for (uint8_t id : {3, 0, 4, 2, 1}) EXPECT_TRUE(Receive(receiver, Packet(0, id, {id})));
    EXPECT_EQ(receiver.LastInOrderId(), 5);
    EXPECT_EQ(Drain(receiver), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(receiver.ReceivedAckWanted(), 6);
}

TEST(QueuedConnection, RepeatsAreAcknowledgedAgainButNotStored) {
    ManualTicks ticks;
    WireConnection receiver(4, 4);
    ASSERT_TRUE(Receive(receiver, Packet(0, 0, {9})));
    ASSERT_TRUE(Receive(receiver, Packet(0, 2, {8})));
    EXPECT_EQ(Drain(receiver), (std::vector<int>{9}));
    receiver.wire.clear();
    EXPECT_TRUE(Receive(receiver, Packet(0, 0, {9})));  // at or below the last in-order id
    EXPECT_TRUE(Receive(receiver, Packet(0, 2, {8})));  // held, not yet in order
    ASSERT_EQ(receiver.wire.size(), 2u);
    EXPECT_EQ(receiver.wire[0], Packet(2, 0));
    EXPECT_EQ(receiver.wire[1], Packet(2, 2));
    EXPECT_EQ(receiver.ReceivedAckWanted(), 2);
    EXPECT_EQ(receiver.Queue()->ReceiveCount(), 2);
}

TEST(QueuedConnection, TheLastFreeEntryIsHeldForTheNextInOrderPacket) {
    ManualTicks ticks;
    WireConnection receiver(4, 4);
    for (uint8_t id : {1, 2}) ASSERT_TRUE(Receive(receiver, Packet(0, id, {id})));
    EXPECT_TRUE(Receive(receiver, Packet(1, 0, {50})));  // two entries free: stored
    receiver.wire.clear();
    // One entry free: neither a type-1 packet nor an out-of-order one gets it, and neither is
    // acknowledged.
    EXPECT_FALSE(Receive(receiver, Packet(1, 1, {51})));
    EXPECT_FALSE(Receive(receiver, Packet(0, 3, {3})));
    EXPECT_TRUE(receiver.wire.empty());
    EXPECT_TRUE(Receive(receiver, Packet(0, 0, {0})));
    EXPECT_EQ(receiver.LastInOrderId(), 2);
    EXPECT_FALSE(Receive(receiver, Packet(0, 3, {3})));  // full
    EXPECT_EQ(Drain(receiver), (std::vector<int>{50, 0, 1, 2}));
    EXPECT_TRUE(receiver.ServiceReceiveQueue());
    // The read type-1 entry and ids 0 and 1 leave; id 2, the last in order, stays.
    EXPECT_EQ(receiver.Queue()->ReceiveCount(), 1);
}

// A fresh receiver of four entries whose first packets come out of order (the first ones lost, or
// sent before the receiver's side of the connection was made), then the sender's resends of all it
// still holds, in id order, each round. Every message must come through: the first in-order packet
// stays held until the second arrives, so the out-of-order ones may not take the entry the second
// needs.
TEST(QueuedConnection, AFreshConnectionWhoseFirstPacketsComeOutOfOrderDeliversThemAll) {
    const std::vector<std::vector<uint32_t>> first_arrivals = {
        {2, 3, 4, 0}, {5, 6, 7, 0}, {3, 2, 1, 0}, {1, 2, 3, 0}, {7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3}, {},
    };
    for (const std::vector<uint32_t>& first : first_arrivals) {
        ManualTicks ticks;
        WireConnection sender(8, 8), receiver(4, 4);
        constexpr int kMessages = 12;
        int sent = 0;
        std::vector<int> got;
        const auto queue_messages = [&]() {
            while (sent < kMessages) {
                const uint8_t data = static_cast<uint8_t>(sent);
                if (!sender.SendPacket(&data, 1, true)) break;
                ++sent;
            }
        };
        const auto read_and_acknowledge = [&]() {
            for (int value : Drain(receiver)) got.push_back(value);
            receiver.ServiceConnection();
            for (const Bytes& ack : receiver.wire) Receive(sender, ack);
            receiver.wire.clear();
        };
        queue_messages();
        sender.ServiceConnection();
        ASSERT_EQ(sender.wire.size(), 8u);  // ids 0 to 7, in order
        for (uint32_t id : first) Receive(receiver, sender.wire[id]);
        sender.wire.clear();
        read_and_acknowledge();
        for (int round = 0; round < 40 && static_cast<int>(got.size()) < kMessages; ++round) {
            ticks.Advance(3);  // past the retry delay
            queue_messages();
            sender.ServiceConnection();
            for (const Bytes& packet : sender.wire) Receive(receiver, packet);
            sender.wire.clear();
            read_and_acknowledge();
        }
        std::vector<int> expected(kMessages);
        for (int i = 0; i < kMessages; ++i) expected[i] = i;
        EXPECT_EQ(got, expected) << "first arrivals: " << testing::PrintToString(first);
    }
}

TEST(QueuedConnection, MalformedAndForeignPacketsAreRefused) {
    ManualTicks ticks;
    WireConnection receiver(4, 4);
    const Bytes too_long = Packet(0, 0, Bytes(33, 1));  // 40 bytes into 39-byte entries
    const Bytes cases[] = {Bytes{0x34, 0x12, 0, 0, 0, 0}, Packet(0, 0, {}, 0x4321), Packet(3, 0), too_long};
    for (const Bytes& packet : cases) EXPECT_FALSE(Receive(receiver, packet)) << packet.size();
    EXPECT_TRUE(receiver.wire.empty());
    EXPECT_EQ(receiver.Queue()->ReceiveCount(), 0);
    EXPECT_TRUE(Receive(receiver, Packet(0, 0, Bytes(32, 1))));  // the longest that fits
}

TEST(QueuedConnection, SendsCheckTheLengthAndKeepTheIdWhenRefused) {
    ManualTicks ticks;
    WireConnection sender(1, 1);
    const uint8_t data[33] = {};
    EXPECT_FALSE(sender.SendPacket(data, 33, true));
    EXPECT_TRUE(sender.SendPacket(data, 32, true));
    EXPECT_FALSE(sender.SendPacket(data, 1, true));  // queue full
    sender.ServiceConnection();
    sender.Queue()->ResetSendQueue();
    ASSERT_TRUE(sender.SendPacket(data, 1, true));
    sender.wire.clear();
    sender.ServiceConnection();
    ASSERT_EQ(sender.wire.size(), 1u);
    EXPECT_EQ(ReadPacketHeader(sender.wire[0].data()).id, 1u);  // the refused send used no id
}

TEST(QueuedConnection, AcknowledgementsOfUnknownOrTypeOnePacketsChangeNothing) {
    ManualTicks ticks;
    WireConnection sender(4, 4);
    ASSERT_TRUE(sender.SendPacket("a", 1, false));  // type 1, id 0
    ASSERT_TRUE(sender.SendPacket("b", 1, true));   // type 0, id 0
    EXPECT_TRUE(Receive(sender, Packet(2, 7)));
    EXPECT_EQ(sender.Queue()->SendEntryAt(0)->flags, kEntryUsed);
    EXPECT_EQ(sender.Queue()->SendEntryAt(1)->flags, kEntryUsed);
    EXPECT_TRUE(Receive(sender, Packet(2, 0)));
    EXPECT_EQ(sender.Queue()->SendEntryAt(0)->flags, kEntryUsed);  // the type-1 packet of id 0
    EXPECT_EQ(sender.Queue()->SendEntryAt(1)->flags, kEntryUsed | kEntryAcknowledged);
}

TEST(QueuedConnection, ResendTimingAndFailure) {
    ManualTicks ticks;
    ticks.Advance(100);
    WireConnection sender(4, 4, 2, 3, -1);
    ASSERT_TRUE(sender.SendPacket("x", 1, true));
    std::vector<uint32_t> sent_at;
    std::vector<bool> results;
    for (int t = 0; t <= 9; ++t) {
        const size_t before = sender.wire.size();
        results.push_back(sender.ServiceConnection());
        if (sender.wire.size() > before) sent_at.push_back(ticks.Now() - 100);
        ticks.Advance();
    }
    // A retry delay of 2 resends at the first pass 3 ticks later; the fourth transmission fails.
    EXPECT_EQ(sent_at, (std::vector<uint32_t>{0, 3, 6, 9}));
    EXPECT_TRUE(results[6]);
    EXPECT_FALSE(results[9]);
    EXPECT_EQ(sender.Queue()->SendCount(), 1);  // a failed entry stays
    // The counts the benchmarks read: three sends again, one failing pass.
    EXPECT_EQ(sender.Resends(), 3);
    EXPECT_EQ(sender.Failures(), 1);

    WireConnection timed(4, 4, 0, -1, 5);
    ASSERT_TRUE(timed.SendPacket("y", 1, true));
    std::vector<bool> timed_results;
    for (int t = 0; t <= 6; ++t) {
        timed_results.push_back(timed.ServiceConnection());
        ticks.Advance();
    }
    EXPECT_EQ(timed_results, (std::vector<bool>{true, true, true, true, true, true, false}));
    EXPECT_EQ(timed.Resends(), 6);
    EXPECT_EQ(timed.Failures(), 1);
}

TEST(QueuedConnection, ResponseTimesComeFromAcknowledgedTypeZeroPacketsOnly) {
    ManualTicks ticks;
    WireConnection sender(4, 4, 60);
    ASSERT_TRUE(sender.SendPacket("a", 1, false));
    ASSERT_TRUE(sender.SendPacket("b", 1, true));
    sender.ServiceConnection();
    ticks.Advance(9);
    Receive(sender, Packet(2, 0));
    sender.ServiceConnection();
    EXPECT_EQ(sender.Queue()->SendCount(), 0);
    EXPECT_EQ(sender.Queue()->ResponseSamples(), 1u);
    EXPECT_EQ(sender.Queue()->AverageResponseTime(), 9u);
}

// Two connections over a medium that drops, duplicates and reorders packets, seeded.
class LossyMedium {
  public:
    explicit LossyMedium(uint32_t seed) : random_(seed) {}

    void Carry(std::vector<Bytes>& wire, WireConnection& to) {
        for (Bytes& packet : wire) {
            const uint32_t roll = random_() % 100;
            if (roll < 20) continue;                      // lost
            if (roll < 30) in_flight_.push_back(packet);  // duplicated
            in_flight_.push_back(std::move(packet));
        }
        wire.clear();
        std::shuffle(in_flight_.begin(), in_flight_.end(), random_);
        // Deliver a random share now; the rest stays in flight, overtaken by later packets.
        while (!in_flight_.empty() && random_() % 4 != 0) {
            Receive(to, in_flight_.back());
            in_flight_.pop_back();
        }
    }

  private:
    std::mt19937 random_;
    std::vector<Bytes> in_flight_;
};

TEST(QueuedConnection, AcknowledgedMessagesArriveOnceAndInOrderOverALossyMedium) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        ManualTicks ticks;
        WireConnection a(8, 8), b(8, 8);
        LossyMedium a_to_b(seed), b_to_a(seed * 7919);
        constexpr int kMessages = 300;
        int sent = 0;
        std::vector<int> got;
        // One round: new messages while the queue has room, both services, the medium both ways,
        // and what b hands out (a packet of the wrong length counts as -1).
        const auto round = [&]() {
            while (sent < kMessages) {
                const uint8_t data[2] = {static_cast<uint8_t>(sent & 0xFF), static_cast<uint8_t>(sent >> 8)};
                if (!a.SendPacket(data, 2, true)) break;
                ++sent;
            }
            a.ServiceConnection();
            a_to_b.Carry(a.wire, b);
            b.ServiceConnection();
            b_to_a.Carry(b.wire, a);
            uint8_t buffer[32];
            int32_t length = 0;
            while (b.GetPacket(buffer, sizeof buffer, &length))
                got.push_back(length == 2 ? buffer[0] | buffer[1] << 8 : -1);
            ticks.Advance();
        };
        for (int step = 0; step < 20000 && static_cast<int>(got.size()) < kMessages; ++step) round();
        for (int step = 0; step < 200; ++step) round();  // late repeats deliver nothing more
        ASSERT_EQ(got.size(), static_cast<size_t>(kMessages)) << "seed " << seed;
        for (int i = 0; i < kMessages; ++i) ASSERT_EQ(got[i], i) << "seed " << seed;
    }
}

}  // namespace
