#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run_kvtool.h"

// Runs of `kvtool scenario run` for the tests of the demo scenarios.

struct RunLines {
    int status = -1;
    std::vector<std::string> lines;
};

inline RunLines SplitRun(const KvtoolRun& kvtool) {
    RunLines run;
    run.status = kvtool.status;
    std::istringstream text(kvtool.output);
    for (std::string line; std::getline(text, line);) run.lines.push_back(line);
    return run;
}

// `kvtool scenario run` on the placed set, its output and errors split into lines.
inline RunLines RunInSet(const std::string& root, const std::string& arguments) {
    return SplitRun(RunKvtool("scenario run " + arguments + " --data " + root));
}

// Runs on the placed set that do not depend on each other, side by side; in the order given.
inline std::vector<RunLines> RunAllInSet(const std::string& root, const std::vector<std::string>& arguments) {
    std::vector<std::string> commands;
    for (const std::string& a : arguments) commands.push_back("scenario run " + a + " --data " + root);
    std::vector<RunLines> runs;
    for (const KvtoolRun& kvtool : RunKvtoolAll(commands)) runs.push_back(SplitRun(kvtool));
    return runs;
}

// The number after `word` in the runner's SUMMARY line, or -1 when the word is not there.
inline int CountIn(const std::string& summary, const std::string& word) {
    const size_t at = summary.find(" " + word + " ");
    return at == std::string::npos ? -1 : std::atoi(summary.c_str() + at + word.size() + 2);
}
