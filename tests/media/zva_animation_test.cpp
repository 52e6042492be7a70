#include "media/zva_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/random.h"
#include "core/surface.h"
#include "media/in_place_unpack.h"
#include "platform/settings.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/xor_delta_differ.h"
#include "tools/lib/zva_writer.h"

namespace {

void PutLittle16At(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutLittle32At(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    PutLittle16At(f, at, v);
    PutLittle16At(f, at + 2, v >> 16);
}

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kPixels = kWidth * kHeight;

// Frames that change a little from one to the next, as an animation does, from a fixed seed.
std::vector<std::vector<uint8_t>> MakeFrames(int count, uint32_t seed) {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> frame(kPixels);
    for (int i = 0; i < kPixels; ++i) frame[i] = static_cast<uint8_t>(i % 7);
    for (int n = 0; n < count; ++n) {
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            frame[(seed >> 8) % kPixels] = static_cast<uint8_t>(seed >> 24);
        }
        frames.push_back(frame);
    }
    return frames;
}

ZvaSource Source(const std::vector<std::vector<uint8_t>>& frames, bool loop) {
    ZvaSource source;
    source.x = 3;
    source.y = 2;
    source.width = kWidth;
    source.height = kHeight;
    source.frames = frames;
    source.loop = loop;
    return source;
}

std::vector<uint8_t> Encode(const ZvaSource& source) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteZva(source, file, error)) << error;
    return file;
}

// The animation's rectangle in a 40 × 20 view.
std::vector<uint8_t> Rectangle(const PixelView& view, int x, int y) {
    std::vector<uint8_t> pixels;
    for (int row = 0; row < kHeight; ++row) {
        const uint8_t* line = view.Offset() + (y + row) * view.Pitch() + x;
        pixels.insert(pixels.end(), line, line + kWidth);
    }
    return pixels;
}

class ZvaTest : public FileTest {
  protected:
    void TearDown() override {
        platform::SetSetting("FREE_MEMORY", "");
        FileTest::TearDown();
    }
    PixelBuffer view_{40, 20};
};

TEST_F(ZvaTest, FramesDrawnInAnyOrderMatchTheirSources) {
    const auto frames = MakeFrames(10, 7);
    WriteHostFile("LOOP.ZVA", Encode(Source(frames, true)));
    for (uint16_t flags : {uint16_t{0}, kAnimOpenStream}) {
        AnimFile* anim = AnimFileOpen("loop.zva", nullptr, 0, flags, nullptr);
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(AnimFrameCount(anim), 10);
        EXPECT_EQ(anim->currentFrame, 10) << "nothing drawn yet";
        EXPECT_EQ((anim->flags & kAnimStreaming) != 0, flags == kAnimOpenStream);
        for (int n : {0, 4, 6, 4, 9, 1, 0, 9, 8, 2, 5}) {
            ASSERT_EQ(AnimFrameToView(anim, view_, n, 0, 0), 1);
            EXPECT_EQ(anim->currentFrame, n);
            EXPECT_EQ(Rectangle(view_, 3, 2), frames[n]) << "frame " << n << " flags " << flags;
        }
        EXPECT_EQ(AnimFrameToView(anim, view_, 10, 0, 0), 0);
        EXPECT_EQ(AnimFrameToView(nullptr, view_, 0, 0, 0), 0);
        AnimFileClose(anim);
    }
}

// The work size is the largest unpacked delta + 37, or the least more that lets every delta be read
// before the output unpacked in place reaches it: every frame plays from a file of that size, kept in
// memory or streamed, and from none a byte smaller.
TEST_F(ZvaTest, TheWorkSizeIsTheLeastThatPlays) {
    const auto frames = MakeFrames(10, 7);
    std::vector<uint8_t> file = Encode(Source(frames, false));
    // The first frame is stored against its complement, each frame after it against the one before.
    std::vector<uint8_t> complement(frames[0]);
    for (uint8_t& byte : complement) byte = static_cast<uint8_t>(~byte);
    size_t largest = XorDeltaDiff(complement.data(), frames[0].data(), kPixels, XorDeltaMode::kStore).size();
    for (size_t i = 1; i < frames.size(); ++i) {
        const size_t size =
            XorDeltaDiff(frames[i - 1].data(), frames[i].data(), kPixels, XorDeltaMode::kXor).size();
        largest = std::max(largest, size);
    }
    const uint16_t work = ReadLittle16(file.data() + 10);
    EXPECT_GE(work, largest + kZvaWorkSlack);
    EXPECT_LE(work, largest + kZvaWorkSlack + 4);
    auto plays = [&](uint16_t flags) {
        AnimFile* anim = AnimFileOpen("SIZE.ZVA", nullptr, 0, flags, nullptr);
        bool all = anim != nullptr;
        for (int n = 0; all && n < 10; ++n)
            all = AnimFrameToView(anim, view_, n, 0, 0) == 1 && Rectangle(view_, 3, 2) == frames[n];
        AnimFileClose(anim);
        return all;
    };
    WriteHostFile("SIZE.ZVA", file);
    EXPECT_TRUE(plays(0));
    EXPECT_TRUE(plays(kAnimOpenStream));
    PutLittle16At(file, 10, work - 1u);
    WriteHostFile("SIZE.ZVA", file);
    EXPECT_FALSE(plays(0));
    EXPECT_FALSE(plays(kAnimOpenStream));
}

