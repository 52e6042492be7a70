/*
 * Sums the world into one check value through an installed hook and a random draw, then either
 * stores it by frame or reports it and undoes the sum's side effects.
 */
#include "world/game_check.h"

#include "core/random.h"
#include "world/game_session.h"

GameChecks TheGameChecks;

namespace {
GameCheckObjectsHook ObjectsHook = nullptr;
}

void SetGameCheckObjectsHook(GameCheckObjectsHook hook) { ObjectsHook = hook; }

void ClearGameChecks() { TheGameChecks = {}; }

void ChecksumGameState() {
    GameCheck = 0;
    if (ObjectsHook) ObjectsHook(&GameCheck);
    // Drawn even without a hook, so each call advances the generator.
    CrcStep(&GameCheck, static_cast<uint32_t>(LibraryRandom()));
}

uint32_t GameCheckLeavingTheWorld() {
    const uint32_t state = RandomLibraryState;
    const uint32_t kept = GameCheck;
    ChecksumGameState();
    const uint32_t check = GameCheck;
    GameCheck = kept;
    RandomLibraryState = state;
    return check;
}

void ComputeAndStoreGameCheck() {
    ChecksumGameState();
    GameCheckHistory[GameFrame % kGameCheckHistorySize] = GameCheck;
}
