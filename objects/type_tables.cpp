/*
 * Resolves a kind and an id to the shared combat type: an object kind and its type kind share a
 * case, each table judges the id itself, and other kinds give null.
 */
#include "objects/type_tables.h"

#include "objects/aircraft_type.h"
#include "objects/building_type.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"

const CombatType* CombatTypeOfKind(ObjectKind kind, int32_t id) {
    switch (kind) {
        case ObjectKind::Infantry:
        case ObjectKind::InfantryType: return InfantryTypeAt(id);
        case ObjectKind::Unit:
        case ObjectKind::UnitType: return UnitTypeAt(id);
        case ObjectKind::Aircraft:
        case ObjectKind::AircraftType: return AircraftTypeAt(id);
        case ObjectKind::Building:
        case ObjectKind::BuildingType: return BuildingTypeAt(id);
        default: return nullptr;
    }
}
