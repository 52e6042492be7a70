/*
 * Checks the run-copy compressor by decoding its output with the game's own decoder and comparing
 * it with the input. A separate small parser names the commands in a stream, so that the tests can
 * also prove that the inputs made the compressor use every kind. Further checks bound the size of
 * the output and look at how the stream ends.
 */
#include "tools/lib/run_copy_compressor.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/run_copy_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The command kinds of a run-copy stream, read independently of the decoder.
std::set<std::string> CommandKinds(const Bytes& stream) {
    std::set<std::string> kinds;
    size_t i = 0;
    while (i < stream.size()) {
        const uint8_t c = stream[i];
        if (c < 0x80) {
            kinds.insert(c >> 4 == 0 ? "short copy" : "short copy");
            i += 2;
        } else if (c == 0x80) {
            kinds.insert("end");
            i += 1;
        } else if (c < 0xC0) {
            kinds.insert("literal");
            // The low six bits count the literal bytes after the code. A count of zero would be
            // 0x80, which is why that value is free to mean the end.
            i += 1 + (c & 0x3F);
        } else if (c < 0xFE) {
            kinds.insert("absolute copy");
            i += 3;
        } else if (c == 0xFE) {
            kinds.insert("fill");
            // Code, two bytes of count and the value to repeat.
            i += 4;
        } else {
            kinds.insert("long copy");
            // Code, two bytes of count and two of source position.
            i += 5;
        }
    }
    return kinds;
}

Bytes RoundTrip(const Bytes& data, RunCopyEnd end = RunCopyEnd::kWithEndCode) {
    const Bytes stream = RunCopyCompress(data, end);
    // The decoder is told only the true size; the 16 spare bytes give even an empty input a real
    // buffer. Cutting to the size it reports makes a short result fail the comparison.
    Bytes back(data.size() + 16, 0xEE);
    const size_t written = RunCopyDecode(stream.data(), stream.size(), back.data(), data.size());
    back.resize(written);
    return back;
}

// A picture-like test image: flat areas, gradients, repeated tiles, a noisy band and long runs.
Bytes Picture(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Rows are 320 bytes wide and the kinds of content repeat every 50 rows, so 64000 bytes
        // hold four rounds of all five.
        const size_t row = i / 320;
        const size_t column = i % 320;
        if (row % 50 < 10) {
            bytes[i] = static_cast<uint8_t>(row / 50);  // long runs
        } else if (row % 50 < 20) {
            bytes[i] = static_cast<uint8_t>((column / 8) % 4 + 16);  // a pattern repeated over rows
        } else if (row % 50 < 30) {
            bytes[i] = static_cast<uint8_t>(random());  // noise
        } else if (row % 50 < 40) {
            bytes[i] = static_cast<uint8_t>((column * 7 + row) % 251);  // gradients
        } else {
            bytes[i] = static_cast<uint8_t>("abc"[column % 3]);  // short overlapping patterns
        }
    }
    return bytes;
}

}  // namespace

TEST(RunCopyCompressor, RoundTripsVariedDataAndUsesEveryCommand) {
    std::mt19937 random(7);
    // Counts and positions of two bytes end at 65535, so 70000 zeros need more than one command,
    // and 90000 bytes reach past the positions an absolute copy can name.
    std::vector<Bytes> inputs = {
        {}, {42}, {1, 2}, Bytes(3, 9), Bytes(70000, 0), Picture(64000, 1), Picture(90000, 2)};
    Bytes noise(5000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    inputs.push_back(noise);
    Bytes repeats;  // a block far back, repeated long: long copies from the first 64 KiB
    for (int i = 0; i < 300; ++i) repeats.push_back(static_cast<uint8_t>(random()));
    for (int i = 0; i < 40; ++i) repeats.insert(repeats.end(), noise.begin(), noise.end());
    for (int i = 0; i < 4; ++i) repeats.insert(repeats.end(), repeats.begin(), repeats.begin() + 300);
    inputs.push_back(repeats);

    std::set<std::string> kinds;
    for (const Bytes& input : inputs) {
        EXPECT_EQ(RoundTrip(input), input) << input.size();
        EXPECT_EQ(RoundTrip(input, RunCopyEnd::kWithoutEndCode), input) << input.size();
        // The kinds are gathered over all inputs, since no single one has to use them all.
        const std::set<std::string> used = CommandKinds(RunCopyCompress(input));
        kinds.insert(used.begin(), used.end());
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{"short copy", "end", "literal", "absolute copy", "fill", "long copy"}));
}

TEST(RunCopyCompressor, CompressesRunsAndRepeatsAndEndsAsAsked) {
    // One fill of 4 bytes and the end code make 5.
    EXPECT_LT(RunCopyCompress(Bytes(64000, 5)).size(), 8u);
    // A fifth of the picture, 12800 bytes, is noise that hardly shrinks, so the bound leaves room
    // for it.
    EXPECT_LT(RunCopyCompress(Picture(64000, 3)).size(), 30000u);
    // A two-byte pattern is coded once and then copied from two bytes back over itself.
    Bytes pattern;
    for (int i = 0; i < 12; ++i) pattern.push_back(i % 2 ? 0x33 : 0x44);
    const Bytes stream = RunCopyCompress(pattern);
    // A literal code with its two bytes, a short copy of the other ten, and the end code.
    EXPECT_LE(stream.size(), 3u + 2u + 1u);
    EXPECT_EQ(stream.back(), 0x80);
    EXPECT_NE(RunCopyCompress(pattern, RunCopyEnd::kWithoutEndCode).back(), 0x80);
    EXPECT_EQ(RunCopyCompress(Bytes{}), Bytes{0x80});
}
