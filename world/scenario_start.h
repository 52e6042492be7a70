#pragma once

#include <cstdint>

#include "world/game_state.h"
#include "world/world_state.h"

// Taking a scenario from its name to the first frame of play, and from the end of a mission to the
// next: the world reset, reading and finishing, the movies and the briefing box, and the win, lose and
// restart sequences of the campaign and of multiplayer games.


// ResetGameState, read and finish; false (after text 243) when the scenario cannot be read.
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