// With delta 5 made unreadable, the picture shows which way the animation stepped: the wrapping way
// from 9 to 1 never needs delta 5; the way back does, and goes on without it.
TEST_F(ZvaTest, StepsTheWrappingWayOnlyWhenShorterAndThereIsALoopDelta) {
    const auto frames = MakeFrames(10, 11);
    for (bool loop : {true, false}) {
        WriteHostFile("STEP.ZVA", Encode(Source(frames, loop)));
        AnimFile* anim = AnimFileOpen("STEP.ZVA", nullptr, 0, 0, nullptr);
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ((anim->flags & kAnimNoLoopDelta) == 0, loop);
        ASSERT_EQ(AnimFrameToView(anim, view_, 9, 0, 0), 1);
        anim->offsetTable[5] = anim->offsetTable[6];  // an empty delta cannot be read
        // Without the loop delta the way back passes the empty delta: it is left out, the rest is
        // applied, and the result says that the picture is not the frame asked for.
        EXPECT_EQ(AnimFrameToView(anim, view_, 1, 0, 0), loop ? 1 : 0);
        if (loop) {
            EXPECT_EQ(Rectangle(view_, 3, 2), frames[1]);
        } else {
            EXPECT_NE(Rectangle(view_, 3, 2), frames[1]);
        }
        EXPECT_EQ(anim->currentFrame, 1);
        AnimFileClose(anim);
    }
}

