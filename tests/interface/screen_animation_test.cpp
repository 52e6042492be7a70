#include "interface/screen_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/timer.h"
#include "platform/keyboard_controller.h"
#include "platform/timer_service.h"
#include "tests/interface/interface_fixture.h"

namespace {

// Counts its steps; deletes count into a shared counter so that the table's ownership shows.
class CountingAnimation : public ScreenAnimation {
  public:
    explicit CountingAnimation(int* deleted) : ScreenAnimation(0, 0, nullptr), deleted_(deleted) {}
    ~CountingAnimation() override { ++*deleted_; }
    void Update() override { ++steps; }
    int steps = 0;

  private:
    int* deleted_;
};

constexpr uint8_t kMap[16] = {0, 1, 66, 3, 67, 5, 68, 7, 68, 9, 10, 1, 12, 13, 65, 15};

class ScreenAnimationTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        platform::SetClockMode(platform::ClockMode::Virtual);
        ASSERT_TRUE(TimerSystemStart(60, 0));
        previous_font_ = FontSelect(GameFonts.score);
        ScoreSkipRequested = false;
        ViewClear(HiddenPage, 0);
    }
    void TearDown() override {
        DeleteScreenAnimations();
        ScoreSkipRequested = false;
        FontSelect(previous_font_);
        TimerSystemStop();
        TickClock.Reset(false);
        InterfaceTest::TearDown();
    }
    // Ticks an AnimatedPause takes.
    static uint32_t PauseTicks(int32_t ticks) {
        const uint32_t start = SystemClockTicks();
        AnimatedPause(ticks);
        return SystemClockTicks() - start;
    }
    // Lets the clock move on by one tick.
    static void NextTick() {
        const uint32_t now = SystemClockTicks();
        while (SystemClockTicks() == now) platform::IdleWait();
    }
    // Steps the animations once a tick until the slot empties; the number of steps, at most `limit`.
    static int StepsUntilGone(int32_t slot, int limit) {
        int steps = 0;
        while (ScreenAnimationRunning(slot) && steps < limit) {
            UpdateScreenAnimations();
            NextTick();
            ++steps;
        }
        return steps;
    }
    const uint8_t* previous_font_ = nullptr;
};

TEST_F(ScreenAnimationTest, EightSlotsTakeAnimationsInOrderAndANinthIsRefused) {
    int deleted = 0;
    std::vector<CountingAnimation*> made;
    for (int32_t i = 0; i < kScreenAnimationSlotCount; ++i) {
        made.push_back(new CountingAnimation(&deleted));
        EXPECT_EQ(RegisterScreenAnimation(made.back()), i);
    }
    auto* ninth = new CountingAnimation(&deleted);
    EXPECT_EQ(RegisterScreenAnimation(ninth), -1);
    EXPECT_EQ(StartScreenAnimation(new CountingAnimation(&deleted)), -1);
    EXPECT_EQ(deleted, 1);  // the refused one that StartScreenAnimation took
    UpdateScreenAnimations();
    for (const CountingAnimation* animation : made) EXPECT_EQ(animation->steps, 1);
    EXPECT_EQ(ninth->steps, 0);
    WaitForScreenAnimation(-1);  // a refused slot has nothing to wait for
    WaitForScreenAnimation(kScreenAnimationSlotCount);

    RemoveScreenAnimation(made[3]);
    EXPECT_FALSE(ScreenAnimationRunning(3));
    EXPECT_EQ(RegisterScreenAnimation(ninth), 3);
    delete made[3];
    DeleteScreenAnimations();
    EXPECT_EQ(deleted, 1 + 1 + 8);
    EXPECT_FALSE(AnyScreenAnimationRunning());
}

TEST_F(ScreenAnimationTest, APauseLastsItsTicksAndStepsEveryAnimationOnEachPass) {
    int deleted = 0;
    auto* counter = new CountingAnimation(&deleted);
    ASSERT_EQ(RegisterScreenAnimation(counter), 0);
    struct Case {
        int32_t ticks;
        uint32_t elapsed;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{13, 13}, Case{60, 60}}) {
        counter->steps = 0;
        EXPECT_EQ(PauseTicks(c.ticks), c.elapsed) << c.ticks;
        EXPECT_GE(counter->steps, 1) << c.ticks;  // a pause of 0 still steps once
    }
    // A key waiting does not cut a pause short.
    Key('a');
    EXPECT_EQ(PauseTicks(20), 20u);
    EXPECT_NE(KeyPeek(), 0);
}

