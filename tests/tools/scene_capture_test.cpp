// A scene drawn headless through the screen path (hidden page, changed-bytes copy, DAC) and read back
// from the captured PNG.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/icon_set.h"
#include "core/palette.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/video_mode.h"
#include "platform/png_file.h"
#include "platform/settings.h"
#include "platform/vga.h"
#include "platform/window.h"
#include "tools/lib/icon_set_writer.h"

namespace {

TEST(SceneCapture, TheCapturedPictureIsTheDrawnSceneInTheDacsColours) {
    ASSERT_TRUE(platform::VideoHeadless());
    ASSERT_EQ(VideoModeSet(kVideoMode13), 1);

    // Components stay within 0 to 63, the six bits a DAC register holds. The ramps differ so that
    // no two entries are alike and a swapped channel shows: entry 70 is 6, 17, 57.
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = static_cast<uint8_t>(i % 64);
        palette[i * 3 + 1] = static_cast<uint8_t>((i / 4) % 64);
        palette[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    SetDisplayPalette(palette);

    // Cleared to 1, not 0, so that the background too differs from the zeroed shadow and has to be
    // copied.
    ViewClear(HiddenPage, 1);
    // The corners are given in reverse order; the box must still cover 250 to 300 by 150 to 190.
    ViewFillBox(HiddenPage, 300, 190, 250, 150, 20);
    // Starts left of and above the page, so only the part from 0,0 on may be drawn.
    ViewFillBox(HiddenPage, -10, -10, 30, 20, 21);
    ViewDrawLine(HiddenPage, 0, 199, 319, 0, 30);
    ViewDrawBox(HiddenPage, 100, 100, 140, 130, 31);
    std::vector<uint8_t> shape(16 * 16);
    // Pixels whose x + y divides by three are 0, the value that kFrameTransparent skips.
    for (int i = 0; i < 256; ++i)
        shape[i] = (i % 16 + i / 16) % 3 == 0 ? 0 : static_cast<uint8_t>(40 + i % 7);
    // With kFrameCentre the point is the middle of the frame, so its top left corner lands at 160
    // - 8, 60 - 8 = 152, 52.
    FrameBlitter(160, 60, 16, 16, shape.data(), HiddenPage, kFrameTransparent | kFrameCentre);
    IconSetSource source;
    for (int i = 0; i < 24 * 24; ++i) source.pixels.push_back(static_cast<uint8_t>(60 + i % 24));
    source.map = {0};
    source.transparency = {0};
    static const std::vector<uint8_t> icons = BuildIconSetImage(source);
    DrawIcon(HiddenPage, icons.data(), 0, 200, 20, nullptr);

    // The shadow has to match what the screen holds now, since a byte equal to its shadow counts
    // as unchanged and is not copied.
    std::vector<uint8_t> shadow(320 * 200, 0);  // the screen is clear after the mode set
    uint8_t* screen = platform::VideoMemory();
    ShadowBlitToScreen(0, 0, 320, 200, HiddenPage, &screen, shadow.data());

    const std::string path = testing::TempDir() + "scene_capture.png";
    platform::SetSetting("CAPTURE", path);
    std::string error;
    ASSERT_TRUE(platform::CaptureFrameOnRequest(&error)) << error;
    // Settings outlast the test, so the request is withdrawn before anything else presents a
    // frame.
    platform::SetSetting("CAPTURE", "");

    platform::IndexedImage image;
    ASSERT_TRUE(platform::ReadPngFile(path, image, &error)) << error;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(std::memcmp(image.pixels.data(), HiddenPage.Offset(), 64000), 0);
    for (int i = 0; i < 768; ++i) {
        // Six bits widen to eight by repeating the top two bits below: 63 becomes 255 and 17
        // becomes 68 | 1 = 69.
        ASSERT_EQ(image.palette[i], (palette[i] << 2) | (palette[i] >> 4)) << i;
    }
    // Spot checks of the scene itself.
    const auto at = [&](int x, int y) { return image.pixels[x + y * 320]; };
    EXPECT_EQ(at(5, 5), 21);
    EXPECT_EQ(at(260, 160), 20);
    EXPECT_EQ(at(0, 199), 30);
    EXPECT_EQ(at(319, 0), 30);
    EXPECT_EQ(at(100, 115), 31);
    // Inside the outline the clear colour remains, as ViewDrawBox draws just the edges.
    EXPECT_EQ(at(120, 115), 1);
    EXPECT_EQ(at(200, 20), 60);
    EXPECT_EQ(at(223, 43), 60 + 23);
    EXPECT_EQ(at(152 + 1, 52), 40 + 1);  // the shape's pixel (1, 0)
    EXPECT_EQ(at(152, 52), 1);           // its pixel (0, 0) is transparent
}

// Start address 4 in an eight-byte frame makes pixel 0 show frame[4], colour 5. Its red is 5 * 7 =
// 35, widened to 142 and placed in bits 16 to 23 under full alpha. Pixel 4 would need frame[8],
// which does not exist.
TEST(SceneCapture, TheStartAddressShiftsThePresentedPicture) {
    uint8_t frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dac[768] = {};
    for (int i = 0; i < 9; ++i) dac[i * 3] = static_cast<uint8_t>(i * 7);
    uint32_t out[8];
    platform::FrameToRgba(frame, 4, 2, 4, dac, out);
    EXPECT_EQ(out[0], 0xFF000000u | (((5u * 7) << 2 | (5u * 7) >> 4) << 16));
    EXPECT_EQ(out[3], 0xFF000000u | (((8u * 7) << 2 | (8u * 7) >> 4) << 16));
    EXPECT_EQ(out[4], 0xFF000000u);  // past the frame: black
}

}  // namespace
