#pragma once

#include <cstdint>

#include "platform/timer_service.h"

// The platform clock in `mode` for the guard's life; the mode it found is put back after, so that a
// test on the manual clock leaves no later test waiting on a clock that never moves.
class KeptClockMode {
  public:
    explicit KeptClockMode(platform::ClockMode mode);
    ~KeptClockMode();
    KeptClockMode(const KeptClockMode&) = delete;
    KeptClockMode& operator=(const KeptClockMode&) = delete;

  private:
    platform::ClockMode before_;
};

// The tick clock of the network tests: the timer driver on the manual clock, TickClock running from
// 0, and ticks that only the test makes. The clock mode found is put back at the end.
class ManualTicks {
  public:
    ManualTicks();
    ~ManualTicks();
    ManualTicks(const ManualTicks&) = delete;
    ManualTicks& operator=(const ManualTicks&) = delete;

    void Advance(int ticks = 1);
    uint32_t Now() const;

  private:
    KeptClockMode mode_{platform::ClockMode::Manual};
};

// The virtual clock with the tick routine registered at 60 Hz: every wait of the code under test moves
// time on by one tick, without real time passing.
class VirtualTicks {
  public:
    VirtualTicks();
    ~VirtualTicks();
    VirtualTicks(const VirtualTicks&) = delete;
    VirtualTicks& operator=(const VirtualTicks&) = delete;

  private:
    KeptClockMode mode_{platform::ClockMode::Virtual};
    int routine_ = 0;
};
