/*
 * Checks RunCopyDecode against streams written by hand, at the limits of its buffers, unpacking
 * inside its own buffer, and against PlainDecode, a second decoder that walks the same commands
 * one byte at a time. Decode wraps the call for the hand-made table and hands back just the bytes
 * counted as written. The random test builds streams from a fixed seed, gives each to both
 * decoders and compares counts and bytes. Filling buffers with 0xEE beforehand makes a write past
 * the allowed length visible.
 */
#include "core/run_copy_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct DecodeCase {
    const char* name;
    Bytes stream;
    size_t length;   // output capacity
    Bytes expected;  // the bytes written
};

// Cuts the buffer down to the returned count, so one comparison with the expected bytes checks
// both the count and the contents.
Bytes Decode(const Bytes& stream, size_t length, size_t* written = nullptr) {
    Bytes output(length, 0xEE);
    const size_t count = RunCopyDecode(stream.data(), stream.size(), output.data(), length);
    if (written) *written = count;
    output.resize(count);
    return output;
}

}  // namespace

// Streams written by hand, one per command and per edge, so that a misreading shared by the
// compressor and the decoder cannot pass.
TEST(RunCopyDecode, HandMadeStreams) {
    const std::vector<DecodeCase> cases = {
        {"end at once", {0x80, 0x81, 0x01}, 8, {}},
        {"literal", {0x83, 1, 2, 3, 0x80}, 8, {1, 2, 3}},
        {"longest literal",
         [] {
             Bytes s = {0xBF};
             for (int i = 0; i < 63; ++i) s.push_back(static_cast<uint8_t>(i));
             s.push_back(0x80);
             return s;
         }(),
         100,
         [] {
             Bytes e;
             for (int i = 0; i < 63; ++i) e.push_back(static_cast<uint8_t>(i));
             return e;
         }()},
        {"short copy repeats the last byte", {0x81, 7, 0x30, 0x01, 0x80}, 16, {7, 7, 7, 7, 7, 7, 7}},
        {"short copy of a two-byte pattern", {0x82, 1, 2, 0x20, 0x02, 0x80}, 16, {1, 2, 1, 2, 1, 2, 1}},
        {"short copy, longest count and far distance",
         [] {
             Bytes s = {0xBF};
             for (int i = 0; i < 63; ++i) s.push_back(static_cast<uint8_t>(i + 1));
             s.push_back(0x70);  // count 10
             s.push_back(63);    // distance 63: back to the first byte
             s.push_back(0x80);
             return s;
         }(),
         200,
         [] {
             Bytes e;
             for (int i = 0; i < 63; ++i) e.push_back(static_cast<uint8_t>(i + 1));
             for (int i = 0; i < 10; ++i) e.push_back(static_cast<uint8_t>(i + 1));
             return e;
         }()},
        {"distance high nibble",
         [] {
             // The command bytes 0x01 0x01 hold a distance of 257: high nibble 1, low byte 1. The
             // command's upper nibble of 0 means a count of 3. With 257 bytes written the copy
             // starts at byte 0.
             Bytes s = {0xFE, 0x00, 0x01, 5, 0x81, 9, 0x01, 0x01, 0x80};  // 256 × 5, 9, then 3 from 257 back
             return s;
         }(),
         400,
         [] {
             Bytes e(256, 5);
             e.push_back(9);
             e.insert(e.end(), {5, 5, 5});
             return e;
         }()},
        {"absolute copy", {0x84, 1, 2, 3, 4, 0xC1, 0x01, 0x00, 0x80}, 16, {1, 2, 3, 4, 2, 3, 4, 2}},
        {"longest absolute copy overlaps its output", [] { return Bytes{0x81, 6, 0xFD, 0x00, 0x00, 0x80}; }(),
         100, Bytes(65, 6)},
        {"fill", {0xFE, 0x05, 0x00, 0xAB, 0x80}, 16, {0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
        {"fill of zero bytes", {0xFE, 0x00, 0x00, 0xAB, 0x81, 1, 0x80}, 16, {1}},
        {"long copy", {0x83, 1, 2, 3, 0xFF, 0x05, 0x00, 0x01, 0x00, 0x80}, 16, {1, 2, 3, 2, 3, 2, 3, 2}},
        {"empty long copy at the start continues", {0xFF, 0, 0, 0, 0, 0x81, 4, 0x80}, 16, {4}},
        {"no end code stops at the length", {0x84, 1, 2, 3, 4, 0x84, 5, 6, 7, 8}, 6, {1, 2, 3, 4, 5, 6}},
        {"fill of 1000 with 10 left writes 10", {0xFE, 0xE8, 0x03, 0x11}, 10, Bytes(10, 0x11)},
        {"cut command's bytes are consumed", {0x84, 1, 2, 3, 4, 0x81, 9}, 2, {1, 2}},
        // Damaged streams end where the damage starts.
        {"literal past the source", {0x81, 1, 0x85, 2, 3}, 16, {1}},
        {"short copy from before the start", {0x81, 1, 0x00, 0x02, 0x81, 2}, 16, {1}},
        {"short copy of distance 0", {0x81, 1, 0x00, 0x00, 0x81, 2}, 16, {1}},
        {"absolute copy of unwritten bytes", {0x82, 1, 2, 0xC0, 0x02, 0x00, 0x81, 3}, 16, {1, 2}},
        {"long copy of unwritten bytes", {0x81, 1, 0xFF, 0x02, 0x00, 0x05, 0x00}, 16, {1}},
        {"truncated fill", {0x81, 1, 0xFE, 0x05, 0x00}, 16, {1}},
        {"truncated long copy", {0x81, 1, 0xFF, 0x05, 0x00, 0x00}, 16, {1}},
        {"truncated short copy", {0x81, 1, 0x30}, 16, {1}},
        {"truncated absolute copy", {0x81, 1, 0xC0, 0x00}, 16, {1}},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.stream, c.length), c.expected) << c.name;
    }
}

