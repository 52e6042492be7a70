#pragma once

#include <cstdint>

// The special-option word: 32 bits shared by every machine of a game, each switching one rule or
// display variant. The whole word travels with a multiplayer game's options, in the recording's header
// and in the SPECIAL event, so every bit keeps its place. The command line resets it, the hidden keys
// of the settings file and the command-line switches set bits, and the simulation, the front end and
// the sound engine read it.
extern uint32_t SpecialOptions;

// The bits by what they switch; where a hidden key of the settings file sets a bit, its name is given.
enum SpecialOption : uint32_t {
    kSpecialEveryHealthBar = 1u << 0,  // every side's objects show health bars and room for them
    kSpecialGentleComputer = 1u << 1,  // computer sides strike seldom, build slowly, get no free harvester
    kSpecialToughComputer = 1u << 2,   // computer sides strike often and build at full speed
    kSpecialHelipadOwnCost = 1u << 4,  // "Helipad": the helipad costs its own price without an aircraft
    kSpecialFireOnTheMove = 1u << 5,   // shots fired on the move are marked; moving infantry stays up
                                       // ("Combat" clears it)
    kSpecialTrueNames = 1u << 6,       // "TrueNames": civilians show their own names
    kSpecialIntroRequest = 1u << 7,    // the program entry plays the introduction
    kSpecialCaptureTheFlag = 1u << 8,  // the starting forces carry a flag
    kSpecialShowAllOrders = 1u << 9,   // every side's orders flash and its animations show
    kSpecialChildSounds = 1u << 10,    // "Sounds": the child-voice effects and their archive
    kSpecialEverySideHitsBack = 1u << 11,  // "CombatIQ": human sides answer attacks as computers do
    kSpecialTreeTarget = 1u << 12,         // "TreeTarget": trees can be chosen as targets
    kSpecialMcvRedeploy = 1u << 13,        // "MCV": a sold construction yard turns back into its vehicle
    kSpecialNoDamage = 1u << 15,           // no weapon does damage
    kSpecialShowPaths = 1u << 16,          // a selected object's planned path is drawn
    kSpecialShowAllStatus = 1u << 17,      // every object's status is drawn, selected or not
    kSpecialShortTurns = 1u << 18,         // "Rotation": tracked vehicles turn on the spot in short steps
    kSpecialMineralGrows = 1u << 19,
    kSpecialMineralSpreads = 1u << 20,
    kSpecialMineralGrowsFaster = 1u << 21,  // two cells grow or spread per pass
    kSpecialNoBibs = 1u << 22,              // "Bibs": buildings lay no bibs
    kSpecialEveryoneScatters = 1u << 23,    // every occupier of a cell scatters, not only computer ones
                                            // ("CombatIQ" sets it too)
    kSpecialBonusMissions = 1u << 24,       // the bonus missions, together with their command-line mode
    kSpecialVariantScores = 1u << 25,       // "Scores": the music player may use the variant themes
    kSpecialNoOverlays = 1u << 26,          // "Overrun": a scenario's overlays are not laid on the map
    kSpecialTabBarEdge = 1u << 27,          // "Scrolling": the top edge beside the tab bar's buttons
                                            // does not scroll, and its top row takes clicks
};

// The bits the command line keeps when it resets the word, and what the reset sets.
constexpr uint32_t kSpecialKeptOnReset = 0xF0000000u;
constexpr uint32_t kSpecialDefaults = kSpecialEveryHealthBar | kSpecialFireOnTheMove | kSpecialMineralGrows |
                                      kSpecialMineralSpreads | kSpecialMineralGrowsFaster;
static_assert(kSpecialDefaults == 0x00380021u);

// Whether the bit is set in the word in use.
inline bool SpecialOptionOn(SpecialOption bit) { return (SpecialOptions & bit) != 0; }

// Who a scatter moves. `ByOptions` asks the word: the occupiers of every side only while
// kSpecialEveryoneScatters is on. A vehicle clearing its own way (and a refinery its apron, a saboteur
// the building it charged) moves everyone whatever the word says, and so does every scatter that
// follows from that one.
enum class ScatterScope : uint8_t { ByOptions, Everyone };

inline bool EveryoneScatters(ScatterScope scope) {
    return scope == ScatterScope::Everyone || SpecialOptionOn(kSpecialEveryoneScatters);
}
