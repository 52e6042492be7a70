#pragma once

#include <cstdint>

// The tick clock of the network tests: the timer driver on the manual clock, TickClock running from
// 0, and ticks that only the test makes.
class ManualTicks {
  public:
    ManualTicks();
    ~ManualTicks();
    ManualTicks(const ManualTicks&) = delete;
    ManualTicks& operator=(const ManualTicks&) = delete;

    void Advance(int ticks = 1);
    uint32_t Now() const;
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
    int routine_ = 0;
};