TEST(RunCopyDecode, WritesNothingPastTheLengthAndRefusesNullBuffers) {
    const Bytes stream = {0xFE, 0x00, 0x10, 0x42, 0x80};  // a fill of 4096
    // Twice as long as the length passed below, so an overrun lands in memory the test owns: byte
    // 31 is the last one allowed, and byte 32 must keep its 0xEE.
    Bytes output(64, 0xEE);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), output.data(), 32), 32u);
    EXPECT_EQ(output[31], 0x42);
    EXPECT_EQ(output[32], 0xEE);
    EXPECT_EQ(RunCopyDecode(nullptr, 5, output.data(), 32), 0u);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), nullptr, 32), 0u);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), output.data(), 0), 0u);
}

TEST(RunCopyDecode, UnpacksInPlaceFromTheEndOfItsOwnBuffer) {
    // The 11 stream bytes sit at 21 to 31 of the 32-byte buffer, and the 24 output bytes fill 0 to
    // 23. Output therefore overwrites stream bytes 21 to 23, but only after they were read: the
    // last copy writes 19 to 23 when reading has already reached 31. That copy, 0x20 0x13, takes 5
    // bytes from 19 back, which is the start of the output.
    const Bytes stream = {0x83, 1, 2, 3, 0xFE, 0x10, 0x00, 9, 0x20, 0x13, 0x80};
    Bytes expected = {1, 2, 3};
    expected.insert(expected.end(), 16, 9);
    expected.insert(expected.end(), {1, 2, 3, 9, 9});
    Bytes buffer(32, 0);
    std::copy(stream.begin(), stream.end(), buffer.end() - stream.size());
    const size_t written = RunCopyDecode(buffer.data() + buffer.size() - stream.size(), stream.size(),
                                         buffer.data(), expected.size());
    // Must stop the test on a mismatch, because the next line uses the count to form a range in
    // the buffer.
    ASSERT_EQ(written, expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + written), expected);
}

