/*
 * Turns a team type into objects on the map, and separately brings in a side's flight of aircraft.
 * DeliverReinforcements makes the team, picks the source from the member types, creates the
 * objects and sorts them into carriers and passengers. The passengers go into the first carrier,
 * and the carriers, or the passengers when there are none, are placed according to the source.
 * Objects that find no place are taken out of their team and deleted. Creation runs with
 * ScenarioSetupDepth raised, a shared counter that SetupScope restores.
 */
#include "world/reinforce.h"

#include <vector>

#include "core/random.h"
#include "objects/aircraft_type.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/game_sound.h"
#include "objects/mobile_object.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/reinforce_parts.h"
#include "world/team.h"
#include "world/team_type.h"

// A delivery: the objects are made from their types, loaded into their transport when there is one,
// and put down just outside the playable map at the edge the delivery uses, from where they drive,
// sail or fly in; and a side's flight of aircraft.

namespace {

// The edge value of a house without an edge; unless the member types choose a source, its delivery
// fails.
constexpr uint8_t kNoEdge = 255;
constexpr Facing kFacingWest = 192;

// Raises the scenario-setup depth for as long as it lives.
class SetupScope {
  public:
    // With raise false the scope does nothing, so a caller can make it depend on a condition. The
    // depth is a count, so scopes may nest.
    explicit SetupScope(bool raise = true) : raised_(raise) {
        if (raised_) ++ScenarioSetupDepth;
    }
    ~SetupScope() {
        if (raised_) --ScenarioSetupDepth;
    }
    // A copy would lower the depth a second time.
    SetupScope(const SetupScope&) = delete;
    SetupScope& operator=(const SetupScope&) = delete;

  private:
    bool raised_;
};

// An aircraft counts as a carrier even when it has no room for passengers.
bool IsCarrierType(const CombatType* type) {
    return type->MaxPassengers() > 0 || type->Kind() == ObjectKind::AircraftType;
}
bool IsAircraft(const GameObject& object) { return object.Kind() == ObjectKind::Aircraft; }
bool IsVehicle(const GameObject& object) { return object.Kind() == ObjectKind::Unit; }
const CombatType* TypeOfObject(const CombatObject& object) { return object.CombatTypeOf(); }

void DeleteObject(CombatObject* object) {
    if (object == nullptr) return;
    // The object leaves its team before it is deleted, so the team is not left holding a dead
    // member.
    if (Team* team = TeamOf(*object)) RemoveTeamMember(*team, -1, object);
    delete object;
}

// Deletes the entries from `from` on and cuts the list there; the earlier ones stay.
void DeleteObjects(std::vector<CombatObject*>& objects, size_t from = 0) {
    for (size_t i = from; i < objects.size(); ++i) DeleteObject(objects[i]);
    objects.resize(from);
}

bool Place(CombatObject& object, CellNumber cell, Facing facing) {
    return object.PlaceOnMap(CellToCoord(cell), facing);
}

bool InBounds(int32_t cell) { return GameMap != nullptr && GameMap->InMapBounds(cell); }

// The first of the eight neighbours, in facing order, outside the map bounds that the object may
// enter; -1 none.
int32_t OutsideNeighbour(const CombatObject& object, CellNumber cell) {
    for (int32_t facing = 0; facing < 8; ++facing) {
        const int32_t next = cell + AdjacentCellOffset[facing];
        // CellOnMap comes first because an offset from a border cell can leave the cell table.
        if (!CellOnMap(next) || InBounds(next)) continue;
        if (object.CanEnterCell(static_cast<CellNumber>(next), facing) == PassResult::Free) return next;
    }
    return -1;
}

// Puts the objects on the map one after the other from the entry cell of an edge. False when none
// was placed.
bool PlaceAtEdge(std::vector<CombatObject*>& objects, CellNumber entry, int32_t direction) {
    // The cell carries over from one object to the next, so each starts where the last one ended
    // up and the group spreads outward from the entry.
    CellNumber cell = entry;
    bool placed_any = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        CombatObject& object = *objects[i];
        const bool aircraft = IsAircraft(object);
        const Facing facing =
            aircraft ? static_cast<Facing>(RandomBetween(0, 254)) : static_cast<Facing>(direction * 32);
        bool placed = Place(object, cell, facing);
        // A refused placement moves on to a free neighbour outside the bounds, until one takes the
        // object or none is left.
        while (!placed) {
            const int32_t next = OutsideNeighbour(object, cell);
            if (next < 0) {
                // This object and all after it are deleted. If the third of five finds no place,
                // two remain and the answer is true.
                DeleteObjects(objects, i);
                return placed_any;
            }
            cell = static_cast<CellNumber>(next);
            placed = Place(object, cell, facing);
        }
        placed_any = true;
        if (aircraft) {
            const int32_t next = OutsideNeighbour(object, cell);
            if (next >= 0) cell = static_cast<CellNumber>(next);
            continue;
        }
        // A team member only guards, leaving its orders to the team. An object without a team
        // moves to the entry's neighbour in the given direction, whichever cell it was itself
        // placed on.
        if (TeamOf(object) != nullptr) {
            object.AssignMission(Mission::Guard);
        } else {
            object.AssignMission(Mission::Move);
            object.AssignDestination(
                CellToTarget(static_cast<CellNumber>(entry + AdjacentCellOffset[direction])));
        }
        object.CommenceMission();
    }
    return placed_any;
}