TEST_F(ZvaTest, DrawingStraightOntoTheViewKeepsOrXorsThePictureBeneath) {
    const auto frames = MakeFrames(5, 3);
    PixelBuffer beneath(40, 20);
    for (int i = 0; i < 40 * 20; ++i) beneath.Offset()[i] = static_cast<uint8_t>(200 + i % 13);

    // A file with no first frame starts from the picture beneath, which stands for frame 0.
    ZvaSource none = Source(frames, true);
    none.noFirstFrame = true;
    WriteHostFile("NONE.ZVA", Encode(none));
    std::memcpy(view_.Offset(), beneath.Offset(), 40 * 20);
    for (int row = 0; row < kHeight; ++row)
        std::memcpy(view_.Offset() + (2 + row) * 40 + 3, frames[0].data() + row * kWidth, kWidth);
    const std::vector<uint8_t> before(view_.Offset(), view_.Offset() + 40 * 20);
    AnimFile* anim = AnimFileOpen("NONE.ZVA", nullptr, 0, kAnimOpenDirect, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->picture, nullptr);
    ASSERT_EQ(AnimFrameToView(anim, view_, 0, 0, 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(view_.Offset(), view_.Offset() + 40 * 20), before);
    ASSERT_EQ(AnimFrameToView(anim, view_, 3, 0, 0), 1);
    EXPECT_EQ(Rectangle(view_, 3, 2), frames[3]);
    EXPECT_EQ(view_.Offset()[0], beneath.Offset()[0]) << "outside the rectangle nothing changes";
    AnimFileClose(anim);

    // The first frame copied over the picture, or XORed onto it; moved by the draw position.
    for (bool xorFirst : {false, true}) {
        ZvaSource source = Source(frames, false);
        source.xorFirstFrame = xorFirst;
        WriteHostFile("FIRST.ZVA", Encode(source));
        std::memcpy(view_.Offset(), beneath.Offset(), 40 * 20);
        anim = AnimFileOpen("FIRST.ZVA", nullptr, 0, kAnimOpenDirect, nullptr);
        ASSERT_NE(anim, nullptr);
        ASSERT_EQ(AnimFrameToView(anim, view_, 0, 5, 1), 1);
        std::vector<uint8_t> expected = frames[0];
        if (xorFirst) {
            const std::vector<uint8_t> under = Rectangle(beneath, 8, 3);
            for (int i = 0; i < kPixels; ++i) expected[i] ^= under[i];
        }
        EXPECT_EQ(Rectangle(view_, 8, 3), expected) << xorFirst;
        EXPECT_EQ(AnimFrameToView(anim, view_, 1, 30, 0), 0) << "a rectangle past the view is not drawn";
        AnimFileClose(anim);
    }
}

TEST_F(ZvaTest, PaletteAndMemoryChoice) {
    const auto frames = MakeFrames(6, 5);
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
    ZvaSource source = Source(frames, true);
    source.palette = palette.data();
    const std::vector<uint8_t> file = Encode(source);
    WriteHostFile("PAL.ZVA", file);

    std::vector<uint8_t> read(768, 0xEE);
    AnimFile* anim = AnimFileOpen("PAL.ZVA", nullptr, 0, 0, read.data());
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(read, palette);
    EXPECT_EQ(AnimHasPalette(anim), 1);
    EXPECT_TRUE(anim->flags & kAnimInMemory);
    EXPECT_EQ(anim->fileHandle, -1) << "a file kept in memory is closed";
    const int32_t full = AnimMemorySize(anim);
    AnimFileClose(anim);

    // Too little free memory for the whole file, but enough for the picture and the delta buffer.
    const uint16_t workSize = ReadLittle16(file.data() + 10);
    const int32_t minimum = kPixels + workSize + 6;
    EXPECT_GT(full, minimum);
    platform::SetSetting("FREE_MEMORY", std::to_string(full - 1));
    anim = AnimFileOpen("PAL.ZVA", nullptr, 0, 0, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->flags & kAnimStreaming);
    EXPECT_GE(anim->fileHandle, 0) << "a streamed file stays open until closed";
    EXPECT_EQ(AnimMemorySize(anim), minimum);
    for (int n : {0, 5, 2}) {
        ASSERT_EQ(AnimFrameToView(anim, view_, n, 0, 0), 1);
        EXPECT_EQ(Rectangle(view_, 3, 2), frames[n]);
    }
    AnimFileClose(anim);
    platform::SetSetting("FREE_MEMORY", std::to_string(minimum - 1));
    EXPECT_EQ(AnimFileOpen("PAL.ZVA", nullptr, 0, 0, nullptr), nullptr);
    platform::SetSetting("FREE_MEMORY", "");

    // A caller's buffer smaller than the minimum is refused.
    std::vector<uint8_t> small(64);
    EXPECT_EQ(AnimFileOpen("PAL.ZVA", small.data(), static_cast<int32_t>(small.size()), 0, nullptr), nullptr);
    std::vector<uint8_t> roomy(1 << 16);
    anim = AnimFileOpen("PAL.ZVA", roomy.data(), static_cast<int32_t>(roomy.size()), 0, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->flags & kAnimCallerBuffer);
    ASSERT_EQ(AnimFrameToView(anim, view_, 4, 0, 0), 1);
    EXPECT_EQ(Rectangle(view_, 3, 2), frames[4]);
    AnimFileClose(anim);
}

// Damaged files are refused at open, and a damaged delta is skipped while stepping.
TEST_F(ZvaTest, MalformedFilesAreRefused) {
    const std::vector<uint8_t> good = Encode(Source(MakeFrames(4, 9), true));
    const uint32_t offset1 = ReadLittle32(good.data() + 18);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, uint32_t offset1);
    };
    const Case cases[] = {
        {"cut inside the header", [](std::vector<uint8_t>& f, uint32_t) { f.resize(20); }},
        {"no frames", [](std::vector<uint8_t>& f, uint32_t) { PutLittle16At(f, 0, 0); }},
        {"work size below 37", [](std::vector<uint8_t>& f, uint32_t) { PutLittle16At(f, 10, 36); }},
        {"a zero width", [](std::vector<uint8_t>& f, uint32_t) { PutLittle16At(f, 6, 0); }},
        {"a picture of 65535 x 65535, more than a block holds",
         [](std::vector<uint8_t>& f, uint32_t) {
             PutLittle16At(f, 6, 0xFFFF);
             PutLittle16At(f, 8, 0xFFFF);
         }},
        {"first delta not behind the table",
         [](std::vector<uint8_t>& f, uint32_t) { PutLittle32At(f, 14, 7); }},
        {"first delta larger than the buffer",
         [](std::vector<uint8_t>& f, uint32_t) { PutLittle16At(f, 10, 38); }},
        {"frame 1 past the file",
         [](std::vector<uint8_t>& f, uint32_t) { PutLittle32At(f, 18, 0x7FFFFFF0); }},
        {"cut inside the first delta", [](std::vector<uint8_t>& f, uint32_t o1) { f.resize(o1 - 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file, offset1);
        WriteHostFile("BAD.ZVA", file);
        for (uint16_t flags : {uint16_t{0}, kAnimOpenStream}) {
            AnimFile* anim = AnimFileOpen("BAD.ZVA", nullptr, 0, flags, nullptr);
            EXPECT_EQ(anim, nullptr) << c.what;
            AnimFileClose(anim);
        }
    }
    EXPECT_EQ(AnimFileOpen("MISSING.ZVA", nullptr, 0, 0, nullptr), nullptr);

    // Streaming: an offset entry of 0 or past the file leaves that delta out and the rest plays.
    std::vector<uint8_t> file = good;
    PutLittle32At(file, 14 + 4 * 3, 0);
    WriteHostFile("HOLE.ZVA", file);
    AnimFile* anim = AnimFileOpen("HOLE.ZVA", nullptr, 0, kAnimOpenStream, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(AnimFrameStep(anim, 3, anim->picture, kWidth), 0);
    EXPECT_EQ(AnimFrameStep(anim, 2, anim->picture, kWidth), 0);
    EXPECT_EQ(AnimFrameStep(anim, 1, anim->picture, kWidth), 1);
    EXPECT_EQ(AnimFrameStep(anim, 5, anim->picture, kWidth), 0) << "past the loop delta";
    AnimFileClose(anim);
}

TEST(ZvaBuilds, OnlyNewerBuildsRefuseAStreamedDeltaAtOffsetZero) {
    EXPECT_TRUE(AnimRefusesZeroOffset(GameVersion::V122));
    EXPECT_FALSE(AnimRefusesZeroOffset(GameVersion::V120));
    EXPECT_FALSE(AnimRefusesZeroOffset(GameVersion::V107));
}

// In-place unpacking: packed bytes at the buffer's end, output from its start.
TEST(UnpackInPlace, RefusesOutputThatWouldOvertakeUnreadInput) {
    // A fill of 6 bytes, then a literal of 2: 8 bytes out of 8 packed.
    const std::vector<uint8_t> packed = {0xFE, 6, 0, 0x41, 0x82, 'x', 'y', 0x80};
    std::vector<uint8_t> roomy(16, 0);
    std::copy(packed.begin(), packed.end(), roomy.end() - 8);
    EXPECT_EQ(UnpackInPlace(roomy.data(), 16, 8), 8);
    EXPECT_EQ(std::string(roomy.begin(), roomy.begin() + 8), "AAAAAAxy");

    // In a buffer of 8 the fill's 6 bytes would cover the literal before it is read.
    std::vector<uint8_t> tight(packed);
    EXPECT_EQ(UnpackInPlace(tight.data(), 8, 8), -1);
    EXPECT_EQ(tight, packed) << "nothing is unpacked";
    EXPECT_EQ(UnpackInPlace(tight.data(), 4, 8), -1) << "more packed bytes than the buffer";

    // A fill of the whole buffer leaves its end command unread: the output may cover it.
    const std::vector<uint8_t> fill = {0xFE, 8, 0, 'B', 0x80};
    std::vector<uint8_t> exact(8, 0);
    std::copy(fill.begin(), fill.end(), exact.end() - 5);
    EXPECT_EQ(UnpackInPlace(exact.data(), 8, 5), 8);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), "BBBBBBBB");

    // A literal read after a fill that has reached it is refused, though the fill alone fits.
    const std::vector<uint8_t> late = {0xFE, 6, 0, 'C', 0x81, 'z', 0x80};
    std::vector<uint8_t> short_room(8, 0);
    std::copy(late.begin(), late.end(), short_room.end() - 7);
    EXPECT_EQ(UnpackInPlace(short_room.data(), 8, 7), -1);
}

}  // namespace
