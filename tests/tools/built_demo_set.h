#pragma once

#include <filesystem>
#include <string>

#include "tools/lib/demo_set.h"

// The demo data set for the on-disc tests: a copy of the one the build made in its folder, which is
// the set that ships; made afresh from the sources when that one is not there. Each test program
// runs one test a process, so making the set for every test would cost a whole build each time.
inline bool PlaceDemoSet(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path built(KORVALD_BUILT_DEMO);
    std::error_code failed;
    if (fs::exists(built / "demo_set.stamp") && fs::exists(built / "LOCAL.MIX")) {
        for (const DemoOutput& output : DemoSetTable()) {
            const fs::path relative = output.folder == DemoFolder::kData
                                          ? fs::path(kDemoDataFolder) / output.name
                                          : fs::path(output.name);
            fs::create_directories((fs::path(root) / relative).parent_path(), failed);
            fs::copy_file(built / relative, fs::path(root) / relative, fs::copy_options::overwrite_existing,
                          failed);
            if (failed) break;
        }
        if (!failed) return true;
    }
    return WriteDemoSet(KORVALD_DEMO_DATA, root, error);
}
