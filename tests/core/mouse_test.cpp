/*
 * Checks the mouse cursor by comparing the screen, pixel by pixel, with a known background and a
 * small arrow shape. Positions arrive either as window events or straight through
 * MouseEventHandler, and the cursor code saves, draws and restores the pixels under it. Two things
 * keep it off the screen: a nesting hide count, and a region in which it may not appear. The
 * fixture installs the keyboard before the mouse, since the mouse refuses to install without it.
 * Later tests change the video mode, where drawing goes through memory banks, and unpack a packed
 * shape.
 */
#include "core/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/keyboard.h"
#include "core/shape_file.h"
#include "core/video_mode.h"
#include "platform/keyboard_controller.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "platform/window_events.h"
#include "tests/support/key_queue_entries.h"
#include "tools/lib/shape_file_writer.h"

namespace {

// A stored-unpacked shape: header, then the pixel stream (a zero byte and a count is a run of 0).
std::vector<uint8_t> UnpackedShape(uint16_t width, uint8_t height, const std::vector<uint8_t>& stream) {
    // Bytes that are not set below stay 0. Width and stream length are stored low byte first, and
    // the height is written twice, at 2 and at 5.
    std::vector<uint8_t> shape(kShapeHeaderSize + stream.size(), 0);
    shape[0] = kShapeUnpacked;
    shape[2] = height;
    shape[3] = static_cast<uint8_t>(width);
    shape[4] = static_cast<uint8_t>(width >> 8);
    shape[5] = height;
    shape[8] = static_cast<uint8_t>(stream.size());
    shape[9] = static_cast<uint8_t>(stream.size() >> 8);
    std::copy(stream.begin(), stream.end(), shape.begin() + kShapeHeaderSize);
    return shape;
}

// 4 × 3, hot spot (1, 1):   1 . 2 3
//                           . . 4 .
//                           5 5 5 5
const std::vector<uint8_t> kArrow = UnpackedShape(4, 3, {1, 0, 1, 2, 3, 0, 2, 4, 0, 1, 5, 5, 5, 5});
// The arrow as it looks once its runs are expanded. A 0 is transparent: the background shows
// through.
const uint8_t kArrowPixels[3][4] = {{1, 0, 2, 3}, {0, 0, 4, 0}, {5, 5, 5, 5}};

class MouseTest : public testing::Test {
  protected:
    void SetUp() override {
        // Whatever an earlier test left installed is removed first, so that each test starts with
        // a fresh hide count, position and shape.
        MouseRemove();
        KeyboardRemove();
        KeyboardInstall(KeyboardBlockImage);
        KeyFlagsClear(0x0DEE);
        platform::SetMouseDriverPresent(true);
        VideoModeSet(kVideoMode13);
        // A step to the right adds 7 and a step down adds 192 (320 * 7 modulo 256), so background
        // put back one pixel off is noticed.
        for (uint32_t i = 0; i < platform::kMode13FrameSize; ++i)
            Screen()[i] = static_cast<uint8_t>(i * 7 + 3);
        std::memcpy(background_, Screen(), sizeof(background_));
        // The largest cursor size to make room for. A shape 33 pixels wide is refused further
        // down.
        ASSERT_TRUE(MouseInstall(32, 24));
        // Only packed shapes need this buffer; the arrow is stored unpacked.
        MouseSetScratch(scratch_, sizeof(scratch_));
        MouseSetShape(1, 1, kArrow.data(), kArrow.size());
    }
    void TearDown() override {
        MouseRemove();
        KeyboardRemove();
    }

    static uint8_t* Screen() { return platform::VideoMemory(); }
    static uint8_t Pixel(int x, int y) { return Screen()[y * 320 + x]; }
    uint8_t Background(int x, int y) const { return background_[y * 320 + x]; }
    bool ScreenIsBackground() const { return std::memcmp(Screen(), background_, sizeof(background_)) == 0; }

