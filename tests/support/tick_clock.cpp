/*
 * Both guards put the platform on their clock mode, start the timer system and then TickClock, and
 * undo this when destroyed. ManualTicks makes its ticks by calling TimerTick in Advance;
 * VirtualTicks registers TimerTick with the platform instead.
 */
#include "tests/support/tick_clock.h"

#include "core/timer.h"

ManualTicks::ManualTicks() : previous_mode_(platform::CurrentClockMode()) {
    platform::SetClockMode(platform::ClockMode::Manual);
    TimerSystemStart(60, 1);
    TickClock.Reset(true);
}

ManualTicks::~ManualTicks() {
    TickClock.Reset(false);
    TimerSystemStop();
    // Left on the manual clock, every later wait of the process would wait for ever.
    platform::SetClockMode(previous_mode_);
}

void ManualTicks::Advance(int ticks) {
    for (int i = 0; i < ticks; ++i) TimerTick();
}

uint32_t ManualTicks::Now() const { return static_cast<uint32_t>(TickClock.Time()); }

VirtualTicks::VirtualTicks() : previous_mode_(platform::CurrentClockMode()) {
    platform::SetClockMode(platform::ClockMode::Virtual);
    TimerSystemStart(60, 1);
    TickClock.Reset(true);
    routine_ = platform::RegisterTimerRoutine(TimerTick, 60);
}

VirtualTicks::~VirtualTicks() {
    // The routine goes first, so that it is not still registered while the timer system stops.
    platform::UnregisterTimerRoutine(routine_);
    TickClock.Reset(false);
    TimerSystemStop();
    platform::SetClockMode(previous_mode_);
}
