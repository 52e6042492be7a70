#pragma once

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/lib/demo_set.h"
#include "tools/lib/map_capture.h"

// The first mission of a demo set written for the run into a temporary folder (`root`, which the
// caller removes), read onto the game's display object; the working folder is left as it was. False,
// with the reason printed under `what`, when it cannot be had.
inline bool StartFirstMission(ScenarioMapCapture& capture, std::string& root, const char* what) {
    char pattern[] = "/tmp/korvald_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    root = pattern;
    std::string error;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    if (!WriteDemoSet(KORVALD_DEMO_DATA, root, error) || !capture.Start(root, "SCG01EA", error)) {
        std::fprintf(stderr, "%s: %s\n", what, error.c_str());
        return false;
    }
    return chdir(cwd) == 0;
}
