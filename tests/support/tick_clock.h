#pragma once

#include <cstdint>

#include "platform/timer_service.h"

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
    platform::ClockMode previous_mode_;
};

// The virtual clock with the tick routine registered at 60 Hz: every wait of the code under test moves
// time on by one tick, without real time passing. The clock mode found is put back at the end.
class VirtualTicks {
  public:
    VirtualTicks();
    ~VirtualTicks();
    VirtualTicks(const VirtualTicks&) = delete;
    VirtualTicks& operator=(const VirtualTicks&) = delete;

  private:
    platform::ClockMode previous_mode_;
    int routine_ = 0;
};
