#include "tools/lib/scenario_runner.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
#include "core/special_options.h"
#include "flow/game_flow_install.h"
#include "interface/command_line.h"
#include "interface/cursor_layer.h"
#include "interface/game_options.h"
#include "interface/recording.h"
#include "interface/run_files.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "platform/disc.h"
#include "tools/lib/file_io.h"
#include "tools/lib/map_capture.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_type.h"
#include "world/logic_pass.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/terrain.h"

namespace {

namespace fs = std::filesystem;

// A player of a multiplayer run: name, side (0 or 1) and colour (0-5); -1 for the defaults.
struct PlayerSpec {
    std::string name;
    int32_t side = -1;
    int32_t colour = -1;
};

struct RunOptions {
    std::string scenario;
    std::string data;
    int64_t frames = 1000;
    int64_t every = 100;
    int64_t hash_saves = 0;  // 0: none
    bool all_computer = false;
    int64_t save_frame = -1;
    std::string save_file;
    std::string load_file;
    std::string record_file;
    // The multiplayer settings, as the setup screens would leave them (multiplayer scenarios only).
    bool multiplayer_options = false;
    int64_t players = 0;  // 0: as many as --player gave, at least one
    std::vector<PlayerSpec> player_specs;
    int64_t sides = 6;
    int64_t credits = 3000;
    int64_t units = 10;
    int64_t build_level = 7;
    bool bases = true;
    bool computer_players = true;
};

// Bad arguments: kvtool prints the usage for this status.
int Usage() { return 2; }

// "NAME[:SIDE[:COLOUR]]": the side as 0, 1, GoodGuy or BadGuy, the colour 0 to 5; an empty field
// keeps its default.
bool ParsePlayer(const std::string& text, PlayerSpec& player) {
    const size_t first = text.find(':');
    player.name = text.substr(0, first);
    if (player.name.size() >= static_cast<size_t>(kPlayerNameSize)) return false;
    if (first == std::string::npos) return true;
    const size_t second = text.find(':', first + 1);
    const std::string side =
        text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    if (!side.empty()) {
        int64_t number = 0;
        const HouseId named = HouseTypeFromName(side.c_str());
        if (named == HouseId::kGoodGuy || named == HouseId::kBadGuy) {
            player.side = IndexOf(named);
        } else if (ParseCount(side, number, 0, 1)) {
            player.side = static_cast<int32_t>(number);
        } else {
            return false;
        }
    }
    if (second == std::string::npos) return true;
    const std::string colour = text.substr(second + 1);
    if (colour.empty()) return true;
    int64_t number = 0;
    if (!ParseCount(colour, number, 0, 5)) return false;
    player.colour = static_cast<int32_t>(number);
    return true;
}

bool ParseMultiplayerOption(const std::string& arg, const std::string& value, RunOptions& options) {
    bool parsed = false;
    if (arg == "--players") {
        parsed = ParseCount(value, options.players, 1, kMaxPlayers);
    } else if (arg == "--player") {
        PlayerSpec player;
        parsed = options.player_specs.size() < static_cast<size_t>(kMaxPlayers) && ParsePlayer(value, player);
        if (parsed) options.player_specs.push_back(player);
    } else if (arg == "--sides") {
        // The setup offers four sides, or six when the settings unlock them.
        parsed = ParseCount(value, options.sides, 4, 6) && options.sides != 5;
    } else if (arg == "--credits") {
        parsed = ParseCount(value, options.credits, 0);
    } else if (arg == "--units") {
        parsed = ParseCount(value, options.units, 0, 100);
    } else if (arg == "--build-level") {
        parsed = ParseCount(value, options.build_level, 1, 98);
    }
    options.multiplayer_options = options.multiplayer_options || parsed;
    return parsed;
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
        if (arg == "--no-bases" || arg == "--no-computer-players") {
            (arg == "--no-bases" ? options.bases : options.computer_players) = false;
            options.multiplayer_options = true;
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
        } else if (arg == "--hash-saves") {
            if (!ParseCount(value, options.hash_saves, 1)) return false;
        } else if (arg == "--save") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 >= value.size()) return false;
            if (!ParseCount(value.substr(0, colon), options.save_frame, 0)) return false;
            options.save_file = value.substr(colon + 1);
        } else if (arg == "--load") {
            if (value.empty()) return false;
            options.load_file = value;
        } else if (arg == "--record") {
            if (value.empty()) return false;
            options.record_file = value;
        } else if (!ParseMultiplayerOption(arg, value, options)) {
            return false;
        }
    }
    if (options.players != 0 && options.players < static_cast<int64_t>(options.player_specs.size()))
        return false;
    if (options.multiplayer_options && !options.load_file.empty()) return false;
    return !options.scenario.empty() || !options.load_file.empty();
}

}  // namespace

