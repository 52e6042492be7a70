/*
 * Checks the fixed-size send and receive queues of PacketQueue and its response-time average.
 * Packets are queued, looked up by position and removed, and the tests watch that position follows
 * arrival rather than the entry a packet occupies. Counts fall on removal, while totals keep every
 * accepted packet until ResetPacketQueue. The final test feeds response times and follows the
 * average across its change of method at 256 samples.
 */
#include "net/packet_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// The position counts from the oldest packet still queued. "-" stands for no entry, which keeps it
// apart from an entry of length 0.
std::string SendAt(PacketQueue& queue, int32_t position) {
    const SendQueueEntry* entry = queue.SendEntryAt(position);
    return entry ? std::string(reinterpret_cast<const char*>(entry->buffer), entry->length) : "-";
}

bool Queue(PacketQueue& queue, const char* text) {
    return queue.QueueSendEntry(text, static_cast<int32_t>(std::strlen(text)));
}

TEST(PacketQueue, OrderFollowsArrivalWhateverTheEntryIndices) {
    // The arguments are the send entries, the receive entries and the longest packet in bytes.
    PacketQueue queue(3, 3, 8);
    ASSERT_TRUE(Queue(queue, "a"));
    ASSERT_TRUE(Queue(queue, "b"));
    ASSERT_TRUE(Queue(queue, "c"));
    EXPECT_FALSE(Queue(queue, "d"));  // full: refused, nothing changes
    EXPECT_EQ(queue.SendCount(), 3);
    EXPECT_EQ(queue.SendTotal(), 3);

    // Remembered to show further down that the freed entry is used again, with the same buffer.
    const uint8_t* first_buffer = queue.SendEntryAt(0)->buffer;
    char out[8] = {};
    int32_t length = 0;
    ASSERT_TRUE(queue.RemoveSendEntry(0, out, &length));  // "a" leaves entry 0 free
    EXPECT_EQ(std::string(out, length), "a");
    EXPECT_EQ(SendAt(queue, 0), "b");
    EXPECT_EQ(SendAt(queue, 1), "c");
    // Two packets remain, so position 2 is past the end and gives null.
    EXPECT_EQ(queue.SendEntryAt(2), nullptr);

    // The new packet takes entry 0 again but goes to the end of the order.
    ASSERT_TRUE(Queue(queue, "e"));
    EXPECT_EQ(SendAt(queue, 0), "b");
    EXPECT_EQ(SendAt(queue, 2), "e");
    EXPECT_EQ(queue.SendEntryAt(2)->buffer, first_buffer);
    // Accepted packets are a, b, c and e; the refused "d" was not counted, and the removal of "a"
    // took nothing off.
    EXPECT_EQ(queue.SendTotal(), 4);

    // Both outputs may be null when the packet is only to be dropped.
    ASSERT_TRUE(queue.RemoveSendEntry(1, nullptr, nullptr));  // "c" from the middle
    EXPECT_EQ(SendAt(queue, 0), "b");
    EXPECT_EQ(SendAt(queue, 1), "e");
    // With two packets left, the valid positions are 0 and 1.
    EXPECT_FALSE(queue.RemoveSendEntry(2, nullptr, nullptr));
    EXPECT_FALSE(queue.RemoveSendEntry(-1, nullptr, nullptr));

    PacketQueue empty(2, 2, 8);
    EXPECT_FALSE(empty.RemoveSendEntry(0, nullptr, nullptr));
    EXPECT_FALSE(empty.RemoveReceiveEntry(0, nullptr, nullptr));
}

