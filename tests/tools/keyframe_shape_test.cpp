/*
 * Checks the keyframe shape writer and BuildKeyframe against each other: small synthetic
 * animations are packed as keys, deltas on keys and chained deltas, then rebuilt frame by frame
 * and compared byte for byte. One test follows the file's table by hand with the codecs
 * underneath, so an error that writer and reader share would still show. The rest cover planned
 * frame kinds at 320 × 200 and input that must be refused with size 0 and an untouched buffer.
 */
#include "core/keyframe_shape.h"

#include <gtest/gtest.h>

#include <random>

#include "core/run_copy_codec.h"
#include "core/xor_delta.h"
#include "tools/lib/keyframe_shape_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// Frames of a small animation: a square moving over a patterned background, with some noise.
Frames Animation(int width, int height, int count, uint32_t seed) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    Frames frames;
    for (int f = 0; f < count; ++f) {
        // Each frame is drawn afresh, so a delta must also take back the noise of the frame
        // before. The square moves two right and one down per frame: in frame 3 it covers x 6 to
        // 15 and y 3 to 12 with value 203.
        Bytes frame(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool square = x >= f * 2 && x < f * 2 + 10 && y >= f && y < f + 10;
                frame[y * width + x] =
                    square ? static_cast<uint8_t>(200 + f) : static_cast<uint8_t>((x / 4 + y / 4) % 3);
            }
        }
        for (int i = 0; i < 5; ++i) frame[random() % frame.size()] = static_cast<uint8_t>(random());
        frames.push_back(frame);
    }
    return frames;
}

// The 0xEE fill makes untouched bytes visible: a refused build must hand back nothing but 0xEE.
Bytes Build(const Bytes& file, uint16_t n, size_t bufferSize, uint32_t* result = nullptr) {
    Bytes buffer(bufferSize, 0xEE);
    const uint32_t size = BuildKeyframe(file.data(), file.size(), n, buffer.data(), buffer.size());
    if (result) *result = size;
    return buffer;
}

// Little-endian. The table's offsets use only the low 24 bits, so callers mask off the top byte.
uint32_t ReadU32(const Bytes& file, size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

}  // namespace

TEST(KeyframeShape, EveryKindRebuildsItsFrameWithAndWithoutPalette) {
    constexpr int kWidth = 48;
    constexpr int kHeight = 40;
    const Frames frames = Animation(kWidth, kHeight, 9, 1);
    using K = KeyframeKind;
    // A key, a delta on it, a chain of four, another key, a delta on it and a chained delta.
    const std::vector<K> kinds = {K::kKey, K::kDeltaOnKey, K::kChained, K::kChained,   K::kChained,
                                  K::kKey, K::kDeltaOnKey, K::kChained, K::kDeltaOnKey};
    Bytes palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i % 64);
    for (const uint8_t* withPalette :
         {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(palette.data())}) {
        const Bytes file = WriteKeyframeShape(frames, kWidth, kHeight, kinds, withPalette);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(KeyframeCount(file.data()), 9);
        EXPECT_EQ(KeyframeWidth(file.data()), kWidth);
        EXPECT_EQ(KeyframeHeight(file.data()), kHeight);
        EXPECT_EQ(KeyframeFlags(file.data()) & kKeyframeHasPalette, withPalette ? 1 : 0);
        for (uint16_t n = 0; n < frames.size(); ++n) {
            uint32_t size = 0;
            const Bytes built = Build(file, n, frames[n].size(), &size);
            EXPECT_EQ(size, frames[n].size()) << n;
            EXPECT_EQ(built, frames[n]) << n;
        }
        // n equal to the count leaves the buffer alone.
        uint32_t size = 1;
        // size starts at 1 so that the 0 checked next can only come from this call.
        EXPECT_EQ(Build(file, 9, kWidth * kHeight, &size), Bytes(kWidth * kHeight, 0xEE));
        EXPECT_EQ(size, 0u);
    }
}

