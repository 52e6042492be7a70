/*
 * Checks that a pump runs its hook once and that an event sent from the hook reaches the sinks in
 * the order they were added.
 */
#include "platform/window_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> seen;

void SinkA(const platform::WindowEvent& event) { seen.push_back(100 + event.scancode); }
void SinkB(const platform::WindowEvent& event) { seen.push_back(200 + event.scancode); }

void HookDispatchingKey() {
    seen.push_back(1);
    platform::PumpWindowEvents();  // re-entrant pump returns at once
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyDown, 4});
}

}  // namespace

TEST(WindowEvents, SinksInOrderOnceEachAndHooksNotReentered) {
    seen.clear();
    platform::AddWindowEventSink(SinkA);
    platform::AddWindowEventSink(SinkB);
    // Adding SinkA again neither repeats it nor moves it back: key 4 logs 104 once, before 204.
    // The single 1 shows that the nested pump did not run the hook.
    platform::AddWindowEventSink(SinkA);
    platform::AddPumpHook(HookDispatchingKey);
    platform::PumpWindowEvents();
    EXPECT_EQ(seen, (std::vector<int>{1, 104, 204}));
    platform::RemovePumpHook(HookDispatchingKey);
    platform::RemoveWindowEventSink(SinkA);
    platform::RemoveWindowEventSink(SinkB);
    seen.clear();
    platform::PumpWindowEvents();
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyUp, 4});
    EXPECT_TRUE(seen.empty());
}
