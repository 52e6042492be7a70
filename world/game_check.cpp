#include "world/game_check.h"

#include "core/random.h"
#include "world/game_session.h"

uint32_t GameCheck = 0;
uint32_t GameCheckHistory[kGameCheckHistorySize] = {};
uint32_t ScenarioCheck = 0;

namespace {
GameCheckObjectsHook ObjectsHook = nullptr;
}

void SetGameCheckObjectsHook(GameCheckObjectsHook hook) { ObjectsHook = hook; }

void ChecksumGameState() {
    GameCheck = 0;
    if (ObjectsHook) ObjectsHook(&GameCheck);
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
