#include "multiplayer/network_setup_screens.h"

int32_t MultiplayerTypeDialog() { return 0; }

bool NetworkGameSetup() { return false; }
