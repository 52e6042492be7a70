/*
 * Defines the state objects behind the header's reference names.
 */
#include "world/game_state.h"

SessionState TheSession;
PlayState ThePlay;
GameState TheGame;
