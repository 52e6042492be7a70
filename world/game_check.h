#pragma once

#include <cstdint>

// The check values that let machines of a lockstep game, and a recording played back, notice when
// their worlds have drifted apart. Both are sums built by CrcStep, which rotates before it adds, so
// the order of the summed values counts.

// The check value becomes its left rotation by one bit plus the value, modulo 2^32.
inline void CrcStep(uint32_t* check, uint32_t value) { *check = (*check << 1 | *check >> 31) + value; }

constexpr int kGameCheckHistorySize = 32;

// The checks of the game being played (HACKING.md, "The lifetimes of the game's state"). Each frame
// writes its check into the history, a load puts the saved history back and the scenario's read sums
// its files; a game's start clears none of them, so ClearGameChecks is only for a test that begins
// again from nothing. The names callers use stand for the members.
struct GameChecks {
    // The game check of the current frame, and the last 32 of them by GameFrame mod 32.
    uint32_t current = 0;
    uint32_t history[kGameCheckHistorySize] = {};
    // The sum over the scenario files every machine read; compared in the first synchronisation.
    uint32_t scenario = 0;
};
extern GameChecks TheGameChecks;

inline uint32_t& GameCheck = TheGameChecks.current;
inline uint32_t (&GameCheckHistory)[kGameCheckHistorySize] = TheGameChecks.history;
inline uint32_t& ScenarioCheck = TheGameChecks.scenario;

// Every check and the whole history back to 0.
void ClearGameChecks();

// The objects the game check covers: every live infantry (coordinate + body facing), then every live
// unit (coordinate + body facing + turret facing), then every live building (coordinate + facing),
// each in its pool's live-list order. The object pools fill in this hook; it steps the check with
// the sum of each object's values. Without a hook no object is summed.
using GameCheckObjectsHook = void (*)(uint32_t* check);
void SetGameCheckObjectsHook(GameCheckObjectsHook hook);

// GameCheck = 0, stepped with every covered object and then with one draw of the library generator,
// so that the check both covers the generator and advances it.
void ChecksumGameState();

// The game check of the world as it stands, taken without changing the world: the library generator
// and GameCheck are put back afterwards (the check log and the scenario runner print it).
uint32_t GameCheckLeavingTheWorld();

// ChecksumGameState, and the value kept in the history at GameFrame mod 32.
void ComputeAndStoreGameCheck();
