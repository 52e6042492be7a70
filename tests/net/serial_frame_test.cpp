/*
 * Checks the serial checksum, the byte layout of a frame and the scan that finds frames in a
 * stream. Helpers build packets with a known pattern, frame them and append them to a buffer. Each
 * scan then consumes bytes from the front of that buffer and hands an intact packet to a recording
 * connection. One call delivers at most one packet and may only discard bytes, so the tests scan
 * repeatedly until the expected packets are out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/serial_connection.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records the packets the frame scan hands over.
class RecordingConnection : public QueuedConnection {
  public:
    RecordingConnection() : QueuedConnection(4, 4, 202, 0x1234, 60, -1, 1200) {}
    bool ReceivePacket(const void* packet, int32_t length) override {
        const auto* bytes = static_cast<const uint8_t*>(packet);
        // The bytes are copied, because the scan buffer they come from is reused.
        packets.emplace_back(bytes, bytes + length);
        return true;
    }
    bool SendRaw(const void*, int32_t) override { return true; }
    std::vector<Bytes> packets;
};

// Byte i is seed + 7 * i, cut to 8 bits, so different seeds give different packets: seed 3 starts
// 3, 10, 17.
Bytes Packet(int32_t length, uint8_t seed = 1) {
    Bytes packet(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) packet[i] = static_cast<uint8_t>(seed + i * 7);
    return packet;
}

Bytes Frame(const Bytes& packet) {
    // The overhead is 11 bytes: six before the packet, four of checksum and the closing CR.
    Bytes frame(packet.size() + kSerialFrameOverhead);
    WriteSerialFrame(frame.data(), packet.data(), static_cast<int32_t>(packet.size()));
    return frame;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A receive buffer of the link's size that the scan works on.
struct ScanBuffer {
    uint8_t bytes[3472];
    int32_t fill = 0;
    // Appends behind what the scans have left. The caller keeps the sum within the array.
    void Add(const Bytes& more) {
        std::memcpy(bytes + fill, more.data(), more.size());
        fill += static_cast<int32_t>(more.size());
    }
    FrameScan Scan(RecordingConnection& connection) {
        // 209 is the longest packet accepted. The scan moves what remains to the front and lowers
        // fill to match.
        return ScanSerialFrame(bytes, &fill, 209, &connection);
    }
    Bytes Contents() const { return Bytes(bytes, bytes + fill); }
};

// The sum is rotated left by one bit before each byte is added. For "abc": 0x61, then 0xC2 + 0x62
// = 0x124, then 0x248 + 0x63 = 0x2AB.
TEST(SerialChecksum, RotatesThenAddsEachByte) {
    const struct {
        Bytes bytes;
        uint32_t sum;
    } cases[] = {
        {{}, 0}, {{0x80}, 0x80}, {{0x80, 0x00}, 0x100}, {{'a', 'b', 'c'}, 0x2AB}, {{0xFF, 0xFF}, 0x2FD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SerialChecksum(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.sum);
    }
    // The top bit comes round to bit 0.
    const Bytes high = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // 0x80 sets bit 7, and the 25 zero bytes after it rotate that bit 25 places, past bit 31 to
    // bit 0.
    EXPECT_EQ(SerialChecksum(high.data(), 26), 0x1u);
}

TEST(SerialFrame, HasItsWireLayout) {
    const Bytes frame = Frame({0x34, 0x12, 1, 0, 0, 0, 0, 'a', 'b', 'c'});
    // The length, 10, is stored low byte first between the two marks BD DA and AF DE; the packet
    // starts at offset 6.
    const Bytes expected = {0xBD, 0xDA, 10, 0, 0xAF, 0xDE, 0x34, 0x12, 1, 0, 0, 0, 0, 'a', 'b', 'c'};
    ASSERT_EQ(frame.size(), 21u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 16), expected);
    // Only the ten packet bytes are summed, not the marks or the length. The sum follows them at
    // offsets 16 to 19, low byte first.
    const uint32_t sum = SerialChecksum(expected.data() + 6, 10);
    EXPECT_EQ(frame[16], sum & 0xFF);
    EXPECT_EQ(frame[19], sum >> 24);
    EXPECT_EQ(frame[20], 0x0D);
    EXPECT_EQ(Frame(Packet(209)).size(), 220u);
}

TEST(SerialFrameScan, FindsFramesAmongFalseMarksAndDamage) {
    const Bytes good = Frame(Packet(20, 3));
    Bytes bad_sum = Frame(Packet(20, 4));
    // Offset 10 lies inside the packet, so the frame looks right until its checksum is compared.
    bad_sum[10] ^= 1;
    // One byte over the limit of 209, with a correct checksum, so only the length can rule it out.
    // The 6-byte packet does the same at the lower end, where 7 is the shortest accepted.
    Bytes long_frame = Frame(Packet(210));
    Bytes short_frame = Frame(Packet(6));
    const Bytes false_mark = {0x11, 0xBD, 0xDA, 0x05, 0x00, 0x12, 0x34};  // BD DA without AF DE after it

    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"false start mark before", Cat({false_mark, good})},
        {"length of 210", Cat({long_frame, good})},
        {"length below the header", Cat({short_frame, good})},
        {"bad checksum", Cat({bad_sum, good})},
        {"garbage and a mark split over the buffer", Cat({Bytes(30, 0xBD), good})},
        {"the longest packet", Frame(Packet(209))},
    };
    for (const auto& c : cases) {
        RecordingConnection connection;
        ScanBuffer buffer;
        buffer.Add(c.stream);
        // Several calls may pass while bad bytes are being discarded. The loop stops at the first
        // delivery, and 40 calls bound it if none comes.
        for (int call = 0; call < 40 && connection.packets.empty(); ++call) buffer.Scan(connection);
        ASSERT_EQ(connection.packets.size(), 1u) << c.name;
        const Bytes& packet = connection.packets[0];
        EXPECT_TRUE(packet == Packet(20, 3) || packet == Packet(209)) << c.name;
    }
}

TEST(SerialFrameScan, StepByStep) {
    RecordingConnection connection;
    ScanBuffer buffer;
    // Ten bytes are fewer than the 11 that framing alone takes, so the scan does not search yet;
    // two more bytes are enough to make it look.
    buffer.Add(Bytes(10, 0x55));
    EXPECT_EQ(buffer.Scan(connection), FrameScan::kTooShort);
    buffer.Add({0x55, 0xBD});
    EXPECT_EQ(buffer.Scan(connection), FrameScan::kNoMark);
    EXPECT_EQ(buffer.Contents(), Bytes{0xBD});  // only the last byte stays: it may start a mark

    // A frame without its CR is delivered; the CR of a frame is dropped by the next search.
    const Bytes frame = Frame(Packet(8));
    buffer.fill = 0;
    buffer.Add(Bytes(frame.begin(), frame.end() - 1));
    // The packet is complete once its checksum has arrived, so delivery does not wait for the CR.
    EXPECT_EQ(buffer.Scan(connection), FrameScan::kDelivered);
    EXPECT_EQ(buffer.fill, 0);

    // Two frames in the buffer come out one per call.
    connection.packets.clear();
    buffer.Add(Cat({Bytes{1, 2, 3}, Frame(Packet(9, 1)), Frame(Packet(9, 2))}));
    EXPECT_EQ(buffer.Scan(connection), FrameScan::kDelivered);
    EXPECT_EQ(connection.packets.size(), 1u);
    EXPECT_EQ(buffer.Scan(connection), FrameScan::kDelivered);
    ASSERT_EQ(connection.packets.size(), 2u);
    EXPECT_EQ(connection.packets[1], Packet(9, 2));
    // The CR of the first frame went with the second search; that of the second frame stays until
    // another search runs.
    EXPECT_EQ(buffer.Contents(), Bytes{0x0D});
}

TEST(SerialFrameScan, AFrameCutAtEveryByteArrivesWhole) {
    const Bytes packet = Packet(40, 9);
    // Opens with BD and DA separated by a zero, which must not be taken for a mark.
    const Bytes stream = Cat({Bytes{0xBD, 0x00, 0xDA}, Frame(packet), Frame(Packet(7, 5))});
    // The stream is 72 bytes long, 3 + 51 + 18, so the cuts run from 1 to 71 and neither part is
    // ever empty.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        RecordingConnection connection;
        ScanBuffer buffer;
        buffer.Add(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        // Scanning the first part alone must not throw away the beginning of a frame whose rest is
        // still to come.
        for (int call = 0; call < 5; ++call) buffer.Scan(connection);
        buffer.Add(Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        for (int call = 0; call < 10; ++call) buffer.Scan(connection);
        ASSERT_EQ(connection.packets.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(connection.packets[0], packet) << "cut at " << cut;
        EXPECT_EQ(connection.packets[1], Packet(7, 5)) << "cut at " << cut;
    }
}

}  // namespace
