/*
 * Checks when timer routines run as the clock moves, in both the manual and the virtual mode. The
 * routines log into calls and call_times; the fixture empties both, sets the manual clock and
 * afterwards unregisters what went through Register, because registrations outlive a test. A test
 * moves the clock by hand, or lets IdleWait move it, and compares the log.
 */
#include "platform/timer_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interrupts.h"
#include "platform/window_events.h"

namespace {

std::vector<std::string> calls;
std::vector<int64_t> call_times;

void At60() {
    calls.push_back("60");
    call_times.push_back(platform::ClockTime());
}
void At70() { calls.push_back("70"); }
void At1() { calls.push_back("1"); }

class TimerServiceTest : public testing::Test {
  protected:
    // Setting the mode also starts the clock at zero, which the absolute times expected in the
    // tests rely on.
    void SetUp() override {
        calls.clear();
        call_times.clear();
        platform::SetClockMode(platform::ClockMode::Manual);
    }
    void TearDown() override {
        for (const int handle : handles_) platform::UnregisterTimerRoutine(handle);
    }
    int Register(platform::TimerRoutine routine, int rate) {
        const int handle = platform::RegisterTimerRoutine(routine, rate);
        // Handle 0 means the registration was refused, so there is nothing to unregister.
        if (handle) handles_.push_back(handle);
        return handle;
    }
    std::vector<int> handles_;
};

TEST_F(TimerServiceTest, ManualClockRunsEachRoutineOnTheGridOfItsRate) {
    Register(At60, 60);
    platform::AdvanceClock(1'000'000'000);
    EXPECT_EQ(calls.size(), 60u);
    ASSERT_EQ(call_times.size(), 60u);
    EXPECT_EQ(call_times[0], 16'666'667);  // 1/60 s, rounded up
    // Boundaries are worked out from zero, not by adding rounded periods: three times 16'666'667
    // would give 50'000'001.
    EXPECT_EQ(call_times[2], 50'000'000);
    EXPECT_EQ(call_times[59], 1'000'000'000);

    calls.clear();
    platform::AdvanceClockTicks(3);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(platform::ClockTime(), 1'050'000'000);
    // Boundary 64 is at 1'066'666'667, so from 1'050'000'000 this stops one nanosecond early and
    // the next step reaches it.
    platform::AdvanceClock(16'666'666);  // just short of the next boundary
    EXPECT_EQ(calls.size(), 3u);
    platform::AdvanceClock(1);
    EXPECT_EQ(calls.size(), 4u);
    platform::AdvanceClock(-5);
    EXPECT_EQ(platform::ClockTime(), 1'066'666'667);
}

TEST_F(TimerServiceTest, RoutinesRunInTimeOrderAndTiesInRegistrationOrder) {
    Register(At70, 70);
    Register(At60, 60);
    Register(At1, 1);
    platform::AdvanceClock(1'000'000'000);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "70"), 70);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "60"), 60);
    // 1/70 s comes before 1/60 s; at one second all three are due and run in registration order.
    EXPECT_EQ(calls[0], "70");
    EXPECT_EQ(calls[1], "60");
    const std::vector<std::string> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last, (std::vector<std::string>{"70", "60", "1"}));
}

TEST_F(TimerServiceTest, RegistrationIsRefusedForBadRatesAndUnregisteringStopsTheCalls) {
    EXPECT_EQ(platform::RegisterTimerRoutine(At60, 0), 0);
    EXPECT_EQ(platform::RegisterTimerRoutine(At60, platform::kMaxTimerRate + 1), 0);
    EXPECT_EQ(platform::RegisterTimerRoutine(nullptr, 60), 0);
    const int handle = platform::RegisterTimerRoutine(At60, 60);
    ASSERT_GT(handle, 0);
    platform::AdvanceClockTicks(2);
    platform::UnregisterTimerRoutine(handle);
    platform::UnregisterTimerRoutine(handle);
    platform::AdvanceClockTicks(2);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TimerServiceTest, ManualIdleWaitOnlyPumps) {
    Register(At60, 60);
    // Static, so that the lambda reaches it without a capture; set to 0 again for a repeated run
    // in one process.
    static int pumps = 0;
    pumps = 0;
    const platform::PumpHook count = [] { ++pumps; };
    platform::AddPumpHook(count);
    platform::IdleWait();
    platform::RemovePumpHook(count);
    EXPECT_EQ(pumps, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(platform::ClockTime(), 0);
}

TEST_F(TimerServiceTest, VirtualClockMovesToTheNextEventOnEveryWait) {
    platform::SetClockMode(platform::ClockMode::Virtual);
    platform::IdleWait();
    EXPECT_EQ(platform::ClockTime(), 1'000'000);  // nothing registered: 1 ms
    platform::SetClockMode(platform::ClockMode::Virtual);
    Register(At60, 60);
    Register(At70, 70);
    platform::IdleWait();
    EXPECT_EQ(calls, (std::vector<std::string>{"70"}));
    EXPECT_EQ(platform::ClockTime(), 14'285'715);
    // The next event is 1/60 s, at 16'666'667, as the second 1/70 s boundary comes only at
    // 28'571'429.
    platform::IdleWait();
    EXPECT_EQ(calls, (std::vector<std::string>{"70", "60"}));
    platform::AdvanceClock(1'000'000'000);  // manual only
    EXPECT_EQ(platform::ClockTime(), 16'666'667);
}

// A routine may change the registrations while it runs.
int self_handle = 0;
int other_handle = 0;
void RunOnce() {
    calls.push_back("once");
    platform::UnregisterTimerRoutine(self_handle);
    other_handle = platform::RegisterTimerRoutine(At1, 1);
}

TEST_F(TimerServiceTest, RoutineMayUnregisterItselfAndRegisterOthers) {
    self_handle = platform::RegisterTimerRoutine(RunOnce, 60);
    // RunOnce runs at 1/60 s, removes itself and adds At1. At1 then runs at exactly 1 s and 2 s,
    // on the grid from zero; counted from its registration, the second call would fall after 2 s.
    platform::AdvanceClock(2'000'000'000);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "1", "1"}));
    platform::UnregisterTimerRoutine(other_handle);
}

TEST(Interrupts, ScopesNestOnOneThread) {
    platform::InterruptsOff outer;
    {
        // One thread holds both scopes and moves the clock inside them, so the test ends only if
        // none of this blocks on the outer scope.
        platform::InterruptsOff inner;
        platform::SetClockMode(platform::ClockMode::Manual);
        platform::AdvanceClockTicks(1);
    }
    EXPECT_GT(platform::ClockTime(), 0);
}

}  // namespace
