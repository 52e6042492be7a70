#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

class MixFile;
class TacticalMap;

// "kvtool scenario run": reads a scenario (or a saved game) into a whole world and steps the logic pass
// headless, printing "FRAME CHECKSUM" lines and a summary. Exit codes: 0 done, 1 a scenario or save that
// cannot be read (one line naming the file and the fault), 2 bad arguments (the usage is printed).
constexpr const char* kScenarioRunUsage =
    "SCENARIO [--data=DIR] [--frames=N] [--every=K] [--all-computer] [--save=FRAME:FILE] [--load=FILE]";

int RunScenarioCommand(std::span<const char* const> args);

// The set-up of a headless run, shared by the commands that read a scenario into the whole world.

// The data set as the game sees it: the folder becomes the current directory, its DATA folder the
// data path, and every MIX archive of both is registered while the object lives. False when the
// folder is not a directory or cannot be entered.
class ScenarioDataFolder {
  public:
    ScenarioDataFolder();
    ~ScenarioDataFolder();
    bool Open(const std::string& folder);

  private:
    std::vector<std::unique_ptr<MixFile>> archives_;
};

// The folder of the kvtool program, where the build puts its demo data set.
std::string ProgramFolder();

// The scenario number and side letter of a file name "SC?NN??"; 1 and side 0 for other names.
void ScenarioNumbersFromName(const std::string& name);

// A single-player game at frame 0 with empty event queues and seeded generators, the whole world
// installed on `map` (null: the world's headless map) and objects let onto the map.
void StartHeadlessWorld(TacticalMap* map);

// Reads "NAME.INI" of the data set into the world. False, with the fault for the error line, when
// the scenario is missing or cannot be read.
bool ReadScenarioByName(const std::string& name, std::string& fault);

// The state a scenario's reading leaves behind that the frames must not see: the set-up depth and
// the win and lose flags.
void ClearScenarioSetupState();
