#pragma once

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Positional arguments and "--name" or "--name=value" options.
struct CommandArguments {
    std::vector<std::string> positional;
    std::vector<std::string> options;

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
    int Number(const char* name, int fallback) const {
        const std::string prefix = std::string("--") + name + "=";
        for (const std::string& option : options) {
            if (option.rfind(prefix, 0) == 0) return std::atoi(option.c_str() + prefix.size());
        }
        return fallback;
    }
    std::string Text(const char* name) const {
        const std::string prefix = std::string("--") + name + "=";
        for (const std::string& option : options) {
            if (option.rfind(prefix, 0) == 0) return option.substr(prefix.size());
        }
        return {};
    }
};
