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

void ComputeAndStoreGameCheck() {
    ChecksumGameState();
    GameCheckHistory[GameFrame % kGameCheckHistorySize] = GameCheck;
}
