#pragma once

#include <cstdint>

// The check values that let machines of a lockstep game, and a recording played back, notice when
// their worlds have drifted apart. Both are sums built by CrcStep, which rotates before it adds, so
// the order of the summed values counts.

// The check value becomes its left rotation by one bit plus the value, modulo 2^32.
inline void CrcStep(uint32_t* check, uint32_t value) { *check = (*check << 1 | *check >> 31) + value; }

// The game check of the current frame, and the last 32 of them by GameFrame mod 32.
constexpr int kGameCheckHistorySize = 32;
extern uint32_t GameCheck;
extern uint32_t GameCheckHistory[kGameCheckHistorySize];

// The sum over the scenario files every machine read; compared in the first synchronisation.
extern uint32_t ScenarioCheck;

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
