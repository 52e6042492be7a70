#pragma once

#include <cstdint>

// Taking a scenario from its name to the first frame of play, and from the end of a mission to the
// next: the world reset, reading and finishing, the movies and the briefing box, and the win, lose and
// restart sequences of the campaign and of multiplayer games.

// The score statistics of a mission, cleared at the reset and read by the score screens.
struct MissionScoreRecord {
    uint8_t bytes[48];
};
extern MissionScoreRecord ScoreRecord;

// The type id of a building whose demolition charge ran out in this mission, 255 none.
extern uint8_t SabotagedBuildingType;
// The multiplayer score screen's counters: games played, and the round (0 to 3).
extern int32_t MultiplayerGamesPlayed;
extern int32_t MultiplayerScoreRound;

// Clears the world: pools, lists, the map, the score record and the crate timer.
void ResetScenario();
// Reset, read and finish; false (after text 243) when the scenario cannot be read.
bool ReadScenarioFile(const char* name);
void FinishScenarioRead();
// Reads and presents a scenario: movies or the briefing box, the music; false when unreadable.
bool BeginScenario(const char* name, bool show_briefing);
void DoWinSequence();
void DoLoseSequence();
void AskRestartMission();
// True when the caller should play the briefing movie again: the first button chosen while a movie
// exists.
bool ShowBriefingDialog(const char* name, int32_t button1, int32_t button2);
