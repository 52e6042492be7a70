#pragma once

#include "core/font.h"
#include "core/timer.h"
#include "interface/screen_animation.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "tests/interface/interface_fixture.h"

// The between-mission screens' surroundings: the interface's fonts and texts, the timer on the
// virtual clock (every wait moves it one tick), the score font selected, the skip flag clear; every
// animation left over is deleted afterwards.
class ScoreScreenTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        platform::SetClockMode(platform::ClockMode::Virtual);
        ASSERT_TRUE(TimerSystemStart(60, 0));
        previous_font_ = FontSelect(GameFonts.score);
        ScoreSkipRequested = false;
    }
    void TearDown() override {
        DeleteScreenAnimations();
        ScoreSkipRequested = false;
        FontSelect(previous_font_);
        TimerSystemStop();
        TickClock.Reset(false);
        InterfaceTest::TearDown();
    }

  private:
    const uint8_t* previous_font_ = nullptr;
};
