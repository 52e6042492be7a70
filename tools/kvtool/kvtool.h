#pragma once

#include <span>
#include <string_view>

// kvtool's subcommands. Each tools/kvtool/*.cpp file registers the commands of one format with a
// static `KvtoolCommand`; `kvtool FORMAT VERB ARGS...` runs the one whose format and verb match.

using KvtoolHandler = int (*)(std::span<const char* const> args);

struct KvtoolCommand {
    KvtoolCommand(const char* format, const char* verb, const char* usage, KvtoolHandler handler);

    const char* format;
    const char* verb;
    const char* usage;  // the arguments after "kvtool FORMAT VERB"
    KvtoolHandler handler;
};

// Prints "kvtool: " and the message to stderr and returns the exit code for a failed command.
int KvtoolFail(const char* format, ...) __attribute__((format(printf, 1, 2)));
