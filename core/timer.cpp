#include "core/timer.h"

#include <atomic>

#include "platform/interrupts.h"
#include "platform/timer_service.h"

namespace {

constexpr int kTickRate = 60;

// The driver's state. The counters and the installed flag are shared with the timer routine, which
// may run on the timer service's thread; the rest is set up and torn down by the main program.
std::atomic<bool> installed{false};
std::atomic<uint32_t> system_clock{0};
std::atomic<uint32_t> user_clock{0};
std::atomic<uint32_t> tick_calls{0};

// Hooking mode: the interrupt routine runs `interrupt_rate` times a second; each call adds 60 to the
// system accumulator and `user_rate` to the user one, and a tick is counted for each whole
// `interrupt_rate` gathered, so no remainder is lost.
struct HookedRates {
    int interrupt_rate = 0;  // 0 when the driver is installed without hooking
    int user_rate = 0;
    uint32_t system_accumulator = 0;
    uint32_t user_accumulator = 0;
};

HookedRates hooked;  // touched only by the timer routine while installed
int interrupt_handle = 0;

void AdvanceHooked(std::atomic<uint32_t>& clock, uint32_t& accumulator, int rate) {
    accumulator += static_cast<uint32_t>(rate);
    const auto whole = static_cast<uint32_t>(hooked.interrupt_rate);
    while (accumulator >= whole) {
        accumulator -= whole;
        ++clock;
    }
}

}  // namespace

constinit TickTimer TickClock(kSystemClock, false);
constinit TickCountdown RetraceCountdown(kSystemClock, false);

bool TimerSystemStart(int rate, int flag) {
    if (installed.load() || rate < 1) return false;
    {
        // A tick routine registered elsewhere may be running on the timer thread.
        platform::InterruptsOff interrupts_off;
        system_clock = 0;
        user_clock = 0;
        tick_calls = 0;
        hooked = HookedRates{};
    }
    if (flag == 0) {
        hooked.interrupt_rate = rate > kTickRate ? rate : kTickRate;
        hooked.user_rate = rate;
        interrupt_handle = platform::RegisterTimerRoutine(TimerTick, hooked.interrupt_rate);
        if (interrupt_handle == 0) return false;
    }
    installed = true;
    if (flag == 0) TickClock.Start();
    return true;
}

void TimerSystemStop() {
    installed = false;
    if (interrupt_handle != 0) {
        platform::UnregisterTimerRoutine(interrupt_handle);
        interrupt_handle = 0;
    }
    system_clock = 0;
    user_clock = 0;
}

bool TimerSystemInstalled() { return installed.load(); }

void TimerTick() {
    if (!installed.load()) return;
    ++tick_calls;
    if (hooked.interrupt_rate == 0) {
        ++system_clock;
        ++user_clock;
        return;
    }
    AdvanceHooked(system_clock, hooked.system_accumulator, kTickRate);
    AdvanceHooked(user_clock, hooked.user_accumulator, hooked.user_rate);
}

uint32_t SystemClockTicks() { return installed.load() ? system_clock.load() : 0; }
uint32_t UserClockTicks() { return installed.load() ? user_clock.load() : 0; }
uint32_t TimerRawCount(int which) { return which != 0 ? 0 : tick_calls.load(); }

// The sums wrap as the 32-bit clock does.
int32_t TickTimer::Time() {
    if (started_ != 0) {
        const uint32_t now = source_();
        elapsed_ =
            static_cast<int32_t>(static_cast<uint32_t>(elapsed_) + now - static_cast<uint32_t>(started_) + 1);
        started_ = static_cast<int32_t>(now + 1);
    }
    return elapsed_;
}

int32_t TickTimer::Start() {
    if (started_ == 0) started_ = static_cast<int32_t>(source_() + 1);
    return Time();
}

int32_t TickTimer::Stop() {
    const int32_t elapsed = Time();
    started_ = 0;
    return elapsed;
}

int32_t TickTimer::Set(int32_t value, bool start) {
    started_ = 0;
    elapsed_ = value;
    return start ? Start() : Time();
}

int32_t TickCountdown::TimeLeft() {
    const int32_t left = target_ - Time();
    return left < 0 ? 0 : left;
}

int32_t TickCountdown::Set(int32_t ticks, bool start) {
    target_ = ticks;
    Reset(start);
    return TimeLeft();
}

int32_t TickCountdown::Start() {
    TickTimer::Start();
    return TimeLeft();
}

void WaitTicks(int n) {
    if (!TimerSystemInstalled()) return;
    TickTimer timer(kSystemClock, true);
    for (int round = 0; round < n; ++round) {
        const int32_t start = timer.Time();
        while (timer.Time() <= start + 1) platform::IdleWait();
    }
}
