#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class MixFile;
class TacticalMapBase;

// "kvtool scenario run": reads a scenario (or a saved game) into a whole world and steps the logic pass
// headless until game frame --frames (counted from the game's start, so a game loaded at frame 1500
// with --frames 1500 plays nothing), printing "FRAME CHECKSUM" lines every --every frames (and "SAVE
// FRAME HASH" lines, a hash of the whole game saved in memory, every --hash-saves frames) and a summary. Exit
// codes: 0 done, 1 a scenario or save that cannot be read, or a save not written (one line naming the file
// and the fault), 2 bad arguments (kvtool prints the usage, after one line saying why when the arguments do
// not fit together).
//
// The world starts as the game starts a scenario (the command line's special options, the settings
// file's options, the display chain as the map where the folder holds the archives, the generators
// seeded as on the virtual clock, and a single-player scenario's name made as game selection makes
// it), so that a run prints what the game's check log (KORVALD_CHECK_LOG) holds for the same scenario.
//
// A multiplayer map (a name "SCM...") is played as a network game of this machine alone, set up as the
// multiplayer setup would: --players humans (default 1; the first is this machine's player, each
// named, sided and coloured by a --player=NAME:SIDE:COLOUR in order, SIDE 0/GoodGuy or 1/BadGuy,
// COLOUR 0-5), --sides multiplayer sides in play (4 or 6, default 6), computer players on the other
// sides (off with --no-computer-players), --credits (3000), --units (10), --build-level (7) and
// bases (off with --no-bases). The run ends with the game (result win or lose for this machine's
// player). --all-computer hands every player's side to the computer after the start; with no human
// side left to end the game for, such a run goes on to its last frame. A multiplayer run is not saved
// (a saved game holds no multiplayer settings).
//
// --record=FILE writes the run as a recording (RECORD.BIN): the header of the game as it starts, then
// for every frame the view and selection and the frame's events, so that the game plays it back.
constexpr const char* kScenarioRunUsage =
    "SCENARIO [--data=DIR] [--frames=LAST_FRAME] [--every=K] [--hash-saves=K] [--all-computer] "
    "[--save=FRAME:FILE] "
    "[--load=FILE] [--record=FILE]"
    " [--players=N] [--player=NAME:SIDE:COLOUR]... [--sides=4|6] [--credits=N] [--units=N]"
    " [--build-level=N] [--no-bases] [--no-computer-players]";

// `after_frame`, when given, is called after every frame the run plays, with the world as the frame
// left it (tests use it to check the world as it plays).
using ScenarioFrameObserver = void (*)();
int RunScenarioCommand(std::span<const char* const> args, ScenarioFrameObserver after_frame = nullptr);

// The set-up of a headless run, shared by the commands that read a scenario into the whole world.

// The data set as the game sees it: the folder becomes the current directory, its DATA folder the
// data path, and every MIX archive of both is registered while the object lives. False when the
// folder is not a directory or cannot be entered.
class ScenarioDataFolder {
  public:
    ScenarioDataFolder();
    ~ScenarioDataFolder();
    bool Open(const std::string& folder);
    // Closes the folder's archives (the destructor does too).
    void Close();

  private:
    std::vector<std::unique_ptr<MixFile>> archives_;
};

// A whole decimal count of a command argument from `minimum` to `maximum` into `value`; false for
// an empty text, other characters, an overflow or a count out of range (`value` is then left).
bool ParseCount(const std::string& text, int64_t& value, int64_t minimum,
                int64_t maximum = INT64_C(0x7FFFFFFF));

// The folder of the kvtool program, where the build puts its demo data set.
std::string ProgramFolder();

// The scenario number and side letter of a file name "SC?NN??"; 1 and side 0 for other names. A
// bonus mission's name ("SCJ...") turns the bonus mode on, as the game's hidden switch does; any
// other name turns it off.
void ScenarioNumbersFromName(const std::string& name);

// A single-player game at frame 0 with empty event queues and seeded generators, the whole world
// installed on `map` (null: the world's headless map) and objects let onto the map.
void StartHeadlessWorld(TacticalMapBase* map);

// Reads "NAME.INI" of the data set into the world. False, with the fault for the error line, when
// the scenario is missing or cannot be read.
bool ReadScenarioByName(const std::string& name, std::string& fault);

// A 64-bit FNV-1a hash of the whole game saved into memory, as it would be written to a file; 0 when
// the game cannot be saved.
uint64_t SavedGameHash();

// The state a scenario's reading leaves behind that the frames must not see: the set-up depth and
// the win and lose flags.
void ClearScenarioSetupState();