    // True when the arrow is drawn with its hot spot at (x, y) and the rest of the screen is untouched.
    bool ArrowDrawnAt(int x, int y) const {
        // Walks over screen pixels rather than arrow pixels, so parts of the arrow beyond an edge
        // are simply not asked for.
        for (int sy = 0; sy < 200; ++sy) {
            for (int sx = 0; sx < 320; ++sx) {
                // The hot spot is (1, 1), so the arrow's top left pixel lies at (x - 1, y - 1).
                const int column = sx - (x - 1), row = sy - (y - 1);
                const bool inside = column >= 0 && column < 4 && row >= 0 && row < 3;
                const uint8_t colour = inside ? kArrowPixels[row][column] : 0;
                const uint8_t expected = colour != 0 ? colour : Background(sx, sy);
                if (Pixel(sx, sy) != expected) return false;
            }
        }
        return true;
    }

    // Takes x in screen pixels, unlike MouseEventHandler, whose x is halved in a 320-pixel mode.
    static void Move(int x, int y) {
        platform::WindowEvent event{platform::WindowEventKind::MouseMove};
        event.x = x;
        event.y = y;
        platform::DispatchWindowEvent(event);
    }

    uint8_t background_[platform::kMode13FrameSize];
    uint8_t scratch_[2000];
};

TEST_F(MouseTest, StartsHiddenAtTheCentreAndHidesNest) {
    EXPECT_EQ(MouseHideCount(), 1u);
    EXPECT_EQ(MouseX(), 160);
    EXPECT_EQ(MouseY(), 100);
    EXPECT_TRUE(ScreenIsBackground());
    MouseShow();
    EXPECT_TRUE(ArrowDrawnAt(160, 100));
    MouseHide();
    MouseHide();
    EXPECT_TRUE(ScreenIsBackground());
    // Two hides brought the count to 2, so this show only lowers it to 1 and the cursor stays off.
    MouseShow();
    EXPECT_TRUE(ScreenIsBackground());
    EXPECT_EQ(MouseHideCount(), 1u);
    MouseShow();
    EXPECT_TRUE(ArrowDrawnAt(160, 100));
    MouseShow();  // at 0 it does nothing
    EXPECT_EQ(MouseHideCount(), 0u);
    EXPECT_TRUE(ArrowDrawnAt(160, 100));
}

TEST_F(MouseTest, MovingRestoresTheBackgroundByteForByteAndClipsAtTheEdges) {
    MouseShow();
    Move(20, 30);
    EXPECT_TRUE(ArrowDrawnAt(20, 30));
    // Columns 318 and 319 and rows 198 and 199 are all that is left of the 4 by 3 arrow.
    Move(319, 199);  // mostly off the screen
    EXPECT_EQ(MouseX(), 319);
    EXPECT_EQ(MouseY(), 199);
    EXPECT_TRUE(ArrowDrawnAt(319, 199));
    Move(0, 0);
    EXPECT_TRUE(ArrowDrawnAt(0, 0));
    MouseHide();
    EXPECT_TRUE(ScreenIsBackground());
}

TEST_F(MouseTest, DriverXIsHalvedOnA320PixelScreen) {
    MouseEventHandler(platform::kMouseMoved, 0, 639, 100);
    EXPECT_EQ(MouseX(), 319);
    // 640 / 2 = 320 is one past the last column and is held at 319. The y is not halved, only held
    // at 199.
    MouseEventHandler(platform::kMouseMoved, 0, 640, 250);
    EXPECT_EQ(MouseX(), 319);
    EXPECT_EQ(MouseY(), 199);
    MouseEventHandler(platform::kMouseMoved, 0, 1, 0);
    EXPECT_EQ(MouseX(), 0);
}

TEST_F(MouseTest, ButtonsGoIntoTheKeyQueueWithThePosition) {
    MouseEventHandler(platform::kMouseLeftPressed | platform::kMouseRightPressed, 3, 200,
                      50);  // both at once
    MouseEventHandler(platform::kMouseLeftReleased, 2, 202, 51);
    MouseEventHandler(platform::kMouseRightReleased, 0, 204, 52);
    MouseEventHandler(platform::kMouseMoved, 0, 300, 60);  // movement is never queued
    // Each event is three words: key code, x and y, with x already halved (200 to 100). Of the two
    // presses that came at once only the left one is queued, yet the release of the right button
    // is queued later.
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{kKeyLeftButton, 100, 50, kKeyLeftButton | kKeyRelease,
                                                        101, 51, kKeyRightButton | kKeyRelease, 102, 52}));

    // Empties the queue so that the KeyGet below reads the new press and not an older event.
    KeyQueueClear();
    platform::WindowEvent press{platform::WindowEventKind::MouseButtonDown};
    press.x = 30;
    press.y = 40;
    press.button = platform::MouseButton::Right;
    platform::DispatchWindowEvent(press);
    // KeyGet returns the code alone; the position that was queued with it goes to MouseClickX and
    // MouseClickY.
    EXPECT_EQ(KeyGet(), kKeyRightButton);
    EXPECT_EQ(MouseClickX, 30);
    EXPECT_EQ(MouseClickY, 40);
    EXPECT_TRUE(KeyIsDown(kKeyRightButton));
}

