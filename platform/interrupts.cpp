#include "platform/interrupts.h"

#include <mutex>

namespace platform {
namespace {

// Built on first use, so static initialisers of any order may turn interrupts off.
std::recursive_mutex& InterruptLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

InterruptsOff::InterruptsOff() { InterruptLock().lock(); }
InterruptsOff::~InterruptsOff() { InterruptLock().unlock(); }

}  // namespace platform
