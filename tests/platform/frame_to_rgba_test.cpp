#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/rgba_pixels.h"
#include "platform/window.h"

namespace {

// Every pixel becomes its DAC entry widened to eight bits per channel, opaque; the pixels shifted
// in past the end by the presentation offset are opaque black. Frames of every length around the
// eight-pixel steps, and offsets inside and past the frame.
TEST(FrameToRgba, EachPixelIsItsDacColourAndTheShiftedInRowsAreBlack) {
    std::vector<uint8_t> dac(768);
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + i / 3) % 64);
    const auto expected = [&](uint8_t index) {
        const auto wide = [](uint8_t six) { return static_cast<uint32_t>((six << 2) | (six >> 4)); };
        return 0xFF000000u | wide(dac[index * 3]) << 16 | wide(dac[index * 3 + 1]) << 8 |
               wide(dac[index * 3 + 2]);
    };
    for (int width = 1; width <= 19; ++width) {
        for (const int height : {1, 3}) {
            const int total = width * height;
            std::vector<uint8_t> frame(total);
            for (int i = 0; i < total; ++i) frame[i] = static_cast<uint8_t>(i * 37 + width);
            for (const uint32_t offset : {0u, 1u, 5u, static_cast<uint32_t>(total), 1000u}) {
                std::vector<uint32_t> out(total + 4, 0x12345678u);
                platform::FrameToRgba(frame.data(), width, height, offset, dac.data(), out.data());
                for (int i = 0; i < total; ++i) {
                    const uint32_t want =
                        i + offset < static_cast<uint32_t>(total) ? expected(frame[i + offset]) : 0xFF000000u;
                    ASSERT_EQ(out[i], want)
                        << width << " × " << height << " offset " << offset << " at " << i;
                }
                for (int i = total; i < total + 4; ++i)
                    ASSERT_EQ(out[i], 0x12345678u) << "written past the end";
            }
        }
    }
}

// Every form the processor has gives the plain form's pixels: counts 1 to 70 (around the 8- and
// 64-pixel steps) from every source alignment to every 16-byte output alignment, without writing past
// the end, and a whole frame; the DAC entries use all eight bits, not only the six the DAC keeps.
TEST(IndexedToRgba, EveryFormGivesThePlainFormsPixels) {
    std::mt19937 random(26);
    std::vector<uint8_t> dac(768);
    for (auto& entry : dac) entry = static_cast<uint8_t>(random());
    std::vector<uint8_t> source(64000 + 64);
    for (auto& pixel : source) pixel = static_cast<uint8_t>(random());
    std::vector<uint32_t> want(64000 + 4);
    std::vector<uint32_t> got(64000 + 4);
    for (const auto form : {platform::RgbaForm::Vector, platform::RgbaForm::Permute}) {
        if (!platform::RgbaFormAvailable(form)) continue;
        SCOPED_TRACE(static_cast<int>(form));
        for (size_t count = 1; count <= 70; ++count) {
            for (size_t from = 0; from < 64; ++from) {
                for (size_t to = 0; to < 4; ++to) {
                    std::fill(want.begin(), want.begin() + 80, 0x12345678u);
                    std::fill(got.begin(), got.begin() + 80, 0x12345678u);
                    platform::IndexedToRgba(source.data() + from, count, dac.data(), want.data() + to,
                                            platform::RgbaForm::Plain);
                    platform::IndexedToRgba(source.data() + from, count, dac.data(), got.data() + to, form);
                    ASSERT_TRUE(std::equal(want.begin(), want.begin() + 80, got.begin()))
                        << count << " pixels from " << from << " to " << to;
                }
            }
        }
        platform::IndexedToRgba(source.data() + 1, 64000, dac.data(), want.data(), platform::RgbaForm::Plain);
        platform::IndexedToRgba(source.data() + 1, 64000, dac.data(), got.data(), form);
        ASSERT_EQ(want, got);
    }
}

}  // namespace