TEST_F(MouseTest, HideRectangleIsWidenedByTheCursorAndNarrowedWhenNested) {
    const InputStateBlock& block = InputBlock();
    // The region is compared with the pointer's position, so it has to grow by the part of the
    // cursor that reaches over its edges: 3 to the left and 2 upwards for a 4 by 3 shape, and 1 to
    // the right and downwards.
    MouseHideInRect(50, 50, 60, 60);
    EXPECT_EQ(block.regionLeft, 50u - (4 - 1));
    EXPECT_EQ(block.regionTop, 50u - (3 - 1));
    EXPECT_EQ(block.regionRight, 60u + 1);
    EXPECT_EQ(block.regionBottom, 60u + 1);
    // Widened, this is 37, 53, 101, 101. The part it shares with the region in force, 47, 48, 61,
    // 61, is 47, 53, 61, 61.
    MouseHideInRect(40, 55, 100, 100);
    EXPECT_EQ(block.regionLeft, 47u);
    EXPECT_EQ(block.regionTop, 53u);
    EXPECT_EQ(block.regionRight, 61u);
    EXPECT_EQ(block.regionBottom, 61u);
    // Beside the active flag the state counts the nested calls, so it takes as many
    // MouseShowInRect calls to end the region.
    EXPECT_EQ(block.regionState, kRegionActive | 2);
    MouseShowInRect();
    MouseShowInRect();
    EXPECT_EQ(block.regionState, 0);

    // Widening would give top 1 - 2 = -1, right 320 and bottom 200; all sides are held to the
    // screen.
    MouseHideInRect(0, 1, 319, 199);
    EXPECT_EQ(block.regionLeft, 0u);
    EXPECT_EQ(block.regionTop, 0u);
    EXPECT_EQ(block.regionRight, 319u);
    EXPECT_EQ(block.regionBottom, 199u);
    MouseShowInRect();
}

TEST_F(MouseTest, CursorMovingIntoTheRegionHidesUntilTheLastShowInRect) {
    MouseShow();
    Move(10, 10);
    MouseHideInRect(100, 100, 150, 150);
    MouseHideInRect(100, 100, 150, 150);
    EXPECT_TRUE(ArrowDrawnAt(10, 10));
    Move(120, 120);
    EXPECT_TRUE(ScreenIsBackground());
    EXPECT_EQ(MouseHideCount(), 1u);
    // The position is still recorded, which is why the arrow comes back at (130, 125) and not
    // where it vanished.
    Move(130, 125);  // not moved while hidden
    EXPECT_TRUE(ScreenIsBackground());
    // Ends only the inner of the two nested regions.
    MouseShowInRect();
    EXPECT_TRUE(ScreenIsBackground());
    MouseShowInRect();
    EXPECT_TRUE(ArrowDrawnAt(130, 125));
    EXPECT_EQ(MouseHideCount(), 0u);
}

TEST_F(MouseTest, HideInRectOverThePointerHidesAtOnce) {
    MouseShow();
    // The pointer has not moved from the centre, (160, 100), which lies inside, so the call itself
    // must hide it without waiting for a movement.
    MouseHideInRect(150, 90, 170, 110);
    EXPECT_TRUE(ScreenIsBackground());
    MouseShowInRect();
    EXPECT_TRUE(ArrowDrawnAt(160, 100));
}

