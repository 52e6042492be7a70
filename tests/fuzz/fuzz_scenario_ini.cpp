// Scenario files from outside: the input is a scenario INI, read into a whole world by the scenario
// reader with every section reader, as the game starts a mission.
#include <cstdint>
#include <cstdio>

#include "core/game_file.h"
#include "core/random.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "tests/fuzz/input_file.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr const char* kScenarioFile = "SCG03EA.INI";

bool SetUpOnce() {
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
    // Every file the scenario names besides its text (its cell map, a theater's art) is missing.
    const InputFile input(kScenarioFile, data, size);
    SeedRandomNumbers(1);
    GameRunning = true;
    ScenarioNumber = 3;
    std::snprintf(ScenarioName, sizeof ScenarioName, "SCG03EA");
    ReadScenarioFile(ScenarioName);
    ScenarioSetupDepth = 0;
    return 0;
}