TEST(KeyframeShape, AChainedFrameEqualsItsDeltasAppliedByHand) {
    const Frames frames = Animation(24, 24, 6, 2);
    using K = KeyframeKind;
    // Two keys in a row put the chain's key at frame 1, so a reader that took frame 0 for it would
    // fail.
    const Bytes file = WriteKeyframeShape(
        frames, 24, 24, {K::kKey, K::kKey, K::kDeltaOnKey, K::kChained, K::kChained, K::kChained});
    // Frame 5 chains from frame 2: decode frame 2's key (frame 1), then apply the deltas of 2 to 5.
    const uint32_t entry5 = ReadU32(file, 14 + 5 * 8 + 4);
    // The second word of an entry depends on the kind: a chained frame holds the number of the
    // frame its chain starts from, a delta on a key holds the key's file offset.
    ASSERT_EQ(entry5 & 0xFFFF, 2u);
    const uint32_t keyOffset = ReadU32(file, 14 + 2 * 8 + 4) & 0xFFFFFF;
    Bytes byHand(24 * 24);
    RunCopyDecode(file.data() + keyOffset, file.size() - keyOffset, byHand.data(), byHand.size());
    // Begins at 2 because that frame's own delta turns the key's picture into frame 2; each later
    // one advances a single frame.
    for (int k = 2; k <= 5; ++k) {
        const uint32_t offset = ReadU32(file, 14 + k * 8) & 0xFFFFFF;
        XorDeltaToBuffer(byHand.data(), byHand.size(), file.data() + offset, file.size() - offset);
    }
    EXPECT_EQ(byHand, frames[5]);
    EXPECT_EQ(Build(file, 5, byHand.size()), byHand);
}

TEST(KeyframeShape, AFullScreenFrameBuildsAndPlansStayCorrect) {
    const Frames frames = Animation(320, 200, 12, 3);
    const std::vector<KeyframeKind> kinds = PlanKeyframes(frames, 4);
    EXPECT_EQ(kinds[0], KeyframeKind::kKey);
    // Without a chained frame in the plan, the loop below would not test chains at this size.
    EXPECT_NE(std::count(kinds.begin(), kinds.end(), KeyframeKind::kChained), 0);
    const Bytes file = WriteKeyframeShape(frames, 320, 200, kinds);
    for (uint16_t n = 0; n < frames.size(); ++n) EXPECT_EQ(Build(file, n, 64000), frames[n]) << n;
    // A scratch buffer smaller than the frame is refused before anything is decoded.
    uint32_t size = 1;
    // One byte short of the 320 × 200 = 64000 that the frame needs.
    EXPECT_EQ(Build(file, 0, 63999, &size), Bytes(63999, 0xEE));
    EXPECT_EQ(size, 0u);
}

TEST(KeyframeShape, RefusesDamagedTablesAndPlans) {
    const Frames frames = Animation(16, 16, 3, 4);
    using K = KeyframeKind;
    const std::vector<K> kinds = {K::kKey, K::kDeltaOnKey, K::kChained};
    // Plans the writer refuses: a delta with no key before it, and a chain directly on a key with
    // no delta on a key to start from.
    EXPECT_TRUE(WriteKeyframeShape(frames, 16, 16, {K::kDeltaOnKey, K::kKey, K::kKey}).empty());
    EXPECT_TRUE(WriteKeyframeShape(frames, 16, 16, {K::kKey, K::kChained, K::kChained}).empty());
    const Bytes good = WriteKeyframeShape(frames, 16, 16, kinds);
    EXPECT_EQ(BuildKeyframe(nullptr, 0, 0, Bytes(256).data(), 256), 0u);
    EXPECT_EQ(BuildKeyframe(good.data(), good.size(), 0, nullptr, 256), 0u);
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
        uint16_t frame;
    };
    // The offsets are damaged in their third byte: 0x7F there means at least 0x7F0000, far beyond
    // this small file. Each case builds the frame whose entry is hit.
    const Damage damages[] = {
        {"frame offset past the end", 14 + 0 * 8 + 2, 0x7F, 0},
        {"key offset past the end", 14 + 1 * 8 + 6, 0x7F, 1},
        {"chain start after the frame", 14 + 2 * 8 + 4, 9, 2},
        {"table longer than the file", 0, 0xFF, 0},
    };
    for (const Damage& damage : damages) {
        Bytes file = good;
        file[damage.at] = damage.value;
        uint32_t size = 1;
        EXPECT_EQ(Build(file, damage.frame, 256, &size), Bytes(256, 0xEE)) << damage.name;
        EXPECT_EQ(size, 0u) << damage.name;
    }
    // A file cut inside the frame data still decodes in bounds.
    const Bytes cut(good.begin(), good.end() - 20);
    // No result is compared, as a frame whose data reaches into the lost 20 bytes cannot come out
    // whole.
    for (uint16_t n = 0; n < 3; ++n) Build(cut, n, 256);
}