// The cell in the row of the side's airfield just right of the map, or the entry cell without one.
CellNumber CargoPlaneEntry(const House& house, CellNumber entry) {
    const ObjectPool* pool = PoolOfKind(TargetKind::Building);
    if (pool == nullptr) return entry;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        const auto* building = dynamic_cast<const CombatObject*>(pool->LiveMapObjectAt(i));
        if (building == nullptr || !building->IsActive() || building->Owner() != house.Id()) continue;
        if (building->CombatTypeOf()->id != kAirfieldType) continue;
        // Shifting by 6 divides by the 64 cells of a row: cell 645 lies in row 10. The column used
        // below is one past the last playable one.
        const int32_t row = CoordToCell(building->DockingCoord()) >> 6;
        return CellXYOnMap(MapLeft() + MapWidth(), row);
    }
    return entry;
}

void SendAircraftOnTheirWay(CombatObject& aircraft) {
    // A fixed-wing aircraft hunts on its own when it arrives.
    const auto* type = dynamic_cast<const AircraftType*>(TypeOfObject(aircraft));
    if (type != nullptr && type->IsFixedWing()) {
        aircraft.AssignMission(Mission::Hunt);
    } else if (CargoFirst(aircraft.cargo) != nullptr) {
        aircraft.AssignMission(Mission::Unload);
    } else {
        aircraft.AssignMission(Mission::Move);
    }
    aircraft.AssignDestination(
        CellToTarget(EdgeCellFor(aircraft.Owner(), static_cast<int32_t>(EdgeSource::Air))));
    aircraft.CommenceMission();
}

}  // namespace

