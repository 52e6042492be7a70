/*
 * Reads and writes the process environment directly and caches nothing, so an override is seen by
 * the next read.
 */
#include "platform/settings.h"

#include <cstdlib>

namespace platform {
namespace {

std::string VariableName(const char* name) { return std::string("KORVALD_") + name; }

}  // namespace

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(VariableName(name).c_str());
    return (value && *value) ? std::string(value) : std::string(fallback);
}

int64_t SettingNumber(const char* name, int64_t fallback) {
    const std::string text = Setting(name);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be consumed: "12" gives 12, "12ms" stops at 'm' and gives the fallback.
    // Out-of-range numbers are clamped by strtoll, not rejected.
    return (end && *end == '\0') ? static_cast<int64_t>(value) : fallback;
}

void SetSetting(const char* name, const std::string& value) {
    const std::string variable = VariableName(name);
    if (value.empty()) {
        unsetenv(variable.c_str());
    } else {
        setenv(variable.c_str(), value.c_str(), 1);
    }
}

}  // namespace platform
