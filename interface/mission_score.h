#pragma once

#include <cstdint>

#include "core/surface.h"

// The score screen after a won campaign mission: leadership, economy and total score counted up,
// the playing time, the losses of both factions and the civilians, the money at hand, and the hall
// of fame with the player's name typed in.

// The fields of the mission's score record (twelve i32, little-endian) that the screen uses.
enum class ScoreField : int32_t {
    kUnitsLostSecond = 1,
    kUnitsLostFirst = 2,
    kUnitsLostCivilian = 3,
    kBuildingsLostSecond = 4,
    kBuildingsLostFirst = 5,
    kBuildingsLostCivilian = 6,
    kExtraCreditsSecond = 7,
    kExtraCreditsFirst = 8,
    kElapsedTime = 10,
};
int32_t ReadScoreField(ScoreField field);
void WriteScoreField(ScoreField field, int32_t value);
// The main loop's share of the record: every game frame adds 4 to the elapsed time.
void CountMissionScoreFrame();

// What the scores are computed from.
struct ScoreInputs {
    int32_t own_objects;       // the player's objects on the logic list
    int32_t units_lost_first;  // the first faction's, whichever side the player is on
    int32_t buildings_lost_first;
    int32_t money;             // the player's money on hand
    int32_t extra_credits;     // the player's side's extra credits
    int32_t starting_credits;  // the credits at the scenario's start, with money carried over
    int32_t build_level;
    int32_t elapsed_time;
};
struct MissionScores {
    int32_t leadership;  // percent
    int32_t economy;     // percent
    int32_t total;
    int32_t minutes;
};
MissionScores ComputeMissionScores(const ScoreInputs& inputs);
// The inputs from the running game (the player's side and the record).
ScoreInputs GatherScoreInputs();

// The font colour maps of the score screens.
extern const uint8_t kScoreColoursA[16];
extern const uint8_t kScoreColoursB[16];
extern const uint8_t kScoreColoursC[16];

// The percentages, the total and the playing time counted up together on the screen; a key waiting
// jumps near the end.
void ShowScoreCountUp(const MissionScores& scores);

// Runs the whole screen and keeps the hall of fame; nothing in bonus-mission mode.
void ShowMissionScore();

// The end of a score screen: no music queued, a fade to black, the screen cleared in the game's
// palette, the font, its spacing and the drawing surface put back, the skip cleared.
void CloseScoreScreen(const uint8_t* font, int16_t spacing, PixelView* surface);

// Reads a name of at most 11 characters into `name` (12 bytes) at (x, y) of the screen: typed
// characters zoom into place, Backspace steps back, Enter ends.
void EnterHallOfFameName(char* name, int32_t x, int32_t y, const uint8_t* colour_map);

// Waits for a key (the first 20 passes ignore keys) while the colours 233 to 237 rotate.
void WaitScoreKey();

// The playing time at (275, 9): minutes below an hour, else hours and minutes (at most 9:59).
void PrintScoreTime(int32_t minutes);
// The text PrintScoreTime shows.
void FormatScoreTime(int32_t minutes, char* text, int32_t size);

// The end of a mission's result: texts 1 and 2 at the middle of the tactical view on rows 60 and 90,
// then the result speech; returns when 180 ticks have passed and the speech has ended.
void ShowMissionResult(int32_t text1, int32_t text2, int32_t speech);
