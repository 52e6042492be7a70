/*
 * Raises the processor family the platform layer reports to at least 5.
 */
#include "core/processor.h"

#include "platform/cpu.h"

int CpuClass() {
    constexpr int kFirstCpuidClass = 5;
    const int family = platform::ProcessorFamily();
    return family < kFirstCpuidClass ? kFirstCpuidClass : family;
}