namespace {

// The command table followed byte by byte, with no fast paths: what the decoder must compute.
size_t PlainDecode(const Bytes& stream, Bytes& output) {
    size_t in = 0;
    size_t written = 0;
    const size_t length = output.size();
    // Copies upwards one byte at a time, so a source that overlaps the target picks up bytes
    // written a moment before; distance 1 repeats the last byte. A memmove would give other
    // results. Callers must first limit count to the room left and make sure that from is below
    // written.
    const auto copyFrom = [&](size_t from, size_t count) {
        for (size_t k = 0; k < count; ++k) output[written + k] = output[from + k];
        written += count;
    };
    // A stream needs no end code: a full output or a used-up source also ends the walk.
    while (written < length && in < stream.size()) {
        const uint8_t command = stream[in++];
        const size_t left = stream.size() - in;
        const size_t remaining = length - written;
        if (command < 0x80) {
            if (left < 1) break;
            // Bits 4 to 6 of the command give the count less 3, so 3 to 10, and the low nibble is
            // the top of a 12-bit distance.
            const size_t distance = static_cast<size_t>(command & 0x0F) << 8 | stream[in++];
            // Distance 0 would read the byte about to be written, and a distance above written
            // would wrap the unsigned subtraction below.
            if (distance == 0 || distance > written) break;
            copyFrom(written - distance, std::min<size_t>((command >> 4) + 3, remaining));
        } else if (command == 0x80) {
            break;
        } else if (command < 0xC0) {
            const size_t n = command & 0x3F;
            // A literal that the source cannot fill is dropped whole, not copied in part.
            if (left < n) break;
            for (size_t k = 0; k < std::min(n, remaining); ++k) output[written + k] = stream[in + k];
            written += std::min(n, remaining);
            in += n;
        } else if (command < 0xFE) {
            if (left < 2) break;
            const size_t from = stream[in] | stream[in + 1] << 8;
            in += 2;
            // Only the first source byte must already be written. The copy may run past the
            // present end, as 0x84, 1, 2, 3, 4, 0xC1, 0x01, 0x00 does: from 1, count 4 gives 2, 3,
            // 4, 2.
            if (from >= written) break;
            copyFrom(from, std::min<size_t>((command & 0x3F) + 3, remaining));
        } else if (command == 0xFE) {
            if (left < 3) break;
            const size_t count = std::min<size_t>(stream[in] | stream[in + 1] << 8, remaining);
            for (size_t k = 0; k < count; ++k) output[written + k] = stream[in + 2];
            written += count;
            in += 3;
        } else {
            if (left < 4) break;
            const size_t count = std::min<size_t>(stream[in] | stream[in + 1] << 8, remaining);
            const size_t from = stream[in + 2] | stream[in + 3] << 8;
            in += 4;
            // Tested before the position, so an empty copy goes on to the next command even when
            // nothing is written yet and position 0 would be refused.
            if (count == 0) continue;
            if (from >= written) break;
            copyFrom(from, count);
        }
    }
    return written;
}

}  // namespace

// Random command streams, weighted towards short copies at every distance from 1 to 28 (the
// decoder's fast paths), decoded into buffers whose ends fall in the middle of commands.
TEST(RunCopyDecode, AgreesWithThePlainCommandWalkOnRandomStreams) {
    std::mt19937 random(5);
    size_t total = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Starts with an 8-byte literal so that early copies have something to reach. No end code
        // is added, so streams run until the source, the room or a bad copy stops them.
        Bytes stream = {0x88, 1, 2, 3, 4, 5, 6, 7, 8};
        for (int command = 0; command < 60; ++command) {
            const uint32_t kind = random() % 10;
            if (kind < 6) {
                // Three times out of four the distance is 1 to 20, otherwise 21 to 28. One larger
                // than the output so far ends both decoders at that command.
                const uint32_t distance = 1 + (random() % 4 == 0 ? random() % 8 + 20 : random() % 20);
                stream.push_back(static_cast<uint8_t>((random() % 8) << 4 | distance >> 8));
                stream.push_back(static_cast<uint8_t>(distance));
            } else if (kind == 6) {
                const uint8_t n = static_cast<uint8_t>(random() % 40 + 1);
                stream.push_back(0x80 + n);
                for (int k = 0; k < n; ++k) stream.push_back(static_cast<uint8_t>(random()));
            } else if (kind == 7) {
                // At most 0xC0 + 61 = 0xFD, which stays clear of the fill and long copy codes.
                stream.insert(stream.end(), {static_cast<uint8_t>(0xC0 + random() % 62),
                                             static_cast<uint8_t>(random() % 9), 0});
            } else if (kind == 8) {
                stream.insert(stream.end(),
                              {0xFE, static_cast<uint8_t>(random() % 70), 0, static_cast<uint8_t>(random())});
            } else {
                stream.insert(stream.end(), {0xFF, static_cast<uint8_t>(random() % 90), 0,
                                             static_cast<uint8_t>(random() % 9), 0});
            }
        }
        if (trial % 3 == 0) stream.resize(stream.size() - random() % 4);  // a cut last command
        const size_t length = trial % 2 ? 4000 : random() % 600 + 1;
        Bytes expected(length, 0xEE);
        const size_t expectedCount = PlainDecode(stream, expected);
        // The 32 extra bytes catch a fast path that overshoots the length.
        Bytes got(length + 32, 0xEE);
        const size_t count = RunCopyDecode(stream.data(), stream.size(), got.data(), length);
        ASSERT_EQ(count, expectedCount) << trial;
        for (size_t k = length; k < got.size(); ++k) ASSERT_EQ(got[k], 0xEE) << "written past the end";
        // Bytes between the count and the length are not compared, so the decoder may leave
        // anything there.
        got.resize(count);
        expected.resize(expectedCount);
        ASSERT_EQ(got, expected) << trial;
        total += count;
    }
    // Damaged copies end streams early, so this asks for an average above 100 bytes a trial.
    EXPECT_GT(total, 400u * 100) << "the streams end too early to test much";
}
