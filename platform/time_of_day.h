#pragma once

#include <cstdint>

namespace platform {

// The local time of day in milliseconds since midnight (0 to 86,399,999).
int64_t TimeOfDayMilliseconds();

}  // namespace platform