bool DeliverReinforcements(TeamType* type) {
    if (type == nullptr || type->member_count == 0) return false;
    // The type may go with a failed delivery's team when it is temporary: read what is needed now.
    const HouseId side = type->Owner();
    House* house = HouseAt(side);
    if (house == nullptr) return false;
    Team* team = nullptr;
    // A type without missions gets no team, and the objects are then given their orders below. A
    // team is forced to start at once.
    if (type->mission_count > 0) {
        team = AllocateTeam(type, house);
        if (team == nullptr) return false;
        ForceTeamStart(*team);
    }
    // The temporary type may go with the team, so nothing may read `type` after this.
    auto fail = [&] {
        FreeTeam(team);
        return false;
    };

    // The types are looked at before anything is made, since the source and the split into
    // carriers and passengers depend on the whole list.
    bool all_carriers = true;
    bool by_air = false;
    const CombatType* last_ground_carrier = nullptr;
    for (int32_t entry = 0; entry < type->member_count; ++entry) {
        const CombatType* member = type->members[entry];
        const bool carrier = IsCarrierType(member);
        all_carriers &= carrier;
        by_air |= member->Kind() == ObjectKind::AircraftType;
        if (carrier && member->Kind() != ObjectKind::AircraftType) last_ground_carrier = member;
    }
    const bool by_landing_craft = IsKind(last_ground_carrier, ObjectKind::UnitType, kLandingCraftType);
    int32_t source = house->Edge() == kNoEdge ? -1 : house->Edge();
    // An aircraft anywhere in the list outranks a landing craft, which outranks a gunboat in the
    // first entry; only then does the house's own edge count. The landing craft must be the last
    // ground carrier listed.
    if (by_air) {
        source = static_cast<int32_t>(EdgeSource::Air);
    } else if (by_landing_craft) {
        source = static_cast<int32_t>(EdgeSource::Beach);
    } else if (IsKind(type->members[0], ObjectKind::UnitType, kGunboatType)) {
        source = static_cast<int32_t>(EdgeSource::Shipping);
    }
    if (source < 0) return fail();

    std::vector<CombatObject*> carriers;
    std::vector<CombatObject*> passengers;
    for (int32_t entry = 0; entry < type->member_count; ++entry) {
        const CombatType* member = type->members[entry];
        for (int32_t n = 0; n < type->member_counts[entry]; ++n) {
            GameObject* made = nullptr;
            {
                SetupScope setup;
                made = member->CreateObject(house->Id());
            }
            auto* object = dynamic_cast<CombatObject*>(made);
            if (object == nullptr) {
                // Deleting null does nothing, so this covers both a failed creation and an object
                // of another class.
                delete made;
                continue;
            }
            // A landing craft stays outside the team it carries.
            if (team != nullptr && !IsKind(member, ObjectKind::UnitType, kLandingCraftType)) {
                SetupScope setup;
                AddTeamMember(*team, -1, object);
            }
            // In an air delivery a ground vehicle with room for passengers is itself a passenger.
            // A transport aircraft listed with such a vehicle carries the vehicle as cargo.
            const bool carrier =
                IsCarrierType(member) && !(by_air && member->Kind() != ObjectKind::AircraftType);
            if (carrier) {
                // Set only in a mixed delivery, and only on carriers that are not vehicles.
                if (!all_carriers && !IsVehicle(*object)) object->SetCombatFlag(CombatFlag::kArriving, true);
                carriers.push_back(object);
            } else {
                if (IsKind(member, ObjectKind::AircraftType, kDeliveredBomberType)) {
                    object->SetCombatFlag(CombatFlag::kArriving, true);
                }
                passengers.push_back(object);
            }
        }
    }
    if (carriers.empty() && passengers.empty()) return fail();

    bool speech = true;
    std::vector<CombatObject*> placing;
    if (!carriers.empty()) {
        // All passengers go into the first carrier; further carriers arrive without any of them.
        for (CombatObject* passenger : passengers) CargoAttach(carriers.front()->cargo, passenger);
        for (CombatObject* carrier : carriers) {
            // One cargo plane among the carriers silences the arrival speech.
            if (IsKind(TypeOfObject(*carrier), ObjectKind::AircraftType, kCargoPlaneType)) speech = false;
        }
        placing = carriers;
    } else {
        placing = passengers;
    }

    switch (static_cast<EdgeSource>(source)) {
        case EdgeSource::North:
        case EdgeSource::East:
        case EdgeSource::South:
        case EdgeSource::West: {
            CellNumber entry = 0;
            {
                SetupScope setup(by_air);
                entry = EdgeCellFor(house->Id(), source);
            }
            if (entry == 0 || !PlaceAtEdge(placing, entry, source * 2)) {
                // Matters when there is no entry cell: a PlaceAtEdge that placed nothing has
                // already deleted the objects and emptied the list.
                DeleteObjects(placing);
                return fail();
            }
            break;
        }
        case EdgeSource::Shipping: {
            CombatObject& ship = *placing.front();
            ship.SetCombatFlag(CombatFlag::kArriving, true);
            const CellNumber entry = EdgeCellFor(house->Id(), source);
            if (entry == 0 || !Place(ship, entry, kFacingWest)) {
                DeleteObjects(placing);
                return fail();
            }
            // Only the first object arrives by this source; the rest are deleted.
            DeleteObjects(placing, 1);
            ship.AssignMission(Mission::Guard);
            // The target is the column just left of the playable map in the entry's row, so the
            // ship sails west across the map.
            ship.AssignDestination(CellToTarget(CellXYOnMap(MapLeft() - 1, entry >> 6)));
            ship.CommenceMission();
            break;
        }
        case EdgeSource::Beach:
        case EdgeSource::Ocean: {
            const CellNumber beach = EdgeCellFor(house->Id(), static_cast<int32_t>(EdgeSource::Beach));
            // Without a beach cell the objects are deleted, but the delivery still counts as made.
            if (beach == 0) {
                DeleteObjects(placing);
                break;
            }
            CombatObject& craft = *placing.front();
            // Takes the beach's column and the first row below the playable map. Beach cell 3210
            // is row 50, column 10; with top 2 and height 60 the craft starts in row 62, column
            // 10.
            const CellNumber arrival = CellXYOnMap(beach & 63, MapTop() + MapHeight());
            if (!Place(craft, arrival, 0)) {
                DeleteObjects(placing);
                return fail();
            }
            DeleteObjects(placing, 1);
            // With a team, the craft gets no orders here.
            if (team == nullptr) {
                craft.AssignMission(Mission::Unload);
                craft.CommenceMission();
                craft.AssignDestination(CellToTarget(beach));
            }
            break;
        }
        case EdgeSource::Air: {
            bool placed_any = false;
            // A reference to the list entry, so that a deleted aircraft can be set to null in the
            // list.
            for (CombatObject*& aircraft : placing) {
                // Ground objects come here, for example, when none of the listed aircraft could be
                // made and the passengers are placed themselves.
                if (!IsAircraft(*aircraft)) {
                    DeleteObject(aircraft);
                    aircraft = nullptr;
                    continue;
                }
                SetupScope setup;
                // The aircraft enter at the house's own edge; the Air source serves as their
                // destination in SendAircraftOnTheirWay.
                CellNumber entry = EdgeCellFor(house->Id(), house->Edge());
                if (IsKind(TypeOfObject(*aircraft), ObjectKind::AircraftType, kCargoPlaneType)) {
                    entry = CargoPlaneEntry(*house, entry);
                }
                if (entry == 0 || !Place(*aircraft, entry, kFacingWest)) {
                    DeleteObject(aircraft);
                    aircraft = nullptr;
                    continue;
                }
                placed_any = true;
                // Aircraft in a team are left to its missions.
                if (team == nullptr) SendAircraftOnTheirWay(*aircraft);
            }
            if (!placed_any) {
                FreeTeam(team);
                // In multiplayer the delivery counts as made even though nothing was placed.
                if (!IsMultiplayer()) return false;
            }
            break;
        }
        default:
            // Visible, EnemyBase and HomeBase bring nothing onto the map.
            DeleteObjects(placing);
            break;
    }
    // Uses the side read at the start, because the type may have gone with its team by now.
    if (speech && PlayerHouse != nullptr && side == PlayerHouse->Id()) {
        SaySpeech(kArrivalSpeech);
    }
    return true;
}

