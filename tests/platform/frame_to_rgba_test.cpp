#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace
