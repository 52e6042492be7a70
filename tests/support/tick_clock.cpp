#include "tests/support/tick_clock.h"

#include "core/timer.h"
#include "platform/timer_service.h"

KeptClockMode::KeptClockMode(platform::ClockMode mode) : before_(platform::CurrentClockMode()) {
    platform::SetClockMode(mode);
}

KeptClockMode::~KeptClockMode() { platform::SetClockMode(before_); }

ManualTicks::ManualTicks() {
    TimerSystemStart(60, 1);
    TickClock.Reset(true);
}

ManualTicks::~ManualTicks() {
    TickClock.Reset(false);
    TimerSystemStop();
}

void ManualTicks::Advance(int ticks) {
    for (int i = 0; i < ticks; ++i) TimerTick();
}

uint32_t ManualTicks::Now() const { return static_cast<uint32_t>(TickClock.Time()); }

VirtualTicks::VirtualTicks() {
    TimerSystemStart(60, 1);
    TickClock.Reset(true);
    routine_ = platform::RegisterTimerRoutine(TimerTick, 60);
}

VirtualTicks::~VirtualTicks() {
    platform::UnregisterTimerRoutine(routine_);
    TickClock.Reset(false);
    TimerSystemStop();
}