// The flight stops at the first aircraft that can't be made or placed; those already on the map
// stay and keep their orders.
void CreateAircraftForHouse(House& house, int32_t aircraft_type, int32_t count, Mission mission,
                            Target target, Target destination) {
    const CombatType* type = CombatTypeOfKind(ObjectKind::AircraftType, aircraft_type);
    if (type == nullptr) return;
    for (int32_t n = 0; n < count; ++n) {
        GameObject* made = nullptr;
        {
            SetupScope setup;
            made = type->CreateObject(house.Id());
        }
        auto* aircraft = dynamic_cast<CombatObject*>(made);
        if (aircraft == nullptr) {
            delete made;
            return;
        }
        aircraft->SetCombatFlag(CombatFlag::kArriving, true);
        // An edge value beyond the four map edges, such as kNoEdge, falls back to edge 0.
        const int32_t edge = house.Edge() > static_cast<uint8_t>(EdgeSource::West) ? 0 : house.Edge();
        const CellNumber entry = EdgeCellFor(house.Id(), edge);
        bool placed = false;
        {
            SetupScope setup;
            // The raised depth covers only the placement, and is back down before the orders are
            // given.
            placed = entry != 0 && Place(*aircraft, entry, 0);
        }
        if (!placed) {
            DeleteObject(aircraft);
            return;
        }
        aircraft->AssignMission(mission);
        // An unset destination or target is passed over, leaving the aircraft with what it was
        // created with.
        if (TargetIsSet(destination)) aircraft->AssignDestination(destination);
        if (TargetIsSet(target)) aircraft->AssignTarget(target);
        aircraft->CommenceMission();
    }
}
