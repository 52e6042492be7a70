#include "core/run_copy_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct DecodeCase {
    const char* name;
    Bytes stream;
    size_t length;   // output capacity
    Bytes expected;  // the bytes written
};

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
    Bytes output(64, 0xEE);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), output.data(), 32), 32u);
    EXPECT_EQ(output[31], 0x42);
    EXPECT_EQ(output[32], 0xEE);
    EXPECT_EQ(RunCopyDecode(nullptr, 5, output.data(), 32), 0u);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), nullptr, 32), 0u);
    EXPECT_EQ(RunCopyDecode(stream.data(), stream.size(), output.data(), 0), 0u);
}

TEST(RunCopyDecode, UnpacksInPlaceFromTheEndOfItsOwnBuffer) {
    const Bytes stream = {0x83, 1, 2, 3, 0xFE, 0x10, 0x00, 9, 0x20, 0x13, 0x80};
    Bytes expected = {1, 2, 3};
    expected.insert(expected.end(), 16, 9);
    expected.insert(expected.end(), {1, 2, 3, 9, 9});
    Bytes buffer(32, 0);
    std::copy(stream.begin(), stream.end(), buffer.end() - stream.size());
    const size_t written = RunCopyDecode(buffer.data() + buffer.size() - stream.size(), stream.size(),
                                         buffer.data(), expected.size());
    ASSERT_EQ(written, expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + written), expected);
}