bool ParseCount(const std::string& text, int64_t& value, int64_t minimum, int64_t maximum) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || number < minimum || number > maximum) return false;
    value = number;
    return true;
}

std::string ProgramFolder() {
    std::error_code failed;
    const fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? std::string(".") : self.parent_path().string();
}

void ScenarioNumbersFromName(const std::string& name) {
    ScenarioNumber = 1;
    ScenarioSide = 0;
    // The bonus missions are played with the game's hidden bonus switch on, which is what lets them be
    // chosen at all: their creatures, build level and rules follow from it.
    const bool bonus = name.size() >= 5 && strncasecmp(name.c_str(), "SCJ", 3) == 0;
    SpecialOptions = bonus ? SpecialOptions | kSpecialBonusMissions : SpecialOptions & ~kSpecialBonusMissions;
    BonusMissionMode = bonus;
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

void ScenarioDataFolder::Close() { archives_.clear(); }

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

void StartHeadlessWorld(TacticalMapBase* map) {
    GameType = GameMode::Single;
    GameFrame = 0;
    ResetEventQueues();
    SeedRandomNumbers(0);
    InstallGameWorld(map);
    // Objects go onto the map only while a game runs.
    GameRunning = true;
}

namespace {

// Why a scenario that is there could not be read.
std::string ScenarioFaultText() {
    const long long value = static_cast<long long>(LastScenarioFault.value);
    char text[128];
    switch (LastScenarioFault.fault) {
        case ScenarioFault::kTextTooLarge:
            std::snprintf(text, sizeof text, "the text is %lld bytes, more than the %d a scenario can hold",
                          value, kScenarioTextSize - 1);
            break;
        case ScenarioFault::kTextHoldsNul:
            std::snprintf(text, sizeof text, "the text holds a NUL byte at offset %lld", value);
            break;
        case ScenarioFault::kCellMapSize:
            if (value < 0) {
                std::snprintf(text, sizeof text, "the cell map (.BIN) cannot be read");
            } else {
                std::snprintf(text, sizeof text, "the cell map (.BIN) is %lld bytes, not %d", value,
                              kCellMapFileSize);
            }
            break;
        default: return "cannot be read (no side for the player, or the sides do not fit)";
    }
    return text;
}

}  // namespace

bool ReadScenarioByName(const std::string& name, std::string& fault) {
    // A longer name would be cut to the field and could run another scenario.
    if (name.size() >= static_cast<size_t>(kScenarioNameSize)) {
        fault = "the name is longer than " + std::to_string(kScenarioNameSize - 1) + " characters";
        return false;
    }
    ScenarioNumbersFromName(name);
    std::snprintf(ScenarioName, sizeof ScenarioName, "%s", name.c_str());
    const std::string file = name + ".INI";
    if (!FileExists(file.c_str())) {
        fault = "no such scenario";
        return false;
    }
    if (!BeginScenario(ScenarioName, false)) {
        fault = ScenarioFaultText();
        return false;
    }
    return true;
}

uint64_t SavedGameHash() {
    MemoryRecordStream stream;
    if (!WriteGameTo(stream, "hash")) return 0;
    uint64_t hash = 0xCBF29CE484222325u;
    for (const uint8_t byte : stream.Bytes()) hash = (hash ^ byte) * 0x100000001B3u;
    return hash;
}

void ClearScenarioSetupState() {
    ScenarioSetupDepth = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
}

namespace {

// A recording made in memory.
class MemoryRecording : public RecordingStream {
  public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* data, int32_t count) override {
        const auto* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + count);
        return count;
    }
    std::vector<uint8_t> bytes;
};

