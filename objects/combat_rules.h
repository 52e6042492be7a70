#pragma once

#include <cstdint>

#include "objects/weapons.h"

// The small numbers of combat that follow from a type's table values alone.

// The game-wide option bits that these rules read.
constexpr uint32_t kOptionEvenBuildTimes = 1u << 2;  // computer sides build at the player's pace

// Production time units of a type for the factory:
//  * in single play without the even-times option, a building for a side other than the local
//    player's takes (cost + 2000) / 2, or (cost + 4000) / 2 with the harder option;
//  * a vehicle type that the first side may not own takes a quarter less.
int32_t BuildTimeFor(int32_t own_cost, bool is_building_type, bool is_vehicle_type, uint16_t owner_mask,
                     bool single_play, uint32_t special_options, bool for_local_player);

// Credits back for a sold object: its own cost plus half the carried load's worth (700 for a full
// load, fullness 256), halved again for a human side.
int32_t RefundFor(int32_t own_cost, int32_t cargo_fullness, bool human_side);

// The muzzle animation of a shot: the eight-way variants (flame, chemical, minigun) add the firing
// direction rounded to the nearest eighth.
int MuzzleAnimFor(uint8_t muzzle, uint8_t firing_facing);

// A target candidate's worth: value + kills, divided by its distance (first scaled down by the range
// limit in whole cells when that is at least one cell); at least 2 when the value is not 0.
int32_t TargetWorth(int32_t value, int32_t kills, int32_t distance, int32_t range_limit);
