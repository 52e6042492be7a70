#pragma once

#include <cstdint>

#include "objects/object_kind.h"
#include "world/game_state.h"

class House;

// One frame of a side: census snapshot, scheduled ends, power clamp, strike waves, the 90- and
// 900-frame steps, announcements, the special weapons, multiplayer defeat, side triggers, the radar
// and the sidebar of the player. It and the sidebar's offer act on the side's forces, so they are
// defined with the side's frame (world/house_frame.cpp); the choices below need only the sides.
void RunHouseAI(House& house);
// The player's sidebar offers what the side may build now: entries without a factory go, and every
// building of the player's offers the products of its kind that the side may build.
void OfferPlayerBuildables();
// The type id a computer side's factory of an ObjectKind should build next, -1 none.
int32_t PickAiProduction(House& house, int32_t kind);
// The number of teams a strike wave sends: RandomBetween (2, (level - 1) / 3 + 1), level 0 taken as 1.
int32_t StrikeWaveSize(int32_t build_level);
// Builds up to 1.19 keep power output and drain below 0 in single play.
bool ClampsPowerInSinglePlayer(int32_t build_number);