int Fail(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "kvtool: %s: %s\n", file.c_str(), what.c_str());
    return 1;
}

void PrintSummary(const char* result) {
    std::printf("SUMMARY infantry %d units %d aircraft %d buildings %d bullets %d anims %d terrain %d",
                InfantryPool.LiveCount(), UnitPool.LiveCount(), AircraftPool.LiveCount(),
                BuildingPool.LiveCount(), BulletPool.LiveCount(), AnimPool.LiveCount(),
                TerrainPool.LiveCount());
    // Each side's money as its player sees it: the credits and the harvest stored in its silos.
    for (HouseId id : kHouseIds) {
        const House* house = HouseAt(id);
        if (house != nullptr) std::printf(" %s %d", house->Type().ini_name, MoneyOnHand(*house));
    }
    std::printf(" result %s\n", result);
}

int BadArguments(const char* why) {
    std::fprintf(stderr, "kvtool: scenario run: %s\n", why);
    return 2;
}

// A scenario of the multiplayer maps (side letter M) is played as a network game.
bool IsMultiplayerScenario() { return ScenarioSide >= 3; }

// The multiplayer settings of the run, as the setup screens set them: the players (the first is this
// machine's), their sides and colours, and the game's options. An empty result when they fit, else
// the reason they do not.
const char* SetUpMultiplayerGame(const RunOptions& options) {
    const int64_t players = options.players != 0
                                ? options.players
                                : std::max<int64_t>(1, static_cast<int64_t>(options.player_specs.size()));
    if (players > options.sides) return "more players than sides";
    bool colour_taken[6] = {};
    for (const PlayerSpec& player : options.player_specs) {
        if (player.colour < 0) continue;
        if (colour_taken[player.colour]) return "two players with one colour";
        colour_taken[player.colour] = true;
    }
    PlayerCount = static_cast<int32_t>(players);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        PlayerSpec player =
            i < static_cast<int32_t>(options.player_specs.size()) ? options.player_specs[i] : PlayerSpec();
        if (player.name.empty()) player.name = "Player " + std::to_string(i + 1);
        if (player.side < 0) player.side = i % 2;
        if (player.colour < 0) {
            player.colour = 0;
            while (colour_taken[player.colour]) ++player.colour;
            colour_taken[player.colour] = true;
        }
        std::snprintf(PlayerNames[i], kPlayerNameSize, "%s", player.name.c_str());
        PlayerIds[i] = static_cast<uint8_t>(player.colour << 4 | player.side);
    }
    PlayerId = PlayerIds[0];
    GameType = GameMode::Ipx;
    MultiHouseCount = static_cast<int32_t>(options.sides);
    MultiplayerCredits = static_cast<int32_t>(options.credits);
    MultiplayerUnitCount = static_cast<int32_t>(options.units);
    MultiplayerBases = options.bases;
    MultiplayerAIPlayers = options.computer_players;
    MultiplayerCrates = false;
    BuildLevel = static_cast<int32_t>(options.build_level);
    return "";
}

// Hands a player's side to the computer after the start: its forces get the mission a computer
// side's starting forces have, and its base vehicle hunts, which for it means deploying.
void GiveSideToComputer(House& house) {
    house.Set(HouseFlag::kHuman, false);
    if (!IsMultiplayer()) return;
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        Unit* unit = UnitPool.LiveObjectAt(i);
        if (unit->owner != house.Id()) continue;
        unit->SetMission(unit->CombatTypeOf()->id == UnitTypeId::kBaseVehicle ? Mission::Hunt
                                                                              : Mission::TimedHunt);
    }
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        Infantry* infantry = InfantryPool.LiveObjectAt(i);
        if (infantry->owner == house.Id()) infantry->SetMission(Mission::TimedHunt);
    }
}

// Every run starts its world as the game starts a scenario, so that one scenario gives one game
// wherever it is played: the state the program's start leaves (the command line's special options and
// numbers, the player's options from the data folder's settings), the battle screen's display chain as
// the map, the delays scaled by the game speed, and the generators seeded as a game on the virtual
// clock seeds them. The shapes are held in memory (every run holds them where the folder has them; a
// recording needs them: `missing_archive` names one it lacks). A folder without the game's archives
// has no theater for the display chain to load: its scenarios play on the headless map.
void StartWorldAsTheGame(const char* missing_archive) {
    char program[] = "kvtool";
    char* arguments[] = {program, nullptr};
    ParseCommandLine(1, arguments);
    LoadOptions();
    StartHeadlessWorld(missing_archive != nullptr ? nullptr : &MapDisplay());
    InstallFrontEnd(FrontEndScope::GameSpeedRun);
}

// A single-player scenario's name as game selection makes it from the scenario's number and side,
// which draws a random number when the variant is left to chance: the name made, or empty when the
// scenario is one of the multiplayer maps (their setup makes no name).
std::string NameAsTheGameMakesIt(const std::string& name) {
    ScenarioNumbersFromName(name);
    if (IsMultiplayerScenario()) return std::string();
    ScenarioDirection = name.size() > 5 && std::toupper(static_cast<unsigned char>(name[5])) == 'W' ? 1 : 0;
    PlayerFaction = ScenarioSide == 1 ? HouseId::kBadGuy : HouseId::kGoodGuy;
    char made[kScenarioNameSize];
    ScenarioFileName(made, ScenarioNumber, ScenarioSide, ScenarioDirection, -1);
    return made;
}

// A recording is played back by the game, so a run that records must start the scenario the game
// would start for its number and side. 0, or the exit code after the fault was printed.
int RefuseRecording(const std::string& name, const RunOptions& options, const char* missing_archive,
                    const std::string& made) {
    if (!options.load_file.empty())
        return BadArguments("a recording starts from a scenario, not a saved game");
    if (made.empty()) return BadArguments("recordings are made of single-player scenarios");
    if (missing_archive != nullptr) return Fail(missing_archive, "not in the data folder");
    if (strcasecmp(made.c_str(), name.c_str()) != 0) {
        return Fail(name, "the game would start " + made + " for its number and side");
    }
    return 0;
}

// Once the run's archives are closed, the types forget the shapes they pointed into (loaded again
// from what is left), so nothing after the run draws from freed memory.
struct ShapesForgottenAfterRun {
    ShapesForgottenAfterRun() = default;
    ShapesForgottenAfterRun(const ShapesForgottenAfterRun&) = delete;
    ShapesForgottenAfterRun& operator=(const ShapesForgottenAfterRun&) = delete;
    ~ShapesForgottenAfterRun() { LoadTypeShapes(); }
};

}  // namespace

