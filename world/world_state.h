#pragma once

// The lifetimes of the simulation's state, and the one place where each begins.
//
// A game (a scenario read from its file, or a saved game loaded) begins with `ResetGameState`: the
// placement cursor's pending building, the start-up grace frames, the crates and their timer, the
// cells' triggers, the map's cells, the score record, the logic list and the draw layers, every
// object pool (each given its capacity first) and the base plan. Nothing else puts that state back:
// a scenario's read, a load and a test's set-up all call it.
//
// State added to a game goes into this reset; see HACKING.md for the lifetimes and what each holds.

#include <cstdint>

// The score statistics of a mission, cleared when a game begins and read by the score screens.
struct MissionScoreRecord {
    uint8_t bytes[48];
};
extern MissionScoreRecord ScoreRecord;

// Gives every object pool without one its capacity from the pools' layout table (kPoolLayouts).
void SizeObjectPools();
// Begins a game: the state of the last one goes, the pools are sized where they were not.
void ResetGameState();
