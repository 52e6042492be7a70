#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Runs of `kvtool scenario run` for the tests of the demo scenarios.

struct RunLines {
    int status = -1;
    std::vector<std::string> lines;
};

// `kvtool scenario run` on the placed set, its output and errors split into lines.
inline RunLines RunInSet(const std::string& root, const std::string& arguments) {
    RunLines run;
    const std::string command =
        std::string(KORVALD_KVTOOL) + " scenario run " + arguments + " --data " + root + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string out;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) run.lines.push_back(line);
    return run;
}

// The number after `word` in the runner's SUMMARY line, or -1 when the word is not there.
inline int CountIn(const std::string& summary, const std::string& word) {
    const size_t at = summary.find(" " + word + " ");
    return at == std::string::npos ? -1 : std::atoi(summary.c_str() + at + word.size() + 2);
}