int RunScenarioCommand(std::span<const char* const> args, ScenarioFrameObserver after_frame) {
    RunOptions options;
    if (!ParseOptions(args, options)) return Usage();
    if (options.save_frame > options.frames) return BadArguments("the save frame is past the last frame");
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
    const std::string record_file =
        options.record_file.empty() ? std::string() : fs::absolute(options.record_file).string();
    const ShapesForgottenAfterRun forget_shapes;
    ScenarioDataFolder data;
    if (!data.Open(folder)) return Fail(folder, "not a data folder");
    const char* const missing_archive = HoldGameArchivesAndShapes();

    StartWorldAsTheGame(missing_archive);
    const std::string made = load_file.empty() ? NameAsTheGameMakesIt(name) : std::string();
    if (!record_file.empty()) {
        if (const int refused = RefuseRecording(name, options, missing_archive, made); refused != 0)
            return refused;
    }
    if (!load_file.empty()) {
        if (!fs::exists(load_file)) return Fail(options.load_file, "no such file");
        if (LoadGameFromPath(load_file) != LoadOutcome::Loaded)
            return Fail(options.load_file, "not a saved game of this version, or damaged");
    } else {
        ScenarioNumbersFromName(name);
        if (IsMultiplayerScenario()) {
            // A saved game holds no multiplayer settings: loaded, it would go on as another game.
            if (options.save_frame >= 0) return BadArguments("a multiplayer run cannot be saved");
            const char* unfit = SetUpMultiplayerGame(options);
            if (unfit[0] != 0) return BadArguments(unfit);
        } else if (options.multiplayer_options) {
            return BadArguments("the multiplayer options need a multiplayer scenario (SCM...)");
        }
        std::string fault;
        if (!ReadScenarioByName(name, fault)) return Fail(options.scenario, fault);
        if (options.all_computer) {
            if (IsMultiplayer()) {
                for (int32_t i = 0; i < PlayerCount; ++i) {
                    if (House* house = HouseAt(PlayerHouseIds[i])) GiveSideToComputer(*house);
                }
            } else if (PlayerHouse != nullptr) {
                GiveSideToComputer(*PlayerHouse);
            }
        }
    }
    // The game flow's end of a multiplayer game is the result of the run. With every side handed to
    // the computer no human side is left to play for, so such a run goes on to its last frame.
    if (IsMultiplayer() && !options.all_computer) {
        FrontEndServices front_end = FrontEnd();
        front_end.end_multiplayer_game = [](bool won) { (won ? GameWinFlag : GameLoseFlag) = true; };
        InstallFrontEndServices(front_end);
    }
    ClearScenarioSetupState();
    // The recording: the header of the game as it stands now, then every frame's view, selection and
    // events, kept in memory and written when the run ends.
    MemoryRecording recording;
    if (!record_file.empty() && !StartRecordingTo(recording))
        return Fail(options.record_file, "cannot be written");

    const char* result = "none";
    bool saved = false;
    while (true) {
        if (GameFrame % static_cast<uint64_t>(options.every) == 0) {
            std::printf("%u %08X\n", GameFrame, GameCheckLeavingTheWorld());
        }
        if (options.hash_saves > 0 && GameFrame % static_cast<uint64_t>(options.hash_saves) == 0) {
            std::printf("SAVE %u %016llX\n", GameFrame, static_cast<unsigned long long>(SavedGameHash()));
        }
        if (static_cast<int64_t>(GameFrame) == options.save_frame) {
            if (!SaveGameToPath(save_file, "kvtool scenario run"))
                return Fail(options.save_file, "cannot be written");
            saved = true;
        }
        if (GameFrame >= static_cast<uint64_t>(options.frames)) break;
        RecordViewAndSelection();
        RunGameFrame();
        if (after_frame != nullptr) after_frame();
        if (GameWinFlag || GameLoseFlag) {
            result = GameWinFlag ? "win" : "lose";
            break;
        }
    }
    PrintSummary(result);
    std::fflush(stdout);
    if (!record_file.empty()) {
        StopRecording();
        if (!WriteWholeFile(record_file, recording.bytes))
            return Fail(options.record_file, "cannot be written");
    }
    // A save that was asked for and never made is a failure, not a finished run.
    if (options.save_frame >= 0 && !saved) {
        return Fail(options.save_file, "not written: the run ended at frame " + std::to_string(GameFrame) +
                                           " before the save frame");
    }
    return 0;
}
