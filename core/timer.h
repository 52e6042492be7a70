#pragma once

#include <cstdint>

// Timing in ticks of 1/60 second. The timer driver keeps two tick counters, the system clock and the
// user clock, which `TimerTick` advances; every timer object reads them.
//
// The game installs the driver without hooking (`TimerSystemStart` (60, 1)); its sound start then
// registers `TimerTick` with the platform timer service at 60 Hz (platform/timer_service.h) and starts
// `TickClock`, so each call of the routine adds exactly 1 to both counters. The driver's other mode
// (flag 0) registers its own interrupt routine with the timer service at the requested rate (at least
// 60): the system clock then counts 60 ticks a second and the user clock `rate` ticks a second, the
// remainder carried exactly from call to call. Code that needs the tick before the sound system
// registers it (tests, tools) registers it the same way: platform::RegisterTimerRoutine (TimerTick, 60).
//
// The counters are atomic: the timer routine may run on the timer service's thread while the main
// program reads them.

// Installs the driver: flag 0 also registers the interrupt routine at `rate` and starts TickClock; any
// other flag only installs. False when the driver is already installed or the rate is below 1.
bool TimerSystemStart(int rate, int flag);

// Removes the driver (and its interrupt routine); the counters read 0 until the next start.
void TimerSystemStop();

// True between TimerSystemStart and TimerSystemStop.
bool TimerSystemInstalled();

// The tick routine: with the driver installed without hooking, adds 1 to both clocks; in the hooking
// mode, advances them by the driver's rates. Does nothing while the driver is not installed.
void TimerTick();

// The clocks; 0 while the driver is not installed.
uint32_t SystemClockTicks();
uint32_t UserClockTicks();

// The number of calls of the tick routine (`which` 0); the real-mode count (any other `which`) is
// always 0 on this platform.
uint32_t TimerRawCount(int which);

// Which clock a timer reads.
constexpr int kSystemClock = 0;
constexpr int kUserClock = 1;

// A stopwatch over a clock: accumulates the ticks that pass while it runs.
class TickTimer {
  public:
    using ClockSource = uint32_t (*)();

    // Elapsed 0 and stopped; the user clock for kind 1, else the system clock. `start` starts it at
    // once, but only when the driver is installed.
    constexpr TickTimer(int kind, bool start)
        : source_(kind == kUserClock ? UserClockTicks : SystemClockTicks) {
        if (start && TimerSystemInstalled()) Start();
    }

    // The elapsed ticks: the ticks since each start, kept across stops.
    int32_t Time();
    // Starts a stopped timer (a running one is unchanged); returns Time.
    int32_t Start();
    // Returns the elapsed ticks and stops.
    int32_t Stop();
    // Stops with `value` elapsed; then Start when `start` is true (whether or not the driver is
    // installed), else Time.
    int32_t Set(int32_t value, bool start);
    int32_t Reset(bool start) { return Set(0, start); }

    bool Running() const { return started_ != 0; }

  private:
    int32_t started_ = 0;  // the clock at the last start or update, plus 1; 0 while stopped
    int32_t elapsed_ = 0;
    ClockSource source_;
};

// A TickTimer counting down from a target.
class TickCountdown : public TickTimer {
  public:
    // TickTimer (kind, start), then Set (ticks, start).
    TickCountdown(int kind, int32_t ticks, bool start) : TickTimer(kind, start) { Set(ticks, start); }
    // TickTimer (kind, false), target 0, then Start when `start` is true.
    constexpr TickCountdown(int kind, bool start) : TickTimer(kind, false) {
        if (start) Start();
    }

    // The ticks left: target − Time, never below 0.
    int32_t TimeLeft();
    // Target = ticks, Reset (start); returns TimeLeft.
    int32_t Set(int32_t ticks, bool start);
    // TickTimer::Start; returns TimeLeft.
    int32_t Start();

    int32_t Target() const { return target_; }

  private:
    int32_t target_ = 0;
};

// The stopwatch all timing code reads, on the system clock; built stopped and started when the
// driver's tick begins (the sound start, or TimerSystemStart with flag 0).
extern TickTimer TickClock;

// The countdown of the retrace detection, on the system clock, built stopped.
extern TickCountdown RetraceCountdown;

// Waits n rounds; each round lasts until the second tick boundary after it began. Every round of the
// wait calls platform::IdleWait (window events, and time on the virtual clock). Returns at once when
// the driver is not installed, since the clock would never move.
void WaitTicks(int n);
