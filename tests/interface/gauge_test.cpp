/*
 * Drives gauges and sliders through setters, simulated mouse input and drawing, and checks the
 * value, reported key and widget links that result. A gauge maps its value along its length, while
 * a slider adds a thumb with a size of its own, paging beside it and optional step buttons. Input
 * tests place the mouse event first and then call DispatchInput, which carries it to the widget.
 * The last test compares drawn pixels with a stored picture.
 */
#include "interface/gauge.h"

#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "interface/button.h"
#include "tests/interface/interface_fixture.h"

namespace {

class Gauges : public InterfaceTest {};

TEST_F(Gauges, PixelsAndValuesMapThroughTheEightBitScale) {
    struct Case {
        // The results fit a track two pixels shorter than the gauge. Length 212 leaves 210, so
        // value 128 lands at 10 + 105 = 115. The way back counts from one pixel further in, 104 *
        // 255 / 210, and gives 126, so a round trip need not return the same value. Length 2
        // leaves no track, and each probe must read 0.
        int32_t length;
        int32_t value, pixel;   // ValueToPixel(value) == pixel
        int32_t probe, probed;  // PixelToValue(probe) == probed
    } const cases[] = {
        {212, 0, 10, 10, 0}, {212, 128, 115, 115, 126}, {212, 255, 220, 400, 255}, {6, 255, 14, 13, 128},
        {6, 0, 10, 0, 0},    {2, 255, 10, 11, 0},       {2, 0, 10, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Gauge gauge(1, 10, 50, c.length, 1);
        EXPECT_EQ(gauge.ValueToPixel(c.value), c.pixel);
        EXPECT_EQ(gauge.PixelToValue(c.probe), c.probed);
    }
    // Taller than wide, so the gauge runs along y: 20 + 105 = 125.
    Gauge vertical(1, 0, 20, 8, 212);
    EXPECT_EQ(vertical.ValueToPixel(128), 125);
    // The setters return whether anything changed. The value is already 0 here, 300 is clamped to
    // 255, and the maximum is already 255 further down.
    EXPECT_FALSE(vertical.SetValue(0));
    EXPECT_TRUE(vertical.SetValue(300));
    EXPECT_EQ(vertical.Value(), 255);
    EXPECT_FALSE(vertical.SetMaximum(255));
}

TEST_F(Gauges, ASliderHoldsItsThumbInsideTheRange) {
    Slider slider(1, 10, 10, 100, 8, Slider::Buttons::kNone);
    slider.SetMaximum(10);
    slider.SetThumbSize(3);
    EXPECT_EQ(slider.ThumbPixels(), 30);
    EXPECT_TRUE(slider.SetValue(10));
    // The value marks the thumb's start, so it can go no higher than maximum minus thumb size, 10
    // - 3 = 7. That puts the thumb at pixel 70 of 100, with its 30 pixels ending exactly at the
    // edge.
    EXPECT_EQ(slider.Value(), 7);
    EXPECT_EQ(slider.ThumbOffset(), 70);
    EXPECT_TRUE(slider.SetValue(-3));
    EXPECT_EQ(slider.Value(), 0);
    slider.SetThumbSize(50);
    // The thumb size is held between 1 and the maximum.
    EXPECT_EQ(slider.ThumbSize(), 10);
    slider.SetThumbSize(0);
    EXPECT_EQ(slider.ThumbSize(), 1);
    Slider narrow(1, 0, 0, 20, 6, Slider::Buttons::kNone);
    narrow.SetMaximum(100);
    EXPECT_EQ(narrow.ThumbPixels(), 4);  // never shorter than 4 pixels
}

TEST_F(Gauges, DraggingTheThumbSetsTheValueAndPressingItAloneChangesNothing) {
    Gauge gauge(4, 10, 10, 212, 8);
    gauge.SetValue(128);
    const int32_t thumb = gauge.ValueToPixel(128);
    struct Step {
        const char* what;
        int32_t x;
        enum { kPress, kHeld, kRelease } kind;
        uint16_t key;
        int32_t value;
    } const steps[] = {
        {"press on the thumb", thumb + 1, Step::kPress, 0, 128},
        {"held there", thumb + 1, Step::kHeld, 0, 128},
        {"dragged right", thumb + 51, Step::kHeld, 0x8004, 187},
        {"dragged past the end", 400, Step::kHeld, 0x8004, 255},
        {"released", 400, Step::kRelease, 0x8004, 255},
        {"a press left of the thumb jumps there", 11, Step::kPress, 0x8004, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.kind == Step::kPress) PressLeft(step.x, 12);
        if (step.kind == Step::kHeld) MoveMouse(step.x, 12);
        if (step.kind == Step::kRelease) ReleaseLeft(step.x, 12);
        EXPECT_EQ(gauge.DispatchInput(), step.key);
        EXPECT_EQ(gauge.Value(), step.value);
    }
}

TEST_F(Gauges, PressesBesideASlidersThumbPageAndItsButtonsStep) {
    Slider slider(6, 60, 100, 100, 8, Slider::Buttons::kWith);
    slider.SetMaximum(20);
    slider.SetThumbSize(5);
    slider.SetValue(5);
    ASSERT_NE(slider.PlusButton(), nullptr);
    // The slider links its two buttons behind itself on construction, before it joins a list.
    EXPECT_EQ(slider.NextWidget(), slider.PlusButton());
    EXPECT_EQ(slider.PlusButton()->NextWidget(), slider.MinusButton());
    // Linked into a dialog's list, the buttons follow the slider there.
    Widget first(0, 0, 1, 1, 0, Sticky::kNo);
    // The argument is a member of the list to join, and the slider goes to its end, bringing the
    // buttons along.
    slider.AddTail(first);
    EXPECT_EQ(first.NextWidget(), &slider);
    EXPECT_EQ(slider.NextWidget(), slider.PlusButton());
    // Dispatches twice so that both the press and its release are handled. Input enters at the
    // head of the list and must find its way to the slider or button under the mouse.
    const auto press = [&](int32_t x, int32_t y) {
        ClickLeft(x, y);
        first.DispatchInput();
        first.DispatchInput();
    };
    // Worked out once at value 5 and not updated, so the presses below are relative to that first
    // position.
    const int32_t thumb = 60 + slider.ThumbOffset() + 1;
    press(thumb + slider.ThumbPixels() + 5, 102);  // right of the thumb: a page on
    // A page is one thumb size, here 5, while a button moves the value by 1.
    EXPECT_EQ(slider.Value(), 10);
    press(thumb - 3, 102);  // left of the original thumb: a page back (it moved on meanwhile)
    EXPECT_EQ(slider.Value(), 5);
    press(slider.PlusButton()->X() + 1, 101);
    EXPECT_EQ(slider.Value(), 6);
    press(slider.MinusButton()->X() + 1, 101);
    press(slider.MinusButton()->X() + 1, 101);
    EXPECT_EQ(slider.Value(), 4);
    // A press on the plus button released off it does not step.
    PressLeft(slider.PlusButton()->X() + 1, 101);
    first.DispatchInput();
    ReleaseLeft(5, 5);
    first.DispatchInput();
    EXPECT_EQ(slider.Value(), 4);
    slider.Remove();
    // Removing the slider must take its buttons out as well, or the list would still point to
    // them.
    EXPECT_EQ(first.NextWidget(), nullptr);
}

TEST_F(Gauges, GaugesAndSlidersAtTheirEndsAndMiddleMatchTheirGoldenPicture) {
    const int32_t values[] = {0, 128, 255};
    int32_t y = 4;
    // The widgets last one pass each, but their pixels stay on the screen for the single capture
    // at the end. With a maximum of 255 and a thumb of 40, the slider stops at 215 in the last
    // row.
    for (int32_t value : values) {
        Gauge gauge(1, 10, y, 120, 8);
        gauge.SetValue(value);
        gauge.DrawAll(true);
        Slider slider(2, 170, y, 100, 8, Slider::Buttons::kWith);
        slider.SetMaximum(255);
        slider.SetThumbSize(40);
        slider.SetValue(value);
        slider.DrawAll(true);
        // y is 4, 18 and 32, so y / 12 gives 0, 1 and 2 and the upright gauges stand side by side
        // at x 290, 300 and 310.
        Gauge vertical(3, 290 + (y / 12) * 10, 4, 8, 40);
        vertical.SetValue(value);
        vertical.DrawAll(true);
        y += 14;
    }
    ExpectGolden(Capture(0, 0, 320, 48), "gauges");
}

}  // namespace
