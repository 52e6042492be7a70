#pragma once

#include <cstdint>

#include "world/map_arrival.h"
#include "world/theater.h"

class CombatType;

// The look-ups by name and by kind that the scenario readers, the map and the sidebar share.

// SourceFromName, the reinforcement source of a name, is the map arrival's.

// The file of a theater's colour table: the first letter of the theater's file root, the table's
// name and ".MRF" (DGREEN.MRF for the desert's GREEN). The text lives in a buffer that the next call
// overwrites; null for a null name or no theater.
const char* FadeTableFileName(const char* table, Theater theater);

// Object kinds as the production and the sidebar store them.
constexpr uint8_t kKindInfantry = 1;
constexpr uint8_t kKindInfantryType = 2;
constexpr uint8_t kKindUnit = 3;
constexpr uint8_t kKindUnitType = 4;
constexpr uint8_t kKindAircraft = 5;
constexpr uint8_t kKindAircraftType = 6;
constexpr uint8_t kKindBuilding = 7;
constexpr uint8_t kKindBuildingType = 8;

// The type of an object kind and type id: kinds 1 and 2 infantry, 3 and 4 vehicles, 5 and 6 aircraft,
// 7 and 8 buildings; null for any other kind or an id outside its table.
const CombatType* TypeFromKind(uint8_t kind, int8_t id);