TEST_F(ScreenAnimationTest, HoldingCtrlAndQMakesEveryLaterPauseZeroAndEmptiesTheKeys) {
    Key('a');
    const uint8_t down[] = {0x1D, 0x10};  // Ctrl and Q pressed
    platform::SendKeyboardBytes(down);
    EXPECT_EQ(PauseTicks(30), 0u);
    EXPECT_TRUE(ScoreSkipRequested);
    const uint8_t up[] = {0x90, 0x9D};
    platform::SendKeyboardBytes(up);
    KeyQueueClear();
    EXPECT_EQ(PauseTicks(30), 0u);
    ScoreSkipRequested = false;
    EXPECT_EQ(PauseTicks(30), 30u);
}

TEST_F(ScreenAnimationTest, TypewriterTypesACharacterATickAndRemovesItself) {
    struct Case {
        const char* text;
        int steps;  // updates until the slot empties
    };
    for (const Case& c : {Case{"", 2}, Case{"A", 3}, Case{"HALL", 6}}) {
        const int32_t slot = RegisterScreenAnimation(new TypewriterAnimation(c.text, 10, 50, kMap));
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(StepsUntilGone(slot, 20), c.steps) << c.text;
    }
    // The typed text stands in the colour map on both pages, where the background was.
    bool lit = false;
    for (int y = 49; y < 58; ++y) {
        for (int x = 10; x < 10 + 4 * 6 + 1; ++x) {
            EXPECT_EQ(Pixel(x, y), ViewReadPixel(HiddenPage, x, y)) << x << "," << y;
            if (Pixel(x, y) != 0) {
                lit = true;
                EXPECT_NE(Pixel(x, y), 15) << "no bright character is left";
            }
        }
    }
    EXPECT_TRUE(lit);
    ExpectGolden(Capture(0, 40, 64, 24), "typewriter_hall");
}

TEST_F(ScreenAnimationTest, TypewriterShowsTheNewestCharacterBrightUntilTheNextStep) {
    const int32_t slot = RegisterScreenAnimation(new TypewriterAnimation("MM", 100, 100, kMap));
    UpdateScreenAnimations();  // "M" drawn bright on the screen only
    NextTick();
    bool bright = false;
    for (int y = 99; y < 110; ++y)
        for (int x = 100; x < 108; ++x) {
            bright = bright || Pixel(x, y) == 15;
            EXPECT_EQ(ViewReadPixel(HiddenPage, x, y), 0);
        }
    EXPECT_TRUE(bright);
    EXPECT_EQ(StepsUntilGone(slot, 10), 3);
}

TEST_F(ScreenAnimationTest, ZoomLetterShrinksIntoItsCellInFiveTicks) {
    // The hidden page holds the background the letter passes over.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ViewWritePixel(HiddenPage, x, y, 12);
    ViewBlit(HiddenPage, VisiblePage, 0, 0, 0, 0, 320, 200, 0);
    const int32_t slot = RegisterScreenAnimation(new ZoomLetterAnimation("K", 31, 120, kMap));
    UpdateScreenAnimations();  // step 5: 80 pixels wide at x 228
    NextTick();
    int covered = 0;
    for (int y = 120; y < 200; ++y)
        for (int x = 228; x < 308; ++x) covered += Pixel(x, y) != 12;
    EXPECT_GT(covered, 80 * 80 / 10);
    EXPECT_EQ(StepsUntilGone(slot, 10), 5);
    // Every large step was put back; only the letter's own cell differs from the background.
    for (int y = 100; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool cell = x >= 31 && x < 37 && y >= 120 && y < 126;
            if (!cell) {
                ASSERT_EQ(Pixel(x, y), 12) << x << "," << y;
            }
        }
    }
    int letter = 0;
    for (int y = 120; y < 126; ++y)
        for (int x = 31; x < 37; ++x) letter += Pixel(x, y) != 12;
    EXPECT_GT(letter, 0);
}

TEST_F(ScreenAnimationTest, FrameCycleShowsTheNextFrameEveryDelayAndWraps) {
    // A shape of three frames, each a filled block of its own colour.
    std::vector<Canvas> frames;
    for (uint8_t colour : {50, 51, 52}) frames.emplace_back(4, 4, colour);
    const std::vector<uint8_t> shape = KeyframeFile(frames);
    auto* cycle = new FrameCycleAnimation(20, 30, shape.data(), 3, 4);
    ASSERT_EQ(RegisterScreenAnimation(cycle), 0);
    std::vector<uint8_t> seen;
    for (int tick = 0; tick < 13; ++tick) {
        UpdateScreenAnimations();
        seen.push_back(Pixel(21, 31));
        NextTick();
    }
    // Frames 1, 2, 0, 1 at ticks 0, 4, 8, 12, each standing for four ticks.
    const std::vector<uint8_t> wanted = {51, 51, 51, 51, 52, 52, 52, 52, 50, 50, 50, 50, 51};
    EXPECT_EQ(seen, wanted);
}

}  // namespace