TEST_F(MouseTest, SettingAShape) {
    MouseShow();
    // The same shape again changes nothing.
    EXPECT_EQ(MouseSetShape(0, 0, kArrow.data(), kArrow.size()), kArrow.data());
    EXPECT_TRUE(ArrowDrawnAt(160, 100));
    // Null sets nothing and just returns the shape in use.
    EXPECT_EQ(MouseSetShape(0, 0, nullptr, 0), kArrow.data());

    // Too wide for the buffers: refused, the old image stays and is shown again.
    std::vector<uint8_t> wideStream;
    for (int i = 0; i < 33; ++i) wideStream.push_back(9);
    const std::vector<uint8_t> wide = UnpackedShape(33, 1, wideStream);
    EXPECT_EQ(MouseSetShape(0, 0, wide.data(), wide.size()), kArrow.data());
    EXPECT_EQ(MouseHideCount(), 0u);
    EXPECT_TRUE(ArrowDrawnAt(160, 100));

    // A dot with its hot spot at the corner; the arrow's pixels go back to the background.
    const std::vector<uint8_t> dot = UnpackedShape(1, 1, {7});
    // The return value is the shape that was in use before the call, so it is the arrow both for a
    // refusal and for a success. The screen tells which it was.
    EXPECT_EQ(MouseSetShape(0, 0, dot.data(), dot.size()), kArrow.data());
    EXPECT_EQ(Pixel(160, 100), 7);
    // Paints over the dot by hand, so that the comparison covers all the rest of the screen, where
    // the arrow had been.
    Screen()[160 + 100 * 320] = Background(160, 100);
    EXPECT_TRUE(ScreenIsBackground());
}

TEST_F(MouseTest, KeyboardPointerMovesTheCursor) {
    MouseShow();
    KeyFlagsSet(kKeyFlagKeyboardPointer);
    // The key going down and coming up again: the second byte is the first with 0x80 added. One
    // such stroke moves the pointer by one pixel.
    const uint8_t right[] = {0x4D, 0xCD};  // keypad 6
    platform::SendKeyboardBytes(right);
    EXPECT_EQ(MouseX(), 161);
    EXPECT_TRUE(ArrowDrawnAt(161, 100));
}

TEST_F(MouseTest, InstallNeedsTheKeyboardAndADriver) {
    MouseRemove();
    EXPECT_FALSE(MouseInstalled);
    platform::SetMouseDriverPresent(false);
    EXPECT_FALSE(MouseInstall(32, 24));
    platform::SetMouseDriverPresent(true);
    KeyboardRemove();
    EXPECT_FALSE(MouseInstall(32, 24));
    KeyboardInstall(KeyboardBlockImage);
    EXPECT_TRUE(MouseInstall(32, 24));
    EXPECT_TRUE(MouseInstalled);
}

TEST_F(MouseTest, ModeSetsThatEndInMode13ShowTheCursorAgainAtTheCentre) {
    struct Case {
        const char* name;
        void (*change)();
    };
    const Case cases[] = {
        {"a VESA mode not offered", [] { EXPECT_EQ(VideoModeSet(0x102), 0); }},
        {"a reset of the mode", [] { VideoModeReset(); }},
    };
    for (const Case& c : cases) {
        // The first time round this ends the hide from installation. The second time the count is
        // already 0 and nothing happens.
        MouseShow();
        Move(20, 30);
        ASSERT_EQ(MouseHideCount(), 0u) << c.name;
        c.change();
        EXPECT_EQ(VideoModeGet(), kVideoMode13) << c.name;
        EXPECT_EQ(MouseHideCount(), 0u) << c.name;
        EXPECT_EQ(MouseX(), 160) << c.name;
        // ArrowDrawnAt cannot be used here, because the mode set has wiped the pattern it compares
        // with. Two pixels of the arrow are looked at instead: its top left one and, at (161,
        // 101), column 2 of row 2.
        EXPECT_EQ(Pixel(159, 99), kArrowPixels[0][0]) << c.name;
        EXPECT_EQ(Pixel(161, 101), kArrowPixels[2][2]) << c.name;
        EXPECT_EQ(Pixel(19, 29), 0) << c.name;  // nothing left where it was
    }
}

