/*
 * Finds a player's table index by searching for the id.
 */
#include "world/game_session.h"

int PlayerIndexOfId(uint8_t id) {
    for (int i = 0; i < PlayerCount && i < kMaxPlayers; ++i) {
        if (PlayerIds[i] == id) return i;
    }
    return -1;
}
