#include "world/game_session.h"

uint8_t DialogRequest = 0;
uint8_t PlayerHouseIndex = 0;
uint8_t PlayerId = 0;
int32_t PlayerCount = 0;
uint8_t PlayerIds[kPlayerTableSize] = {};
uint8_t PlayerHouseOfIndex[kPlayerTableSize] = {};
int32_t RecordOn = 0;
int32_t PlaybackOn = 0;

int PlayerIndexOfId(uint8_t id) {
    for (int i = 0; i < PlayerCount && i < kMaxPlayers; ++i) {
        if (PlayerIds[i] == id) return i;
    }
    return -1;
}
