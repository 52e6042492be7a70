#pragma once

// What disabling interrupts stands for on the host. Callbacks that the DOS program ran in interrupt
// handlers (the timer routines, later the sound callbacks) run on other threads here; each of them runs
// holding the interrupt lock. A scope of `InterruptsOff` on the main thread therefore keeps every such
// callback out until it ends, just as clearing the interrupt flag did.
//
// Scopes nest (the lock is recursive). Waiting for a callback to happen while interrupts are off
// hangs, exactly as it did on the original machine: end the scope before waiting.

namespace platform {

class InterruptsOff {
  public:
    InterruptsOff();
    ~InterruptsOff();
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;
};

}  // namespace platform
