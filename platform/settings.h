#pragma once

#include <cstdint>
#include <string>

// Platform settings come from environment variables named KORVALD_<NAME>. Tests may override a value
// for the rest of the process with `SetSetting`.

namespace platform {

// The value of KORVALD_<name>, or `fallback` when it is unset or empty.
std::string Setting(const char* name, const char* fallback = "");

// The value read as a decimal integer, or `fallback` when unset or not a number.
int64_t SettingNumber(const char* name, int64_t fallback);

// Sets KORVALD_<name> for this process (an empty value unsets it).
void SetSetting(const char* name, const std::string& value);

}  // namespace platform
