#include "world/game_state.h"

GameMode GameType = GameMode::Single;
uint32_t GameFrame = 0;
bool GameRunning = false;
int32_t ScenarioSetupDepth = 0;
int32_t ScenarioReadDepth = 0;
bool RevealWholeMap = false;
