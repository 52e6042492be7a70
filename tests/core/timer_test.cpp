#include "core/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/timer_service.h"
#include "platform/window_events.h"

namespace {

// The driver installed without hooking, on a manual clock that the test advances by calling the tick
// routine itself.
class TimerTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetClockMode(platform::ClockMode::Manual);
        ASSERT_TRUE(TimerSystemStart(60, 1));
    }
    void TearDown() override { TimerSystemStop(); }

    static void Ticks(int count) {
        for (int i = 0; i < count; ++i) TimerTick();
    }
    static void TicksTo(uint32_t clock) { Ticks(static_cast<int>(clock - SystemClockTicks())); }
};

TEST_F(TimerTest, TickRoutineAdvancesBothClocksOncePerCall) {
    Ticks(5);
    EXPECT_EQ(SystemClockTicks(), 5u);
    EXPECT_EQ(UserClockTicks(), 5u);
    EXPECT_EQ(TimerRawCount(0), 5u);
    EXPECT_EQ(TimerRawCount(1), 0u);
    EXPECT_FALSE(TimerSystemStart(60, 1));  // already installed
    TimerSystemStop();
    EXPECT_EQ(SystemClockTicks(), 0u);
    TimerTick();
    EXPECT_EQ(SystemClockTicks(), 0u);
    ASSERT_TRUE(TimerSystemStart(60, 1));
}

TEST_F(TimerTest, StopwatchKeepsItsTicksAcrossStops) {
    TicksTo(100);
    TickTimer timer(kSystemClock, true);
    TicksTo(130);
    EXPECT_EQ(timer.Time(), 30);
    EXPECT_EQ(timer.Stop(), 30);
    TicksTo(200);
    EXPECT_EQ(timer.Time(), 30);
    EXPECT_EQ(timer.Start(), 30);
    TicksTo(210);
    EXPECT_EQ(timer.Time(), 40);
    EXPECT_EQ(timer.Start(), 40);  // a running timer is unchanged
    EXPECT_EQ(timer.Set(5, false), 5);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Reset(true), 0);
    Ticks(3);
    EXPECT_EQ(timer.Time(), 3);
}

TEST_F(TimerTest, UserClockTimerReadsTheUserClock) {
    TickTimer timer(kUserClock, true);
    Ticks(4);
    EXPECT_EQ(timer.Time(), 4);
}

TEST_F(TimerTest, CountdownNeverGoesBelowZero) {
    TickCountdown countdown(kSystemClock, 60, true);
    EXPECT_EQ(countdown.TimeLeft(), 60);
    Ticks(59);
    EXPECT_EQ(countdown.TimeLeft(), 1);
    Ticks(1);
    EXPECT_EQ(countdown.TimeLeft(), 0);
    Ticks(1000);
    EXPECT_EQ(countdown.TimeLeft(), 0);
    EXPECT_EQ(countdown.Set(10, false), 10);
    Ticks(3);
    EXPECT_EQ(countdown.TimeLeft(), 10);  // stopped
    EXPECT_EQ(countdown.Start(), 10);
    Ticks(3);
    EXPECT_EQ(countdown.TimeLeft(), 7);

    TickCountdown idle(kSystemClock, false);
    EXPECT_EQ(idle.TimeLeft(), 0);
    EXPECT_FALSE(idle.Running());
}

TEST_F(TimerTest, TimersBuiltBeforeTheDriverStayStopped) {
    TimerSystemStop();
    TickTimer early(kSystemClock, true);
    TickCountdown early_countdown(kSystemClock, 30, true);
    ASSERT_TRUE(TimerSystemStart(60, 1));
    Ticks(10);
    EXPECT_FALSE(early.Running());
    EXPECT_EQ(early.Time(), 0);
    // Set with start starts whether or not the driver was there.
    EXPECT_TRUE(early_countdown.Running());
    EXPECT_EQ(early_countdown.TimeLeft(), 20);
    EXPECT_FALSE(TickClock.Running());
    EXPECT_FALSE(RetraceCountdown.Running());
}

// WaitTicks driven by a pump hook, which every round of the wait runs: each pump is one tick.
std::vector<uint32_t> pumped_at;
void TickOnPump() {
    pumped_at.push_back(SystemClockTicks());
    TimerTick();
}

TEST_F(TimerTest, WaitTicksEndsOnTheSecondTickBoundaryOfEachRound) {
    struct Case {
        int rounds;
        uint32_t ticks;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 4}, Case{5, 10}}) {
        pumped_at.clear();
        const uint32_t start = SystemClockTicks();
        platform::AddPumpHook(TickOnPump);
        WaitTicks(c.rounds);
        platform::RemovePumpHook(TickOnPump);
        EXPECT_EQ(SystemClockTicks() - start, c.ticks) << c.rounds << " rounds";
        EXPECT_EQ(pumped_at.size(), c.ticks);
    }
}

TEST(TimerDriver, WaitTicksReturnsAtOnceWithoutTheDriver) {
    WaitTicks(3);
    EXPECT_EQ(SystemClockTicks(), 0u);
}

// The hooking mode's interrupt routine on the manual clock of the timer service.
TEST(TimerDriver, HookedModeCountsSixtyTicksASecondAndTheUserRate) {
    platform::SetClockMode(platform::ClockMode::Manual);
    struct Case {
        int rate;
        uint32_t system_ticks;
        uint32_t user_ticks;
    };
    for (const Case c :
         {Case{60, 600, 600}, Case{70, 600, 700}, Case{30, 600, 300}, Case{1000, 600, 10000}}) {
        ASSERT_TRUE(TimerSystemStart(c.rate, 0));
        EXPECT_TRUE(TickClock.Running());
        platform::AdvanceClock(10'000'000'000);  // ten seconds
        EXPECT_EQ(SystemClockTicks(), c.system_ticks) << c.rate;
        EXPECT_EQ(UserClockTicks(), c.user_ticks) << c.rate;
        EXPECT_EQ(TickClock.Time(), static_cast<int32_t>(c.system_ticks));
        TickClock.Reset(false);
        TimerSystemStop();
    }
    platform::AdvanceClock(1'000'000'000);
    EXPECT_EQ(SystemClockTicks(), 0u);
}

// Headless runs: the virtual clock moves one timer event per round of a wait, so waits pass at once and
// end at the same moment on the clock every run.
TEST(TimerDriver, VirtualClockLetsWaitsPassWithoutSleeping) {
    platform::SetClockMode(platform::ClockMode::Virtual);
    ASSERT_TRUE(TimerSystemStart(60, 1));
    const int handle = platform::RegisterTimerRoutine(TimerTick, 60);
    WaitTicks(3);
    EXPECT_EQ(SystemClockTicks(), 6u);
    EXPECT_EQ(platform::ClockTime(), 100'000'000);
    platform::UnregisterTimerRoutine(handle);
    TimerSystemStop();
}

// The one test on the real clock: the service's thread drives the tick at about 60 a second.
TEST(TimerDriver, RealClockTicksAboutSixtyTimesASecond) {
    platform::SetClockMode(platform::ClockMode::Real);
    ASSERT_TRUE(TimerSystemStart(60, 1));
    const int handle = platform::RegisterTimerRoutine(TimerTick, 60);
    const auto start = std::chrono::steady_clock::now();
    WaitTicks(15);  // about half a second
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = SystemClockTicks() / seconds;  // read before the driver is removed
    platform::UnregisterTimerRoutine(handle);
    TimerSystemStop();
    EXPECT_GT(rate, 30.0);
    EXPECT_LT(rate, 90.0);
    platform::SetClockMode(platform::ClockMode::Virtual);
}

}  // namespace
