// Scenario files from outside: the input is a scenario INI, read into a whole world by the scenario
// reader with every section reader, as the game starts a mission.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game_file.h"
#include "core/random.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

// The folder the scenario is read from; the fuzzer's own folder is put back after each input.
std::string Folder;

bool SetUpOnce() {
    char pattern[] = "/tmp/korvald_fuzz_scenario_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    Folder = pattern;
    ClearSearchPath();
    platform::SetDiscDirectory("", "");
    RequiredDisc = -2;
    GameType = GameMode::Single;
    InstallGameWorld();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUpOnce();
    (void)ready;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(Folder.c_str()) != 0) return 0;
    FILE* file = std::fopen("SCG03EA.INI", "wb");
    if (file == nullptr) {
        if (chdir(cwd) != 0) std::abort();
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    SeedRandomNumbers(1);
    GameRunning = true;
    ScenarioNumber = 3;
    std::snprintf(ScenarioName, sizeof ScenarioName, "SCG03EA");
    ReadScenarioFile(ScenarioName);
    ScenarioSetupDepth = 0;
    if (chdir(cwd) != 0) std::abort();
    return 0;
}