TEST(PacketQueue, ReceiveSideMirrorsTheSendSide) {
    // One send entry but two receive entries, so the refusal of the third packet proves that the
    // receive side goes by its own capacity.
    PacketQueue queue(1, 2, 4);
    ASSERT_TRUE(queue.QueueReceiveEntry("xy", 2));
    ASSERT_TRUE(queue.QueueReceiveEntry("z", 1));
    EXPECT_FALSE(queue.QueueReceiveEntry("w", 1));
    const ReceiveQueueEntry* entry = queue.ReceiveEntryAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, kEntryUsed);
    EXPECT_EQ(entry->length, 2);
    EXPECT_EQ(queue.ReceiveTotal(), 2);
    ASSERT_TRUE(queue.RemoveReceiveEntry(0, nullptr, nullptr));
    EXPECT_EQ(queue.ReceiveEntryAt(0)->length, 1);
    EXPECT_EQ(queue.ReceiveCount(), 1);
}

TEST(PacketQueue, PacketsLongerThanTheBuffersAreRefusedNotCut) {
    PacketQueue queue(2, 2, 4);
    // Exactly the buffer size still fits; one byte more does not, and neither does a negative
    // length.
    EXPECT_TRUE(queue.QueueSendEntry("abcd", 4));
    EXPECT_FALSE(queue.QueueSendEntry("abcde", 5));
    EXPECT_FALSE(queue.QueueReceiveEntry("abcde", 5));
    EXPECT_FALSE(queue.QueueSendEntry("a", -1));
    EXPECT_EQ(queue.SendCount(), 1);
    EXPECT_EQ(queue.ReceiveCount(), 0);
}

TEST(PacketQueue, ResetSendQueueKeepsTotalsAndTheReceiveSide) {
    PacketQueue queue(2, 2, 4);
    Queue(queue, "a");
    Queue(queue, "b");
    queue.QueueReceiveEntry("r", 1);
    queue.AddResponseTime(7);
    // Empties the send entries only. Totals, received packets and response times survive, unlike
    // with ResetPacketQueue below.
    queue.ResetSendQueue();
    EXPECT_EQ(queue.SendCount(), 0);
    EXPECT_EQ(queue.SendEntryAt(0), nullptr);
    EXPECT_EQ(queue.SendTotal(), 2);
    EXPECT_EQ(queue.ReceiveCount(), 1);
    EXPECT_EQ(queue.AverageResponseTime(), 7u);
    queue.ResetPacketQueue();
    EXPECT_EQ(queue.SendTotal(), 0);
    EXPECT_EQ(queue.ReceiveCount(), 0);
    EXPECT_EQ(queue.ReceiveTotal(), 0);
    EXPECT_EQ(queue.AverageResponseTime(), 0u);
}

TEST(PacketQueue, ResponseAverageIsAPlainMeanUpTo256SamplesThenRunning) {
    PacketQueue queue(1, 1, 1);
    // 255 samples of 100 and one of 355: the plain mean (25,855 / 256 = 100, truncated).
    for (int i = 0; i < 255; ++i) queue.AddResponseTime(100);
    EXPECT_EQ(queue.AverageResponseTime(), 100u);
    EXPECT_EQ(queue.ResponseSamples(), 255u);
    queue.AddResponseTime(355);
    EXPECT_EQ(queue.ResponseSamples(), 256u);
    // The sum 25,855 has the low byte 255, so rounding would give 101; 100 shows that the 256th
    // sample is still truncated.
    EXPECT_EQ(queue.AverageResponseTime(), 100u);
    EXPECT_EQ(queue.MaxResponseTime(), 355u);

    // From the 257th sample on: sum - average + t over 256, rounded on the low byte. After 256 samples
    // of 100 (sum 25,600), t = 227 gives the sum 25,727 (low byte 127: rounds down to 100) and t = 228
    // the sum 25,728 (low byte 128: up to 101).
    for (const auto& [sample, average] : {std::pair<uint32_t, uint32_t>{227, 100}, {228, 101}}) {
        PacketQueue running(1, 1, 1);
        for (int i = 0; i < 256; ++i) running.AddResponseTime(100);
        running.AddResponseTime(sample);
        // The sample count stops at 256, which marks the average as running from then on.
        EXPECT_EQ(running.ResponseSamples(), 256u);
        EXPECT_EQ(running.AverageResponseTime(), average) << sample;
    }
}

}  // namespace
