#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "objects/coordinate.h"
#include "objects/mission_id.h"
#include "world/house_id.h"

class CombatType;
class TeamType;
class House;

// Reinforcements bring new objects onto the map for a side: the members of a TeamType, a single object
// with an optional transport, or a flight of aircraft. The objects are made from their types, loaded
// into their transport when there is one, and put down just outside the playable map at the edge the
// delivery uses, from where they drive, sail or fly in.

// Vehicle types the deliveries treat apart.
constexpr int32_t kLandingCraftType = 13;
constexpr int32_t kGunboatType = 15;
// Aircraft types the deliveries treat apart (and the cargo plane, kCargoPlaneType): the bomber (A10)
// of a delivery is marked as its transport, so that it leaves the map once it has flown its run.
constexpr int32_t kDeliveredBomberType = 1;
// The building whose dock gives the cargo plane's row.
constexpr int32_t kAirfieldType = 11;
// The waypoint a transport unloads at, and the speech of an arrival.
constexpr int32_t kUnloadWaypoint = 27;
constexpr int32_t kArrivalSpeech = 12;

// True when the delivery was made (also when nothing reached the map at a source that places nothing).
// The delivery and the aircraft's flight make and place objects, so they are defined above the object
// classes (world/reinforce_delivery.cpp).
bool DeliverReinforcements(TeamType* type);
// A temporary team of one object and an optional transport; `mission` is a team mission, -1 none.
bool SendTempTeamReinforcement(House* house, const CombatType* object_type, const CombatType* transport,
                               int32_t mission, int32_t argument);
// Up to `count` aircraft of a type enter at the side's edge with the mission, target and destination.
void CreateAircraftForHouse(House& house, int32_t aircraft_type, int32_t count, Mission mission,
                            Target target, Target destination);

// Builds 1.19 and older keep the temporary TeamType of a failed single-object delivery.
bool KeepsFailedTempTeamType(GameVersion build);

// The entry cell of a source for a side, through the tactical map (see TeamHooks.find_edge_cell).
CellNumber EdgeCellFor(HouseId house, int32_t source);
