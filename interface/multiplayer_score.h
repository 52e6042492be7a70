#pragma once

#include <cstdint>

// The score table at the end of each multiplayer round: every player's name, rounds won and the
// results of the last three rounds, typed line by line in the player's colour.

constexpr int32_t kMultiplayerScoreRows = 8;
constexpr int32_t kMultiplayerScoreRounds = 4;
constexpr int32_t kMultiplayerScoreNameSize = 12;
constexpr int32_t kMultiplayerColourCount = 6;

struct MultiplayerScoreRow {
    char name[kMultiplayerScoreNameSize];  // empty: the row is not used
    int32_t wins;
    int32_t results[kMultiplayerScoreRounds];  // the kills of a round, -1 none
    int32_t colour;                            // 0 to 5
};
// The table; the round index is MultiplayerScoreRound (0 to 3).
extern MultiplayerScoreRow MultiplayerScores[kMultiplayerScoreRows];

// Empty names, no wins, every result -1.
void ResetMultiplayerScores();

// The end of a multiplayer round, as the sides decided it: every player of the game, in player
// order, keeps its row from round to round by its name (a new name takes the first empty row), with
// its colour, the units and buildings its side destroyed as the result of this round (slot
// MultiplayerScoreRound) and a win when its side is undefeated. Rows of players who did not play the
// round get no result for it. Every machine of the game fills the same table.
void RecordMultiplayerRound();

// The sides' end of a multiplayer game: the win or lose flag for the local player and the round in
// the score table.
void EndMultiplayerGame(bool player_won);

// The font colour map of a player colour (0 to 5; anything else takes colour 0).
const uint8_t* MultiplayerScoreColours(int32_t colour);

// Round index 3: every row's results move down one slot so that the last three rounds show.
void ShiftMultiplayerResults();

// The number as decimal text.
void FormatScoreNumber(int32_t value, char* text, int32_t size);

// Runs the screen.
void ShowMultiplayerScore();
