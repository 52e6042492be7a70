#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Positional arguments and "--name" or "--name=value" options.
struct CommandArguments {
    std::vector<std::string> positional;
    std::vector<std::string> options;
    mutable bool malformed = false;

    explicit CommandArguments(std::span<const char* const> args) {
        for (const char* arg : args) (std::strncmp(arg, "--", 2) == 0 ? options : positional).push_back(arg);
    }
    bool Has(const char* name) const {
        for (const std::string& option : options) {
            if (option == std::string("--") + name || option.rfind(std::string("--") + name + "=", 0) == 0)
                return true;
        }
        return false;
    }
    // The option's decimal value, or the fallback when it is not given. A value that is no number or
    // lies outside [low, high] gives the fallback and marks the arguments malformed.
    int Number(const char* name, int fallback, int low = INT_MIN, int high = INT_MAX) const {
        const std::string prefix = std::string("--") + name + "=";
        for (const std::string& option : options) {
            if (option.rfind(prefix, 0) != 0) continue;
            const char* text = option.c_str() + prefix.size();
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(text, &end, 10);
            if (end == text || *end != '\0' || errno != 0 || value < low || value > high) {
                malformed = true;
                return fallback;
            }
            return static_cast<int>(value);
        }
        return fallback;
    }
    // Whether a number option did not read (the command then exits with its usage).
    bool Malformed() const { return malformed; }
    std::string Text(const char* name) const {
        const std::string prefix = std::string("--") + name + "=";
        for (const std::string& option : options) {
            if (option.rfind(prefix, 0) == 0) return option.substr(prefix.size());
        }
        return {};
    }
};
