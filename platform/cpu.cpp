/*
 * Asks CPUID leaf 1 for the processor family, and answers 6 when that leaf cannot be read.
 */
#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

int ProcessorFamily() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return static_cast<int>((eax >> 8) & 0xF);
#endif
    return 6;
}

}  // namespace platform
