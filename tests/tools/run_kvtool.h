#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The kvtool the build made, run with the arguments through the shell.
struct KvtoolRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline KvtoolRun RunKvtool(const std::string& arguments) {
    KvtoolRun run;
    const std::string command = std::string(KORVALD_KVTOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}