TEST_F(MouseTest, VesaModeDrawsThroughTheBanks) {
    ASSERT_EQ(VideoModeSet(0x101), 1);  // 640 × 480: the frame spans five banks; shows the cursor again
    // Looks at the whole frame at once, so it sees pixels in every bank. The mode set leaves the
    // frame at 0.
    const auto frameIsClear = [] {
        const uint8_t* frame = platform::FramePixels();
        return std::all_of(frame, frame + 640 * 480, [](uint8_t pixel) { return pixel == 0; });
    };
    EXPECT_FALSE(frameIsClear());  // drawn at the centre
    // This mode is 640 pixels wide, so the driver's x is used as it is.
    MouseEventHandler(platform::kMouseMoved, 0, 639, 479);
    EXPECT_EQ(MouseX(), 639);
    // Bank 2 starts at byte 131072. The row at 204 begins at 130859 (204 * 640 + 299) and is still
    // in bank 1; the row at 205 begins at 131499 and is in bank 2.
    MouseEventHandler(platform::kMouseMoved, 0, 300, 204);  // the cursor's rows cross into bank 2
    const uint8_t* frame = platform::FramePixels();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Transparent pixels can be compared directly too, as the background is 0 here.
            EXPECT_EQ(frame[(203 + row) * 640 + 299 + column], kArrowPixels[row][column]);
        }
    }
    MouseHide();
    EXPECT_TRUE(frameIsClear());
    MouseShow();
    VideoModeSet(kVideoMode13);
    EXPECT_EQ(MouseHideCount(), 0u);
    EXPECT_EQ(MouseX(), 160);  // back at the centre of the new mode
    EXPECT_EQ(Pixel(159, 99), kArrowPixels[0][0]);
    EXPECT_EQ(Pixel(161, 101), kArrowPixels[2][2]);
}

TEST_F(MouseTest, LeavingAVesaModeRestoresTheCursorThroughTheBanksItWasDrawnWith) {
    // The hide at the mode change still uses the banked routines: the cursor's place lies far past
    // the 64 KB window, which a linear restore would write beyond.
    ASSERT_EQ(VideoModeSet(0x101), 1);
    MouseEventHandler(platform::kMouseMoved, 0, 600, 470);
    // 469 * 640 + 599 = 300759, well beyond the 65536 bytes of the window.
    ASSERT_EQ(platform::FramePixels()[469 * 640 + 599], kArrowPixels[0][0]);
    ASSERT_EQ(VideoModeSet(kVideoMode13), 1);
    EXPECT_EQ(MouseHideCount(), 0u);
    EXPECT_EQ(MouseX(), 160);
    EXPECT_EQ(Pixel(159, 99), kArrowPixels[0][0]);
}

TEST_F(MouseTest, PackedShapeIsUnpackedIntoTheScratchBufferThroughItsColourTable) {
    const uint8_t colours[16] = {0,   200, 201, 202, 203, 204, 205, 206,
                                 207, 208, 209, 210, 211, 212, 213, 214};
    ShapeImage image;
    image.width = 4;
    image.height = 3;
    for (const auto& row : kArrowPixels) image.pixels.insert(image.pixels.end(), row, row + 4);
    // Turns the arrow's codes 1 to 5 into colours 200 to 204, which differ from the plain arrow's,
    // so the screen shows which shape was drawn. Transparent pixels stay 0.
    for (uint8_t& pixel : image.pixels) pixel = pixel != 0 ? colours[pixel] : 0;
    const std::vector<uint8_t> packed = WriteShape(image, ShapeStorage::kPacked, colours);
    ASSERT_FALSE(packed.empty());
    // Makes sure that the shape really is packed; otherwise the scratch buffer would not be needed
    // at all.
    ASSERT_EQ(ShapeFlags(packed.data()) & kShapeUnpacked, 0);

    MouseShow();
    MouseSetScratch(nullptr, 0);  // nowhere to unpack it: refused
    EXPECT_EQ(MouseSetShape(1, 1, packed.data(), packed.size()), kArrow.data());
    EXPECT_TRUE(ArrowDrawnAt(160, 100));

    // With the buffer back, the same call is accepted. It returns the arrow again, this time as
    // the shape replaced.
    MouseSetScratch(scratch_, sizeof(scratch_));
    EXPECT_EQ(MouseSetShape(1, 1, packed.data(), packed.size()), kArrow.data());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const uint8_t colour = kArrowPixels[row][column];
            // The colour table has been applied on the way to the screen: code 5, for example,
            // must appear as 204, and a 0 still lets the background through.
            const uint8_t expected = colour != 0 ? colours[colour] : Background(159 + column, 99 + row);
            EXPECT_EQ(Pixel(159 + column, 99 + row), expected);
        }
    }
}

}  // namespace
