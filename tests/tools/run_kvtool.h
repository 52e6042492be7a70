#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/lib/scenario_runner.h"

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

// Runs of kvtool that do not depend on each other, up to four at once (each a process of its own, so
// nothing of one reaches another); the results in the order of the argument lines.
inline std::vector<KvtoolRun> RunKvtoolAll(const std::vector<std::string>& arguments) {
    constexpr size_t kAtOnce = 4;
    std::vector<KvtoolRun> runs(arguments.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min(kAtOnce, arguments.size()); ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < arguments.size();) runs[i] = RunKvtool(arguments[i]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    return runs;
}

// `kvtool scenario run NAME --data DATA OPTIONS` in this process (the options split at blanks): what it
// printed. A run that fails fails the test.
inline std::string RunScenarioInProcess(const std::string& name, const std::string& data,
                                        const std::string& options) {
    std::vector<std::string> words = {name, "--data", data};
    std::istringstream split(options);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<const char*> args;
    for (const std::string& word : words) args.push_back(word.c_str());
    testing::internal::CaptureStdout();
    const int status = RunScenarioCommand(args);
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << name;
    return lines;
}
