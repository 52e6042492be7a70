/*
 * Finds the cell where a delivery enters and wraps a single object, with an optional transport, in
 * a temporary team type. SendTempTeamReinforcement first settles the transport and the mission,
 * then fills the type and hands it to DeliverReinforcements. EdgeCellFor collects the view,
 * theater and unload waypoint for FindEdgeCell; it answers 0 without a map, which the deliveries
 * take as no entry cell.
 */
#include "world/reinforce.h"

#include "core/game_build.h"
#include "objects/combat_type.h"
#include "objects/type_tables.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/reinforce_parts.h"
#include "world/tactical_map.h"
#include "world/team_type.h"
#include "world/theater.h"

// The entry cells of the deliveries and the temporary team type of a single object. The delivery
// itself, which makes the objects and puts them on the map, is world/reinforce_delivery.cpp.

bool KeepsFailedTempTeamType(GameVersion build) {
    // Relies on the GameVersion values rising with the build.
    return static_cast<int>(build) <= static_cast<int>(GameVersion::V119);
}

CellNumber EdgeCellFor(HouseId house, int32_t source) {
    if (GameMap == nullptr) return 0;
    // The tactical view when the map has one; a map without a view looks over its whole playable area.
    ArrivalView view;
    if (const TacticalMapBase* map = GameTacticalMap()) {
        view.view_cell = map->ViewTopLeftCell();
        view.view_width = map->ViewWidth();
        view.view_height = map->ViewHeight();
    } else {
        // A cell number is row * 64 + column, so top 10 and left 5 give 645. The view's sizes
        // count 256 to a cell.
        view.view_cell = static_cast<CellNumber>(MapTop() * 64 + MapLeft());
        view.view_width = MapWidth() * 256;
        view.view_height = MapHeight() * 256;
    }
    view.air_waypoint = WaypointCell(kUnloadWaypoint);
    view.theater = static_cast<int32_t>(CurrentTheater);
    view.player_house = LocalPlayerHouse();
    return FindEdgeCell(*GameMap, view, house, source);
}

bool SendTempTeamReinforcement(House* house, const CombatType* object_type, const CombatType* transport,
                               int32_t mission, int32_t argument) {
    if (house == nullptr || object_type == nullptr) return false;
    TeamType* type = AllocateTeamType();
    if (type == nullptr) return false;
    const bool ground =
        object_type->Kind() == ObjectKind::UnitType || object_type->Kind() == ObjectKind::InfantryType;
    // Replaces the caller's mission and argument, which are captured by reference.
    const auto move_to_air_cell = [&] {
        mission = static_cast<int32_t>(TeamMission::MoveToCell);
        argument = EdgeCellFor(house->Id(), static_cast<int32_t>(EdgeSource::Air));
    };
    if (ground && transport == nullptr) {
        if (house->Edge() == static_cast<uint8_t>(EdgeSource::South) && GameMap != nullptr) {
            // The first row below the playable map. An object can enter there only if a cell of
            // this row and the one above it, 64 less, are both clear. The search leaves out the
            // last column: with left 1 and width 62 it tries 1 to 61.
            const int32_t row = MapTop() + MapHeight();
            bool found = false;
            for (int32_t column = MapLeft(); column <= MapLeft() + MapWidth() - 2 && !found; ++column) {
                const int32_t cell = row * 64 + column;
                found = CellOnMap(cell) && CellOnMap(cell - 64) &&
                        IsCellClear(GameMap->CellAt(static_cast<CellNumber>(cell))) &&
                        IsCellClear(GameMap->CellAt(static_cast<CellNumber>(cell - 64)));
            }
            if (!found) {
                // With no clear way in, a landing craft brings the object, and dropping the
                // mission to -1 selects AttackBase below.
                transport = CombatTypeOfKind(ObjectKind::UnitType, kLandingCraftType);
                mission = -1;
            }
        }
        // A ground object that enters by itself loses the mission it was given.
        if (transport == nullptr) move_to_air_cell();
    }
    if (transport == nullptr && mission == -1) move_to_air_cell();

    SetTeamTypeName(*type, "TEMP");
    type->temporary = true;
    type->Set(TeamTypeFlag::kReinforce, false);
    type->house = house->Id();
    // The object stays first and the transport second, because DeliverReinforcements looks for a
    // gunboat in the first entry only.
    type->members[0] = object_type;
    type->member_counts[0] = 1;
    type->member_count = 1;
    type->mission_count = 1;
    // Without a mission here there is a transport: a landing craft gets AttackBase, another one
    // unloads at the unload waypoint.
    if (mission != -1) {
        type->missions[0] = {static_cast<TeamMission>(mission), argument};
    } else if (transport != nullptr && !IsKind(transport, ObjectKind::UnitType, kLandingCraftType)) {
        type->missions[0] = {TeamMission::Unload, kUnloadWaypoint};
    } else {
        type->missions[0] = {TeamMission::AttackBase, 0};
    }
    if (transport != nullptr) {
        type->members[1] = transport;
        type->member_counts[1] = 1;
        type->member_count = 2;
    }
    const bool delivered = DeliverReinforcements(type);
    // The failed delivery's team may already have taken its temporary type with it.
    if (!delivered && !IsMultiplayer() && !KeepsFailedTempTeamType(GameBuild::Version())) FreeTeamType(type);
    return delivered;
}
