/*
 * Two look-ups: one composes the file name of a theater's colour table in a static buffer, the
 * other picks the type table that matches an object kind.
 */
#include "interface/name_lookups.h"

#include <cstdio>

#include "objects/aircraft_type.h"
#include "objects/building_type.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"
#include "world/map_arrival.h"
#include "world/tactical_map.h"

const char* FadeTableFileName(const char* table, Theater theater) {
    static char name[24];
    if (table == nullptr || theater == Theater::None) return nullptr;
    // The precision in "%1.1s" cuts the archive name to its first letter; snprintf cuts a result
    // longer than 23 characters to fit the buffer.
    std::snprintf(name, sizeof name, "%1.1s%s.MRF", TheaterTable[static_cast<int>(theater)].archive, table);
    return name;
}

const CombatType* TypeFromKind(uint8_t kind, int8_t id) {
    switch (kind) {
        case kKindInfantry:
        case kKindInfantryType: return InfantryTypeAt(id);
        case kKindUnit:
        case kKindUnitType: return UnitTypeAt(id);
        case kKindAircraft:
        case kKindAircraftType: return AircraftTypeAt(id);
        case kKindBuilding:
        case kKindBuildingType: return BuildingTypeAt(id);
        default: return nullptr;
    }
}
