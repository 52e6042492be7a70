#pragma once

// The lifetimes of the simulation's state, and the one place where each begins (HACKING.md, "The
// lifetimes of the game's state"):
//
// - the run: `TheSession` (world/game_state.h) and `TheScenarioChoice` (world/scenario_state.h), kept
//   from the start of the program to its end, which the game never resets; `ResetSessionState` gives
//   them their starting values again for a test that played a session.
// - a scenario's file: `TheScenario` (world/scenario_state.h), reset as the reading of a scenario begins.
// - a game (a scenario read from its file, or a saved game loaded): `TheGame` (world/game_state.h), the
//   map level's `TheMap` (world/map_state.h: its pools, the draw layers and the logic list, the cells'
//   triggers), the objects level's `TheObjects` (objects/objects_state.h: its pools, the selection, the
//   building on the placement cursor), the map's cells, the sides (`TheHouses`, world/house.h) and the
//   sides' plans (`ThePlans`, world/plans_state.h: the pools of team types, teams and triggers, the
//   trigger lists, the base plan, the waypoints), all put back by `ResetGameState`.
//   A scenario's read, a load and a test's
//   set-up call it; nothing else puts that state back.
//
// State added to one of these lifetimes goes into its struct, so that its reset covers it. Outside
// them stand only the run's true singletons: scratch buffers that live during one call (the path
// search's, the occupy lists', a removal's gathered lists) and what the run loads once (the type
// tables, their shapes, the installed service tables and hooks).

#include "world/game_state.h"

// Gives every object pool without one its capacity from the pools' layout table (kPoolLayouts).
void SizeObjectPools();

// The run begins again: how the game is played, the players, the chosen scenario and the
// multiplayer rules go back to the values the program starts with.
void ResetSessionState();
// A scenario's reading begins: its text, movies, theme and briefing, and the fault of the last read.
void ResetScenarioState();
// A game begins: the state of the last one goes, the pools are sized where they were not.
void ResetGameState();
