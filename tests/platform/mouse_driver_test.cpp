/*
 * Feeds hand-made window events to the mouse driver and checks the calls its handler gets. Handler
 * appends its arguments to calls, which is cleared before each batch. The driver keeps position,
 * buttons and range between steps, so the expected values depend on the steps before.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MouseButton;
using platform::WindowEventKind;

struct Call {
    uint16_t events, buttons;
    int16_t x, y;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
void Handler(uint16_t events, uint16_t buttons, int16_t x, int16_t y) {
    calls.push_back({events, buttons, x, y});
}

platform::WindowEvent Mouse(WindowEventKind kind, int x, int y, MouseButton button = MouseButton::None) {
    platform::WindowEvent event{kind};
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

TEST(MouseDriver, WindowEventsReachTheHandlerInTheDriversRange) {
    platform::SetMouseDriverPresent(true);
    ASSERT_EQ(platform::MouseDriverReset(), 0xFFFF);
    platform::MouseDriverSetXRange(0, 640);
    platform::MouseDriverSetYRange(0, 199);
    platform::MouseDriverSetHandler(0x1F, Handler);
    calls.clear();
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseMove, 319, 199));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseMove, 319, 199));  // no change, no call
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonDown, 10, 20, MouseButton::Left));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonDown, 10, 20, MouseButton::Right));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonUp, 10, 20, MouseButton::Left));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonDown, 10, 20, MouseButton::Middle));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonUp, 10, 20, MouseButton::Right));
    // X is doubled, 319 to 638, and y is kept. The first press also moves the mouse, so its events
    // are 0x01 + 0x02 = 0x03. The second value is the buttons held after the event, 1 for left and
    // 2 for right. The middle press makes no call.
    EXPECT_EQ(calls, (std::vector<Call>{{0x01, 0, 638, 199},
                                        {0x03, 1, 20, 20},
                                        {0x08, 3, 20, 20},
                                        {0x04, 2, 20, 20},
                                        {0x10, 0, 20, 20}}));

    platform::MouseDriverSetHandler(0x02, Handler);  // left presses only
    calls.clear();
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseMove, 100, 100));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonDown, 101, 100, MouseButton::Left));
    // The press moves the mouse too, but the mask drops the move bit; the new position, 2 × 101 =
    // 202, is still passed.
    EXPECT_EQ(calls, (std::vector<Call>{{0x02, 1, 202, 100}}));
    platform::MouseDriverSink(Mouse(WindowEventKind::MouseButtonUp, 101, 100, MouseButton::Left));

    platform::MouseDriverSetXRange(100, 200);  // the position keeps inside a narrower range
    // 202 is pulled down to the upper end, and the 5 set below is raised to the lower end.
    EXPECT_EQ(platform::MouseDriverX(), 200);
    platform::MouseDriverSetPosition(5, 5);
    EXPECT_EQ(platform::MouseDriverX(), 100);

    platform::SetMouseDriverPresent(false);
    EXPECT_EQ(platform::MouseDriverReset(), 0);
    // Brings the driver back for the tests that follow.
    platform::SetMouseDriverPresent(true);
    platform::MouseDriverReset();
}

}  // namespace
