#pragma once

#include <cstdint>

// The timer service: routines registered at a rate are called that many times a second. It stands for
// the interval timer's interrupt and the sound kit's timer events; the game registers its tick routine
// here at 60 Hz, the virtual VGA its retrace, and so on.
//
// The service runs on one of four clocks (KORVALD_CLOCK = real, virtual, manual or shared:FILE; real
// when unset):
//
//  Real     Play. A thread of the service calls each routine on its schedule of the host's monotonic
//           clock; while the main thread is in `IdleWait`, the main thread makes the calls that fall
//           due itself and the service's thread sleeps on (it steps in 2 ms late if they are not made).
//           Routines run holding the interrupt lock (platform/interrupts.h), so the main thread keeps
//           them out with an `InterruptsOff` scope. A routine that falls far
//           behind (the process was stopped) skips the calls it missed instead of running them in a
//           burst.
//  Virtual  Headless runs. Time stands still until the main thread waits: every `IdleWait` moves the
//           clock to the next moment at which a registered routine is due and runs the routines due
//           then, on the calling thread. A wait loop of the game therefore sees time pass one timer
//           event per round, never sleeps, and every run is the same. With no routine registered, a
//           wait moves the clock 1 ms.
//  Shared   Headless programs of one test network game. As Virtual, but the time is that of the shared
//           clock in FILE (platform/shared_clock.h), made by the test: a wait moves this program to
//           its next timer event only once every program of the clock waits, and the programs' times
//           move together. Each program's own clock still starts at 0 at its first use.
//  Manual   Tests. Time moves only when the test calls `AdvanceClock` or `AdvanceClockTicks`, which run
//           the routines that fall due on the calling thread; `IdleWait` only pumps window events. A
//           test that lets game code wait can advance the clock from a pump hook
//           (platform/window_events.h), which every `IdleWait` runs.
//
// Each routine is called on the grid of its rate: the k-th call of a routine at rate r falls on the
// clock's time k / r seconds (rounded up to the nanosecond), counted from the clock's start, whatever
// the time of registration. Routines due at the same moment run in the order they were registered.
// Routines may register and unregister routines (the lock is recursive).

namespace platform {

enum class ClockMode { Real, Virtual, Manual, Shared };

using TimerRoutine = void (*)();

constexpr int kMaxTimerRate = 10000;

// Registers `routine` to be called `rate` times a second (1 to kMaxTimerRate). Returns a handle above
// 0, or 0 when the rate is out of range or the routine is null. The same routine may be registered more
// than once.
int RegisterTimerRoutine(TimerRoutine routine, int rate);

// Stops the calls of a registered routine; once it returns, the routine is not running and will not
// run again. Unknown handles are ignored.
void UnregisterTimerRoutine(int handle);

// The clock in use; read from KORVALD_CLOCK at the first use of the service.
ClockMode CurrentClockMode();

// Switches to `mode` and restarts the clock at time 0 (also when the mode does not change); registered
// routines stay registered and continue on the new clock's grid. Leaving the real clock waits for its
// thread to end, so do not call this inside an InterruptsOff scope.
void SetClockMode(ClockMode mode);

// The time on the clock in nanoseconds since it started.
int64_t ClockTime();

// Manual clock only (ignored otherwise): moves the clock forward by `nanoseconds` (at least 0), running
// every routine call that falls due on the way, in time order.
void AdvanceClock(int64_t nanoseconds);

// Manual clock only: moves the clock to the `count`-th next boundary of the grid of `rate`, so that a
// routine registered at that rate runs exactly `count` times.
void AdvanceClockTicks(int64_t count, int rate = 60);

// The wait entry point: every wait loop of the game calls it once per round. It pumps the window
// events (PumpWindowEvents) and then lets time pass as the clock mode says: Real blocks until the
// service's next round of calls, a datagram on the watched descriptor (below), an event of the window
// (when its connection is watched, below) or at most 8 ms without one;
// Virtual advances to the next timer event; Manual returns at once; Shared waits for the next timer
// event on the shared clock.
void IdleWait();

// Descriptors the waits watch (network sockets, serial devices). On the real clock data on one ends
// the wait at once, and data already there when the wait begins as NoteWaitDescriptorRead says. On the
// virtual clock, while any is watched, a wait first gives them up to a quarter of a millisecond of real time
// to become readable before time moves on, so that programs of one network game, each on a virtual clock of
// its own, keep pace with one another instead of one running out its time-outs while the other is still busy.
//
// Each owner watches the descriptor it holds and releases only that one, once, when it lets it go:
// another owner's watch stays (a serial port closed while a network socket is open leaves the socket
// watched). A number taken twice (a closed descriptor's number given to a new one) is watched until
// both have released it. Negative descriptors are ignored.
void WatchWaitDescriptor(int fd);
void ReleaseWaitDescriptor(int fd);
// How many watches of `fd` are held.
int WaitDescriptorWatchers(int fd);
// An owner has read from its watched descriptor. A real-clock wait that finds one readable already
// returns at once when something was read since the last such return (the program takes its data:
// what came in between is for its next pass), and otherwise waits for the round as usual (nobody takes
// it: no spin).
void NoteWaitDescriptorRead();
// How many waits (IdleWait) the program has begun.
uint64_t WaitsBegun();

// The window system's connection (-1: none). On the real clock a wait watches it with the descriptors
// above, so that the window's next event ends the wait and no wait needs to end early for the window's
// sake; the other clocks do not look at it.
void WatchWindowDescriptor(int fd);

}  // namespace platform
