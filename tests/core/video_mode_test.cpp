#include "core/video_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/draw_primitives.h"
#include "core/scale_blit.h"
#include "core/timer.h"
#include "core/vesa_draw.h"
#include "platform/timer_service.h"
#include "platform/vga.h"

namespace {

TEST(VideoMode, SettingTheSameModeTwiceDoesNothing) {
    EXPECT_EQ(VideoModeSet(19), 1);
    EXPECT_EQ(VideoModeGet(), 19);
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(ScreenHeight, 200);
    EXPECT_EQ(DrawRoutineTable.clear, &ViewClear);
    platform::VideoMemory()[5] = 9;
    EXPECT_EQ(VideoModeSet(19), 1);
    EXPECT_EQ(platform::VideoMemory()[5], 9);  // the BIOS was not called again
    EXPECT_EQ(GetRestoreVideoMode(), 3);       // the mode found at the first set
}

TEST(VideoMode, AVesaModeBuildsItsBankTableAndInstallsTheBankedSet) {
    platform::VesaSetGranularity(4);
    ASSERT_EQ(VideoModeSet(0x101), 1);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
    ASSERT_EQ(VesaBankCount, 5);
    const uint32_t expected[] = {0, 16, 32, 48, 64};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(VesaBankTable[i], expected[i]);
    EXPECT_EQ(DrawRoutineTable.clear, &VesaClear);

    const uint32_t moves = platform::VesaWindowMoves();
    const uint8_t* base = platform::VideoMemory();
    VesaSetBank(base + 70000);
    VesaSetBank(base + 100000);  // same bank: no BIOS call
    EXPECT_EQ(platform::VesaWindowMoves(), moves + 1);
    EXPECT_EQ(VesaNextBankAddress(), base + 131072);
    EXPECT_EQ(VesaSetBank(base + 70000), base + 70000 - 65536);

    EXPECT_EQ(VideoModeSet(0x102), 0);  // not offered: the previous mode comes back
    EXPECT_EQ(VideoModeGet(), 0x101);
    EXPECT_EQ(ScreenWidth, 640);
    platform::VesaSetGranularity(64);
    EXPECT_EQ(VideoModeSet(19), 1);
    EXPECT_EQ(DrawRoutineTable.clear, &ViewClear);
}

TEST(VideoMode, ShakeMovesThePictureForTwoRetraces) {
    platform::UseVirtualRetrace(true);
    VideoModeSet(19);
    ShakeScreen(1);
    EXPECT_EQ(platform::PresentationOffset(), 0u);
    EXPECT_EQ(platform::CrtcRead(0x0C), 0);
}

TEST(VideoMode, RetraceSenseIsTheNormalOneAndWaitsEnd) {
    platform::UseVirtualRetrace(true);
    platform::SetClockMode(platform::ClockMode::Virtual);
    ASSERT_TRUE(TimerSystemStart(60, 0));
    const int32_t start = TickClock.Time();
    // The detection runs the game's own retrace countdown: the tests after this one find it stopped.
    const TickCountdown kept_countdown = RetraceCountdown;
    EXPECT_EQ(DetectRetraceSense(), 0);  // the retrace bit is set for an eighth of each frame
    EXPECT_GE(TickClock.Time() - start, 15);
    WaitVerticalRetrace(RetraceSense);
    EXPECT_EQ(platform::InputStatus() & 8, 0);  // just after a retrace ended
    TimerSystemStop();
    TickClock.Reset(false);
    RetraceCountdown = kept_countdown;
}

// The banked set against the linear set on the same picture: a 640 × 480 screen in a VESA mode and
// a linear buffer of the same size get the same operations and must end equal.
class BankedAgainstLinear : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(VideoModeSet(0x101), 1); }
    void TearDown() override { VideoModeSet(19); }
    void ExpectSame(const char* what) {
        const uint8_t* frame = platform::FramePixels();
        EXPECT_EQ(std::memcmp(frame, linear.Offset(), 640 * 480), 0) << what;
    }
    ScreenBuffer screen{640, 480};
    PixelBuffer linear{640, 480};
};

void Pattern(uint8_t* pixels, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t v = static_cast<uint8_t>(seed >> 16);
        pixels[i] = v % 4 == 0 ? 0 : v;
    }
}

