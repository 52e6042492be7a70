/*
 * Reads the host's wall clock and folds its local time into one count.
 */
#include "platform/time_of_day.h"

#include <sys/time.h>

#include <ctime>

namespace platform {

int64_t TimeOfDayMilliseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    // 01:02:03.456789 gives 3,723 × 1000 + 456 = 3,723,456; part milliseconds are cut, not
    // rounded.
    return ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace platform
