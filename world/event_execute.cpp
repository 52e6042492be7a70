/*
 * Applies one player event to the game through the EventWorld interface that SetEventWorld
 * installs. ExecuteEvent first checks that a world is set and that the sending house exists, then
 * picks the action by event type. Ranges, kinds, cells and ownership are tested before the world
 * is changed, and an event that fails a test is dropped without a report. Larger actions have
 * their own functions, which read their fields from the event's data by offset.
 */
#include "world/event_execute.h"

#include "core/special_options.h"
#include "core/text_style.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/lockstep_state.h"
#include "world/world_text.h"

namespace {

// Not owned here. While it is null, ExecuteEvent does nothing.
EventWorld* World = nullptr;

// Production names a kind by its object class or by its type class alike (the sidebar sends the
// type classes of its entries).
bool IsFactoryKind(uint8_t kind) {
    // The kind comes as a raw byte from the event; a value that names none of these kinds falls to
    // the default and is rejected.
    switch (static_cast<ObjectKind>(kind)) {
        case ObjectKind::Infantry:
        case ObjectKind::InfantryType:
        case ObjectKind::Unit:
        case ObjectKind::UnitType:
        case ObjectKind::Aircraft:
        case ObjectKind::AircraftType:
        case ObjectKind::Building:
        case ObjectKind::BuildingType: return true;
        default: return false;
    }
}

// Unlike IsFactoryKind, this leaves out the type classes, because the kind it is asked about comes
// from an existing object.
bool IsMobileKind(ObjectKind kind) {
    return kind == ObjectKind::Infantry || kind == ObjectKind::Unit || kind == ObjectKind::Aircraft;
}

bool ValidCell(int32_t cell) { return CellOnMap(cell); }

// A coordinate's x and y lie on the map below 64 cells of 256.
constexpr uint32_t kMapCoordLimit = 64 * 256;

// A target field: none, a cell on the map, or an object that exists.
bool ValidTarget(EventWorld& world, Target target) {
    // No target is valid, since an order may carry just an attack or just a destination.
    if (target == kNoTarget) return true;
    if (TargetKindOf(target) == TargetKind::Cell)
        return ValidCell(static_cast<int32_t>(TargetIndexOf(target)));
    return world.ObjectExists(target);
}

// The object of an order: a live combat object of the event's side.
bool OwnLiveObject(EventWorld& world, Target object, HouseSlot house) {
    // The order of the tests matters: the owner is asked only once the object is known to be
    // alive.
    return world.IsLiveCombatObject(object) && world.OwnerOf(object) == house;
}

void MegaMission(EventWorld& world, const GameEvent& event, HouseSlot house) {
    const Target object = event.U16(event_field::kObject);
    const int mission = event.U8(event_field::kMission);
    const Target attack = event.U16(event_field::kTarget);
    const Target destination = event.U16(event_field::kDestination);
    // The tests stand before the first change, so a refused order leaves radio contact, team and
    // mission as they were.
    if (!OwnLiveObject(world, object, house)) return;
    // The mission is an unsigned byte, so only its upper end needs a test.
    if (mission >= world.MissionCount() || !ValidTarget(world, attack) || !ValidTarget(world, destination))
        return;

    // The attack target takes precedence over the destination for the flash, and a cell never
    // flashes.
    const Target aimed = attack != kNoTarget ? attack : destination;
    const bool has_target_object = aimed != kNoTarget && TargetKindOf(aimed) != TargetKind::Cell;
    // A tethered object keeps its radio contact.
    if (!world.IsTethered(object)) world.EndRadioContact(object);
    const ObjectKind kind = world.KindOf(object);
    // A direct order takes infantry and units out of their team.
    if ((kind == ObjectKind::Infantry || kind == ObjectKind::Unit) && world.IsInTeam(object))
        world.RemoveFromTeam(object);
    if (has_target_object && (world.PlayerAlliedWith(object) || SpecialOptionOn(kSpecialShowAllOrders)))
        world.Flash(aimed, 7);
    world.AssignMission(object, mission);
    // For area guard the attack field names the place to guard: it becomes both home and
    // destination, nothing is attacked, and the destination field goes unused.
    if (mission == kMissionAreaGuard && IsMobileKind(kind)) {
        world.SetHome(object, attack);
        world.AssignTarget(object, kNoTarget);
        world.AssignDestination(object, attack);
    } else {
        world.AssignTarget(object, attack);
        world.AssignDestination(object, destination);
    }
}

// IDLE and SCATTER: a live object of the side, on the map and not tethered.
bool MayMoveAside(EventWorld& world, Target object, HouseSlot house) {
    return OwnLiveObject(world, object, house) && !world.IsOffMap(object) && !world.IsTethered(object);
}

void Special(EventWorld& world, const GameEvent& event, HouseSlot house) {
    // The whole set of options is replaced, not merged, so the event must carry those that are to
    // stay on as well.
    SpecialOptions = event.U32(kEventData);
    const char* name = world.HouseName(house);
    char line[160];
    FormatDataText(line, sizeof line, WorldText(kSpecialOptionsText), &name, 1, nullptr, 0);
    FrontEnd().add_message(line, world.HouseColor(house), kPrintMessageLine, kSpecialMessageTicks);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

void Animation(EventWorld& world, const GameEvent& event) {
    const int type = event.U8(event_field::kAnimType);
    const uint8_t shown_to = event.U8(event_field::kAnimHouse);
    const Coordinate coord = event.U32(event_field::kAnimCoord);
    // Both axes must lie below 64 * 256 = 16384, which keeps the animation on the map.
    if (type >= world.AnimTypeCount() || CoordX(coord) >= kMapCoordLimit || CoordY(coord) >= kMapCoordLimit)
        return;
    // A value of 255 shows the animation to everybody. Otherwise it is hidden when the player's
    // house type differs, unless orders are shown to all; it is still created, and hidden is
    // merely passed along.
    const bool hidden = shown_to != 255 &&
                        shown_to != world.HouseTypeOf(static_cast<HouseSlot>(PlayerHouseIndex)) &&
                        !SpecialOptionOn(kSpecialShowAllOrders);
    world.CreateAnim(type, coord, hidden);
}

}  // namespace

// Passing null switches event execution off; the world must outlive its use here.
void SetEventWorld(EventWorld* world) { World = world; }
EventWorld* CurrentEventWorld() { return World; }

void ExecuteEvent(const GameEvent& event) {
    if (!World) return;
    EventWorld& world = *World;
    // The index is tested before the cast, so the later calls get a slot within the limit.
    if (event.HouseIndex() >= kHouseLimit) return;
    const auto house = static_cast<HouseSlot>(event.HouseIndex());
    if (!world.HouseExists(house)) return;
    // Read for each event type, but it means an object only in the cases that use it; others keep
    // different data at the same place.
    const Target object = event.U16(kEventData);

    switch (event.Type()) {
        case EventType::Ally: {
            const int32_t index = event.I32(kEventData);
            if (index < 0 || index >= kHouseLimit) return;
            const auto other = static_cast<HouseSlot>(index);
            if (!world.HouseExists(other)) return;
            // The event is a toggle: sending it twice brings back the first state.
            if (world.IsAlliedWithHouse(house, other)) {
                world.BreakAlliance(house, other);
            } else {
                world.FormAlliance(house, other);
            }
            break;
        }
        case EventType::MegaMission: MegaMission(world, event, house); break;
        case EventType::Idle:
            if (!MayMoveAside(world, object, house)) return;
            // Destination and target are dropped before idle mode is entered, so no old order is
            // left standing.
            world.AssignDestination(object, kNoTarget);
            world.AssignTarget(object, kNoTarget);
            world.EnterIdleMode(object);
            break;
        case EventType::Scatter:
            if (MayMoveAside(world, object, house)) world.Scatter(object);
            break;
        case EventType::Destruct: world.ScheduleHouseDestruction(house); break;
        case EventType::Place: {
            const uint8_t kind = event.U8(kEventData);
            const auto cell = static_cast<CellNumber>(event.U16(kEventData + 1));
            // A cell of -1 is let through although it is not on the map; any other cell must be.
            if (!IsFactoryKind(kind) || (cell != -1 && !ValidCell(cell))) return;
            world.PlaceFinishedObject(house, cell, static_cast<ObjectKind>(kind));
            break;
        }
        // Only raises the request; no dialog is opened here.
        case EventType::Options: DialogRequest = 1; break;
        case EventType::GameSpeed: {
            const int32_t speed = event.I32(kEventData);
            if (speed >= 0 && speed <= kMaxGameSpeed) world.SetGameSpeed(speed);
            break;
        }
        case EventType::Produce: {
            const uint8_t kind = event.U8(kEventData);
            const int32_t type_id = event.I32(kEventData + 1);
            if (!IsFactoryKind(kind)) return;
            // The type number is checked against the count for its own kind, so the kind has to be
            // tested first.
            if (type_id < 0 || type_id >= world.TypeCount(static_cast<ObjectKind>(kind))) return;
            world.StartProduction(house, type_id, static_cast<ObjectKind>(kind));
            break;
        }
        case EventType::Suspend:
            if (IsFactoryKind(event.U8(kEventData)))
                world.HoldProduction(house, static_cast<ObjectKind>(event.U8(kEventData)));
            break;
        case EventType::Abandon:
            if (IsFactoryKind(event.U8(kEventData)))
                world.CancelProduction(house, static_cast<ObjectKind>(event.U8(kEventData)));
            break;
        case EventType::Primary:
            if (world.IsLiveBuilding(object) && world.OwnerOf(object) == house) world.TogglePrimary(object);
            break;
        case EventType::SpecialPlace: {
            // The byte is read as signed, so 200 becomes -56 and fails the test for 1 to 3. The
            // cell stands four bytes into the data, not directly after the weapon.
            const int weapon = static_cast<int8_t>(event.U8(kEventData));
            const auto cell = static_cast<CellNumber>(event.U16(kEventData + 4));
            if (weapon < 1 || weapon > 3 || !ValidCell(cell)) return;
            world.FireSpecialWeapon(house, cell, weapon);
            break;
        }
        case EventType::Exit:
            world.PlayExitSpeech();
            GameRunning = false;
            break;
        case EventType::Animation: Animation(world, event); break;
        case EventType::Repair:
            if (OwnLiveObject(world, object, house)) world.ToggleRepair(object);
            break;
        case EventType::Sell:
            // An object of the side is sold as such. If that fails and the target is a cell, the
            // wall there is offered for sale instead; a target on another side's object does
            // nothing.
            if (OwnLiveObject(world, object, house)) {
                world.ToggleSell(object);
            } else if (TargetKindOf(object) == TargetKind::Cell) {
                world.SellWallAt(house, static_cast<CellNumber>(TargetIndexOf(object)));
            }
            break;
        case EventType::Special: Special(world, event, house); break;
        case EventType::ResponseTime: {
            const uint8_t lead = event.U8(event_field::kLead);
            // A lead outside the two limits leaves the current FrameLead in force.
            if (lead >= kFrameLeadLeast && lead <= kFrameLeadMost) FrameLead = lead;
            break;
        }
        default: break;
    }
}