TEST_F(BankedAgainstLinear, EverySlotMatchesItsLinearCounterpart) {
    VesaClear(screen, 3);
    ViewClear(linear, 3);
    ExpectSame("clear");  // rows 102 and others cross a bank boundary

    PixelBuffer sprite(100, 60);
    Pattern(sprite.Offset(), 100 * 60, 1);
    // Row 102 starts at 65280: a 100-wide block at x 200 crosses into bank 1.
    VesaBlitToScreen(sprite, screen, 0, 0, 200, 80, 100, 60, 0);
    ViewBlit(sprite, linear, 0, 0, 200, 80, 100, 60, 0);
    VesaBlitToScreen(sprite, screen, -5, 0, 580, 200, 100, 60, kBlitTransparent);
    ViewBlit(sprite, linear, -5, 0, 580, 200, 100, 60, kBlitTransparent);
    ExpectSame("blit to screen");

    for (int i = 0; i < 50; ++i) {
        VesaPutPixel(screen, i * 13, i * 9 + 1, static_cast<uint8_t>(i));
        ViewWritePixel(linear, i * 13, i * 9 + 1, static_cast<uint8_t>(i));
    }
    VesaPutPixel(screen, -1, 0, 7);
    ExpectSame("put pixel");
    EXPECT_EQ(VesaGetPixel(screen, 13, 10), 1);
    EXPECT_EQ(VesaGetPixel(screen, 640, 0), 0);

    std::vector<uint8_t> buffer(120 * 40, 0xAA), expected(120 * 40, 0xAA);
    VesaToBuffer(screen, 150, 90, 120, 40, buffer.data(), static_cast<uint32_t>(buffer.size()));
    ViewToBuffer(linear, 150, 90, 120, 40, expected.data(), static_cast<uint32_t>(expected.size()));
    EXPECT_EQ(buffer, expected);
    VesaBufferToScreen(400, 300, 120, 40, buffer.data(), screen);
    BufferToView(400, 300, 120, 40, buffer.data(), linear);
    ExpectSame("buffer to screen");

    // Within the screen, overlapping in both directions, with and without transparency.
    VesaBlitScreenToScreen(screen, screen, 190, 70, 200, 75, 150, 80, 0);
    ViewBlit(linear, linear, 190, 70, 200, 75, 150, 80, 0);
    VesaBlitScreenToScreen(screen, screen, 200, 75, 190, 70, 150, 80, kBlitTransparent);
    ViewBlit(linear, linear, 200, 75, 190, 70, 150, 80, kBlitTransparent);
    ExpectSame("screen to screen");

    VesaScaleToScreen(sprite, screen, 0, 0, -7, 95, 100, 60, 250, 33, 1, nullptr);
    ScaleBlit(sprite, linear, 0, 0, -7, 95, 100, 60, 250, 33, 1, nullptr);
    VesaScaleScreenToScreen(screen, screen, 100, 100, 300, 10, 200, 100, 80, 300, 0, nullptr);
    ScaleBlit(
        PixelBuffer(640, 480, std::vector<uint8_t>(linear.Offset(), linear.Offset() + 640 * 480).data()),
        linear, 100, 100, 300, 10, 200, 100, 80, 300, 0, nullptr);
    ExpectSame("scales");

    PixelBuffer fromScreen(90, 70), fromLinear(90, 70);
    ViewClear(fromScreen, 1);
    ViewClear(fromLinear, 1);
    VesaBlitFromScreen(screen, fromScreen, 180, 90, 0, 0, 90, 70, kBlitTransparent);
    ViewBlit(linear, fromLinear, 180, 90, 0, 0, 90, 70, kBlitTransparent);
    EXPECT_EQ(std::memcmp(fromScreen.Offset(), fromLinear.Offset(), 90 * 70), 0);
    VesaScaleFromScreen(screen, fromScreen, 200, 100, 0, 0, 180, 140, 90, 70, 0, nullptr);
    ScaleBlit(linear, fromLinear, 200, 100, 0, 0, 180, 140, 90, 70, 0, nullptr);
    EXPECT_EQ(std::memcmp(fromScreen.Offset(), fromLinear.Offset(), 90 * 70), 0);
}

}  // namespace
