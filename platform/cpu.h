#pragma once

namespace platform {

// The processor family that CPUID function 1 reports in bits 8 to 11 of EAX (6 where the instruction
// does not exist on the host's architecture). The alignment-check and ID flags of EFLAGS, which older
// processors lack, always exist on the processors this program runs on.
int ProcessorFamily();

}  // namespace platform
