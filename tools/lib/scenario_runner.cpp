#include "tools/lib/scenario_runner.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "core/search_path.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "platform/disc.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/logic_pass.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/terrain.h"

namespace {

namespace fs = std::filesystem;

struct RunOptions {
    std::string scenario;
    std::string data;
    int64_t frames = 1000;
    int64_t every = 100;
    bool all_computer = false;
    int64_t save_frame = -1;
    std::string save_file;
    std::string load_file;
};

int Usage() {
    std::fprintf(stderr, "usage: kvtool scenario run %s\n", kScenarioRunUsage);
    return 2;
}

bool ParseCount(const std::string& text, int64_t& value, int64_t minimum) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || number < minimum) return false;
    value = number;
    return true;
}

// Options as "--name VALUE" or "--name=VALUE".
bool ParseOptions(std::span<const char* const> args, RunOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            if (!options.scenario.empty()) return false;
            options.scenario = arg;
            continue;
        }
        if (arg == "--all-computer") {
            options.all_computer = true;
            continue;
        }
        std::string value;
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        } else {
            if (i + 1 >= args.size()) return false;
            value = args[++i];
        }
        if (arg == "--data") {
            options.data = value;
        } else if (arg == "--frames") {
            if (!ParseCount(value, options.frames, 0)) return false;
        } else if (arg == "--every") {
            if (!ParseCount(value, options.every, 1)) return false;
        } else if (arg == "--save") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 >= value.size()) return false;
            if (!ParseCount(value.substr(0, colon), options.save_frame, 0)) return false;
            options.save_file = value.substr(colon + 1);
        } else if (arg == "--load") {
            if (value.empty()) return false;
            options.load_file = value;
        } else {
            return false;
        }
    }
    return !options.scenario.empty() || !options.load_file.empty();
}

}  // namespace

std::string ProgramFolder() {
    std::error_code failed;
    const fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? std::string(".") : self.parent_path().string();
}

void ScenarioNumbersFromName(const std::string& name) {
    ScenarioNumber = 1;
    ScenarioSide = 0;
    if (name.size() < 5 || strncasecmp(name.c_str(), "SC", 2) != 0) return;
    const int number = std::atoi(name.substr(3, 2).c_str());
    if (number > 0) ScenarioNumber = static_cast<uint32_t>(number);
    switch (std::toupper(static_cast<unsigned char>(name[2]))) {
        case 'G': ScenarioSide = 0; break;
        case 'B': ScenarioSide = 1; break;
        case 'J': ScenarioSide = 2; break;
        case 'M': ScenarioSide = 3; break;
        default: break;
    }
}

ScenarioDataFolder::ScenarioDataFolder() = default;
ScenarioDataFolder::~ScenarioDataFolder() = default;

bool ScenarioDataFolder::Open(const std::string& folder) {
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) return false;
    if (chdir(folder.c_str()) != 0) return false;
    ClearSearchPath();
    platform::SetDiscDirectory("", "");
    RequiredDisc = -2;
    if (fs::is_directory("DATA", failed)) SetSearchPath("DATA");
    std::vector<std::string> names;
    for (const char* where : {".", "DATA"}) {
        for (const auto& entry : fs::directory_iterator(where, failed)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".MIX") == 0)
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) archives_.push_back(std::make_unique<MixFile>(name.c_str()));
    return true;
}

void StartHeadlessWorld(TacticalMap* map) {
    GameType = GameMode::Single;
    GameFrame = 0;
    ResetEventQueues();
    SeedRandomNumbers(0);
    InstallGameWorld(map);
    // Objects go onto the map only while a game runs.
    GameRunning = true;
}

bool ReadScenarioByName(const std::string& name, std::string& fault) {
    ScenarioNumbersFromName(name);
    std::snprintf(ScenarioName, sizeof ScenarioName, "%s", name.c_str());
    const std::string file = name + ".INI";
    if (!FileExists(file.c_str())) {
        fault = "no such scenario";
        return false;
    }
    if (!BeginScenario(ScenarioName, false)) {
        fault = "cannot be read (no side for the player, or the sides do not fit)";
        return false;
    }
    return true;
}

void ClearScenarioSetupState() {
    ScenarioSetupDepth = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
}

namespace {

int Fail(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "kvtool: %s: %s\n", file.c_str(), what.c_str());
    return 1;
}

// The game check of the frame without changing the world: the check draws from the library
// generator, which is put back afterwards so that printing changes nothing of the battle.
uint32_t FrameCheck() {
    const uint32_t state = RandomLibraryState;
    ChecksumGameState();
    RandomLibraryState = state;
    return GameCheck;
}

void PrintSummary(const char* result) {
    std::printf("SUMMARY infantry %d units %d aircraft %d buildings %d bullets %d anims %d terrain %d",
                InfantryPool.LiveCount(), UnitPool.LiveCount(), AircraftPool.LiveCount(),
                BuildingPool.LiveCount(), BulletPool.LiveCount(), AnimPool.LiveCount(),
                TerrainPool.LiveCount());
    // Each side's money as its player sees it: the credits and the harvest stored in its silos.
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        const House* house = HouseAt(id);
        if (house != nullptr) std::printf(" %s %d", house->type->ini_name, MoneyOnHand(*house));
    }
    std::printf(" result %s\n", result);
}

}  // namespace

int RunScenarioCommand(std::span<const char* const> args) {
    RunOptions options;
    if (!ParseOptions(args, options)) return Usage();
    std::string folder = options.data.empty() ? ProgramFolder() : options.data;
    std::string name = options.scenario;
    const bool is_path =
        !name.empty() && (name.find('/') != std::string::npos ||
                          (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".INI") == 0));
    if (is_path) {
        const fs::path path = fs::absolute(name);
        folder = path.parent_path().string();
        name = path.stem().string();
        if (!fs::exists(path)) return Fail(options.scenario, "no such file");
    }
    // Saved games are named from where the run was started.
    const std::string save_file =
        options.save_file.empty() ? std::string() : fs::absolute(options.save_file).string();
    const std::string load_file =
        options.load_file.empty() ? std::string() : fs::absolute(options.load_file).string();
    ScenarioDataFolder data;
    if (!data.Open(folder)) return Fail(folder, "not a data folder");

    StartHeadlessWorld(nullptr);
    if (!load_file.empty()) {
        if (!fs::exists(load_file)) return Fail(options.load_file, "no such file");
        if (!LoadGameFromPath(load_file))
            return Fail(options.load_file, "not a saved game of this version, or damaged");
    } else {
        std::string fault;
        if (!ReadScenarioByName(name, fault)) return Fail(options.scenario, fault);
        if (options.all_computer && PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kHuman, false);
    }
    ClearScenarioSetupState();

    const char* result = "none";
    while (true) {
        if (GameFrame % static_cast<uint64_t>(options.every) == 0) {
            std::printf("%u %08X\n", GameFrame, FrameCheck());
        }
        if (static_cast<int64_t>(GameFrame) == options.save_frame &&
            !SaveGameToPath(save_file, "kvtool scenario run")) {
            return Fail(options.save_file, "cannot be written");
        }
        if (GameFrame >= static_cast<uint64_t>(options.frames)) break;
        RunGameFrame();
        if (GameWinFlag || GameLoseFlag) {
            result = GameWinFlag ? "win" : "lose";
            break;
        }
    }
    PrintSummary(result);
    std::fflush(stdout);
    return 0;
}
