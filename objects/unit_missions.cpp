/*
 * Runs vehicle missions step by step: each call reads mission_status, acts once and leaves the
 * next state in the unit. The harvester searches, cuts and docks; the carrier and landing craft
 * put passengers out; the base vehicle turns into a building. The searches return true only when
 * the present spot will do and otherwise leave a better one in destination, so callers test both.
 * Deployment and shore unloading lift the vehicle's own map mark before testing cells and put it
 * back unless the vehicle is gone.
 */
#include <algorithm>

#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/cargo_hold.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/reinforce.h"
#include "world/team.h"

// The missions of the vehicles that depend on their type: the harvester's cycle, the unloading of the
// carrier and of the landing craft, the base vehicle's deployment, the type-specific Guard, Move,
// Attack and Hunt, and the choice of a mission when a vehicle goes idle.

namespace {

using namespace UnitTypeId;

constexpr int32_t kConstructionYard = 6;
constexpr int32_t kRefinery = 7;
constexpr int32_t kDeploySpeech = 6;  // "DEPLOY1"
// Deploy compares this with the current facing exactly, so the turn must be complete before the
// yard can replace the vehicle.
constexpr Facing kDeployFacing = 160;
// The cells an undeployable base vehicle tries, from its own: the rows above it, nearest first.
constexpr int16_t kDeployOffsets[] = {-64,  -128, -127, -129, -192, -191, -193,
                                      -190, -194, -256, -255, -257, -254, -258};

// The setup counter raised and placement forced for the scope: passengers are put down where the
// vehicle says.
struct SetupScope {
    // Both are counters, so scopes can nest, and the destructor lowers them however the block is
    // left. Code run inside sees the raised values, so the scope should hold the placement call
    // alone.
    SetupScope() {
        ++ScenarioSetupDepth;
        ++ForcedPlacement;
    }
    ~SetupScope() {
        --ScenarioSetupDepth;
        --ForcedPlacement;
    }
};

// A missing map or a number off the map gives null, so callers can pass in the raw result of cell
// arithmetic.
Cell* MissionCell(int32_t cell) {
    if (GameMap == nullptr || !CellOnMap(cell)) return nullptr;
    return &GameMap->CellAt(static_cast<CellNumber>(cell));
}

// The kind is tested first because static_cast checks nothing at run time; null or another kind of
// object comes back as null.
MobileUnit* AsMover(GameObject* object) {
    if (object == nullptr) return nullptr;
    const ObjectKind kind = object->Kind();
    if (kind != ObjectKind::Unit && kind != ObjectKind::Infantry && kind != ObjectKind::Aircraft)
        return nullptr;
    return static_cast<MobileUnit*>(object);
}

void DeploySpeech() { SaySpeech(kDeploySpeech); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Harvesting

bool Unit::FindMineral() {
    // True means the vehicle already stands on mineral. Mineral found elsewhere sets destination
    // and still returns false, so callers must read destination to tell a find from a failure.
    // While a destination is set nothing is searched.
    if (TargetIsSet(destination)) return false;
    const CellNumber here = CoordToCell(coord);
    const Cell* own = MissionCell(here);
    if (own != nullptr && own->land == LandType::Mineral) return true;
    if (GameMap == nullptr) return false;
    const bool only_seen = GameType == GameMode::Single && IsOwnedByPlayer();
    const int32_t row = here >> 6;
    const int32_t column = here & 63;
    auto candidate = [&](int32_t r, int32_t c) {
        // Row and column are checked apart, because r * 64 + c would turn column 64 into column 0
        // of the next row.
        if (r < 0 || r > 63 || c < 0 || c > 63) return false;
        const int32_t cell = r * 64 + c;
        if (!GameMap->InMapBounds(cell)) return false;
        const Cell& place = GameMap->CellAt(static_cast<CellNumber>(cell));
        if (place.land != LandType::Mineral) return false;
        if (only_seen && !CellMappedForPlayer(static_cast<CellNumber>(cell))) {
            return false;
        }
        const Coordinate centre = CellToCoord(static_cast<CellNumber>(cell));
        for (const GameObject* other = place.occupiers; other != nullptr; other = other->next) {
            // Anything less than 128, half a cell, from the centre makes the cell taken; the
            // searching vehicle itself does not count.
            if (other != this && CoordDistance(other->coord, centre) < 128) return false;
        }
        // The lambda acts as well as tests, so the search must stop at the first true or a later
        // cell would replace this one.
        AssignDestination(CellToTarget(static_cast<CellNumber>(cell)));
        return true;
    };
    // Square rings grow outward, so a nearer ring wins. Within a ring, j runs along the top,
    // bottom, left and right sides together; for r = 2 it goes from -2 to 2, and the corners are
    // tried twice without harm.
    for (int32_t r = 1; r <= 31; ++r) {
        for (int32_t j = -r; j <= r; ++j) {
            if (candidate(row - r, column + j) || candidate(row + r, column + j) ||
                candidate(row + j, column - r) || candidate(row + j, column + r)) {
                return false;
            }
        }
    }
    return false;
}

bool Unit::HarvestStep() {
    // Still driving counts as success, which keeps the mission in its cutting status until the
    // vehicle arrives.
    if (TargetIsSet(destination)) return true;
    Cell* here = MissionCell(CoordToCell(coord));
    if (CargoFullness() < 256 && here != nullptr && here->land == LandType::Mineral) {
        // The request depends on overlayData and is capped by the room left: overlayData 8 asks
        // for 8 % 6 + 1 = 3, but only 2 if the load is two short of capacity. What CellHarvest
        // returns is added, not the request.
        const int32_t want = std::min(kHarvesterCapacity - load, here->overlayData % 6 + 1);
        load = static_cast<uint8_t>(load + CellHarvest(*here, want));
        anim_stage.Set(0, 2);
        return true;
    }
    anim_stage.Set(0, 0);
    return false;
}

// Status 0 looks for mineral, 1 cuts it, 2 seeks a refinery, 3 hands over to Enter and 4 falls to
// Guard. kHarvesting goes on with the step into status 1 and off when cutting stops.
int32_t Unit::MissionHarvest() {
    if (!type_->IsHarvester()) return 450;
    switch (mission_status) {
        case 0:
            SetTrackedFlag(TrackedFlag::kHarvesting, false);
            if (FindMineral()) {
                SetTrackedFlag(TrackedFlag::kHarvesting, true);
                anim_stage.Set(0, 2);
                mission_status = 1;
                return 1;
            }
            // FindMineral has chosen a cell to drive to. Status stays 0, so the search is repeated
            // from that cell on arrival.
            if (TargetIsSet(destination)) return 15;
            mission_status = 4;
            return 225;
        case 1:
            if (HarvestStep()) return 15;
            SetTrackedFlag(TrackedFlag::kHarvesting, false);
            // A full load, 256 on this scale, records the present cell in home_target before the
            // trip to the refinery.
            if (CargoFullness() == 256) {
                home_target = CellToTarget(CoordToCell(coord));
                mission_status = 2;
                return 1;
            }
            if (FindMineral() || TargetIsSet(destination)) {
                SetTrackedFlag(TrackedFlag::kHarvesting, true);
            } else {
                // With no more mineral in reach there is no cell to remember. The vehicle still
                // heads for a refinery, whatever its load.
                home_target = kNoTarget;
                mission_status = 2;
            }
            return 1;
        case 2: {
            if (TargetIsSet(destination)) return 15;
            CombatObject* refinery = FindDockBuilding(kRefinery, false);
            // The refinery must answer Roger before the vehicle may go on to Enter; otherwise
            // status stays 2 and the call is repeated later.
            if (refinery != nullptr && SendRadio(RadioMessage::ComeIn, refinery) == RadioMessage::Roger) {
                mission_status = 3;
                return 15;
            }
            // The second search runs with the setup counter raised for this one call and serves
            // only to find a building to wait beside. Once the drive there is over, status 2
            // begins again with the radio call.
            ++ScenarioSetupDepth;
            refinery = FindDockBuilding(kRefinery, false);
            --ScenarioSetupDepth;
            if (refinery != nullptr) {
                const CellNumber near = NearestClearCell(*refinery);
                if (near != 0) AssignDestination(CellToTarget(near));
            }
            return 15;
        }
        case 3: AssignMission(Mission::Enter); return 1;
        default: AssignMission(Mission::Guard); return 15;
    }
}

// ---------------------------------------------------------------------------------------------------
// Doors and unloading

void Unit::OpenDoor() {
    // The request is dropped while the vehicle drives or rotates, so a caller has to read
    // door.state to learn whether the door began to open.
    if (IsDriving() || HasMobileFlag(MobileFlag::kRotating)) return;
    const bool drawn_open = facing.current == 32 || facing.current == 224;
    door.Open(2, drawn_open ? 10 : 1);
}

void Unit::CloseDoor() { door.Close(2, 10); }

void Unit::HeadForBeach() {
    // A craft that has a destination keeps it, so repeated calls do not switch beaches under way.
    if (HasMobileFlag(MobileFlag::kRotating) || cargo.count == 0 || TargetIsSet(destination)) return;
    const CellNumber beach = EdgeCellFor(owner, static_cast<int32_t>(EdgeSource::Beach));
    if (CellOnMap(beach)) AssignDestination(CellToTarget(beach));
}

bool Unit::UnloadAtShore() {
    // True means the craft is empty and may go. The call that puts the passengers ashore still
    // returns false; a later one finds cargo.count at 0, once tether and rotation are over.
    if (HasCombatFlag(CombatFlag::kTethered) || HasMobileFlag(MobileFlag::kRotating)) return false;
    if (cargo.count == 0) return true;
    if (TargetIsSet(destination)) return false;
    const CellNumber here = CoordToCell(coord);
    // Rounds the facing to the nearest of eight directions: 192 gives 208 / 32 = 6, while 250
    // gives 266 / 32 = 8, which % 8 wraps to 0.
    const int32_t ahead = PathStepCell(here, ((facing.current + 16) / 32) % 8);
    // The craft's own mark must not affect the test of the cell ahead. Each return below has to
    // put the mark back.
    MarkOnMap(MarkMode::Lift);
    const Cell* ahead_cell = MissionCell(ahead);
    // The null check must stay first, since the later tests use the cell. Only the first passenger
    // is asked whether it can enter, and its answer decides for the whole load.
    const bool open = ahead_cell != nullptr && GameMap->InMapBounds(ahead) &&
                      CellUnitOccupier(*ahead_cell) == nullptr &&
                      CargoFirst(cargo)->CanEnterCell(static_cast<CellNumber>(ahead), -1) == PassResult::Free;
    if (!open) {
        MarkOnMap(MarkMode::Put);
        return false;
    }
    // Clearing the low byte of each half drops the position inside the cell: 0x12801A40 becomes
    // 0x12001A00.
    const Coordinate corner = coord & 0xFF00FF00u;
    int32_t taken = 0;
    MobileUnit* placed[4] = {};
    while (GameObject* passenger = CargoDetachFirst(cargo)) {
        const int32_t index = taken++;
        // The fourth passenger and those after it share the point at index 3.
        const Coordinate offset = kShoreUnloadPoints[std::min(index, 3)];
        const Coordinate at = MakeCoord(CoordX(corner) + CoordX(offset), CoordY(corner) + CoordY(offset));
        bool ok = false;
        {
            SetupScope setup;
            ok = passenger->PlaceOnMap(at, 0);
        }
        // The passenger has already left the cargo list, so one that cannot be placed, or is no
        // mover, must be disposed of here.
        MobileUnit* mover = ok ? AsMover(passenger) : nullptr;
        if (mover == nullptr) {
            DeletePassenger(passenger);
            continue;
        }
        mover->AssignMission(Mission::Move);
        mover->destination = CellToTarget(static_cast<CellNumber>(ahead));
        // The path is written by hand as one step in the passenger's own facing and an end mark.
        // ClearPath comes first so that it does not wipe that step.
        mover->ClearPath();
        mover->path[0] = static_cast<uint8_t>(((mover->facing.current + 16) / 32) % 8);
        mover->path[1] = kPathEnd;
        mover->SetSpeed(128);
        mover->SetMobileFlag(MobileFlag::kUnloading, true);
        if (index < 4) placed[index] = mover;
    }
    // The call goes to the second passenger taken out (the first when there was one), and only when
    // that passenger was placed: one that could not be placed is gone.
    MobileUnit* caller = taken >= 2 ? placed[1] : placed[0];
    if (caller != nullptr && SendRadio(RadioMessage::ComeIn, caller) == RadioMessage::Roger) {
        SendRadio(RadioMessage::ClearToUnload, nullptr);
    }
    for (int32_t i = 0; i < 3; ++i) SortLayerPass(DisplayLayers[0]);
    MarkOnMap(MarkMode::Put);
    return false;
}

// For the carrier, status 0 picks a side and turns, 1 opens the door, 2 waits for it, 3 puts out
// at most one passenger per call, and 4 shuts the door. The landing craft and base vehicle give
// the same counter their own meanings.
int32_t Unit::MissionUnload() {
    if (IsType(kCarrier)) {
        switch (mission_status) {
            case 0: {
                CellNumber cell = 0;
                const Facing toward = static_cast<Facing>(PickFreeAdjacentCell(nullptr, cell));
                // A cell still at 0 means no free neighbour was found; the carrier then goes on
                // Guard with its cargo aboard.
                if (cargo.count > 0 && cell != 0) {
                    TurnTo(toward);
                    mission_status = 1;
                    return 1;
                }
                AssignMission(Mission::Guard);
                return 15;
            }
            case 1:
                // The carrier has no turret, so the rotating bit never shows its hull turning: the
                // ramp opens once the hull has reached the facing too.
                if (!HasMobileFlag(MobileFlag::kRotating) && facing.current == facing.desired) {
                    OpenDoor();
                    // OpenDoor may have refused, for example because the carrier is driving, so
                    // status advances only if the door is really opening.
                    if (door.state == DoorAnimator::kOpening) {
                        mission_status = 2;
                        return 1;
                    }
                }
                return 15;
            case 2:
                if (door.state == DoorAnimator::kOpen) {
                    mission_status = 3;
                    return 1;
                }
                if (door.state == DoorAnimator::kOpening) return 15;
                // The door is neither open nor opening, so the sequence starts over with the
                // choice of a side.
                mission_status = 0;
                return 15;
            case 3: {
                if (cargo.count == 0) {
                    mission_status = 4;
                    return 15;
                }
                GameObject* passenger = CargoDetachFirst(cargo);
                const CellNumber here = CoordToCell(coord);
                bool placed = false;
                for (int32_t i = 0; i < 8 && !placed; ++i) {
                    const Facing d = static_cast<Facing>(facing.current + 128 + i);
                    const int32_t cell = PathStepCell(here, ((d + 16) / 32) % 8);
                    if (cell < 0 ||
                        passenger->CanEnterCell(static_cast<CellNumber>(cell), -1) != PassResult::Free) {
                        continue;
                    }
                    {
                        SetupScope setup;
                        placed = passenger->PlaceOnMap(MoveCoord(128, d, coord), d);
                    }
                    if (placed) {
                        if (MobileUnit* mover = AsMover(passenger)) {
                            mover->AssignMission(Mission::Move);
                            mover->AssignDestination(CellToTarget(static_cast<CellNumber>(cell)));
                        }
                    }
                }
                // The passenger was detached before the attempt and has to go back into the cargo.
                // The rest stay aboard too, as the next status shuts the door.
                if (!placed) {
                    CargoAttach(cargo, passenger);
                    mission_status = 4;
                }
                return 15;
            }
            default:
                // Guard waits for the fully closed state, so this status may be visited several
                // times.
                if (door.state == DoorAnimator::kOpen) CloseDoor();
                if (door.state == DoorAnimator::kClosed) AssignMission(Mission::Guard);
                return 15;
        }
    }
    if (IsType(kLandingCraft)) {
        if (mission_status == 0) {
            if (UnloadAtShore()) mission_status = 1;
        } else {
            if (team != nullptr) RemoveTeamMember(*team, -1, this);
            LandingCraftLeave();
        }
        return 15;
    }
    if (IsType(kBaseVehicle)) {
        if (mission_status == 0) {
            ClearPath();
            mission_status = 1;
        } else if (mission_status == 1 && !IsDriving()) {
            Deploy();
            // Deploy deletes the vehicle when the yard goes up, so this test must come before any
            // member is read again.
            if (!UnitIsLive(this)) return 1;
            if (HasMobileFlag(MobileFlag::kDeploying)) {
                mission_status = 2;
            } else {
                AssignMission(Mission::Guard);
            }
        }
        return 1;
    }
    return 15;
}

// ---------------------------------------------------------------------------------------------------
// Deployment

bool Unit::Deploy() {
    // There are three outcomes: true with kDeploying set while the vehicle turns, true with the
    // vehicle deleted and the yard standing, or false. After true, callers must ask UnitIsLive
    // before touching the vehicle.
    if (TargetIsSet(destination) || HasMobileFlag(MobileFlag::kRotating) || !IsType(kBaseVehicle))
        return false;
    const BuildingType* yard = BuildingTypeAt(kConstructionYard);
    // One row up and one column left is 64 + 1 cells back: from 1300, row 20 and column 20, to
    // 1235, row 19 and column 19.
    const int32_t spot = CoordToCell(coord) - 65;
    MarkOnMap(MarkMode::Lift);
    const bool fits = YardFitsFrom(CoordToCell(coord));
    if (!fits && IsOwnedByPlayer()) DeploySpeech();
    // The turn starts only if the yard fits now. Cells can fill up meanwhile, so the next call
    // checks the room again.
    if (fits && facing.current != kDeployFacing) {
        TurnTo(kDeployFacing);
        SetMobileFlag(MobileFlag::kDeploying, true);
        MarkOnMap(MarkMode::Put);
        return true;
    }
    if (fits) {
        Building* building = new Building(kConstructionYard, owner);
        if (building != nullptr) {
            if (building->PlaceOnMap(CellToCoord(static_cast<CellNumber>(spot)), 0)) {
                building->MarkDiscoveredBy(owner);
                // Health carries over as a share of 256, with 128 added to round: a ratio of 128
                // and a max_strength of 400 give 51328 / 256 = 200.
                building->strength = static_cast<uint16_t>((HealthRatio() * yard->max_strength + 128) / 256);
                StopEverything();
                Delete();
                return true;
            }
            delete building;
        }
    }
    // No yard was placed, so the mark returns to the map. Clearing kDeploying lets MissionHunt
    // leave its waiting status.
    MarkOnMap(MarkMode::Put);
    SetMobileFlag(MobileFlag::kDeploying, false);
    return false;
}

// Expects the vehicle's cell, with its mark already lifted. The column test catches a vehicle in
// column 0: 1280 - 65 = 1215 is column 63 of row 18, at the far side of the map.
bool Unit::YardFitsFrom(int32_t cell) const {
    const BuildingType* yard = BuildingTypeAt(kConstructionYard);
    const int32_t spot = cell - 65;
    return yard != nullptr && CellOnMap(cell) && CellOnMap(spot) && (spot & 63) != 63 &&
           yard->CanPlaceAtWithout(static_cast<CellNumber>(spot), this);
}

bool Unit::FindDeploySpot() {
    // False covers both a better cell, now set as destination, and no cell at all, which leaves
    // destination unset so that a later call can try again.
    if (TargetIsSet(destination)) return false;
    if (BuildingTypeAt(kConstructionYard) == nullptr) return false;
    const int32_t here = CoordToCell(coord);
    // The yard goes up with its top-left cell north-west of the vehicle, as Deploy puts it. Asking
    // about the vehicle's own cell instead could answer "here" where Deploy then finds no room, and
    // a hunting vehicle would wait on that spot for ever.
    MarkOnMap(MarkMode::Lift);
    const bool fits_here = YardFitsFrom(here);
    int32_t elsewhere = -1;
    for (size_t i = 0; !fits_here && i < std::size(kDeployOffsets); ++i) {
        const int32_t cell = here + kDeployOffsets[i];
        if (YardFitsFrom(cell)) {
            elsewhere = cell;
            break;
        }
    }
    MarkOnMap(MarkMode::Put);
    if (elsewhere >= 0) AssignDestination(CellToTarget(static_cast<CellNumber>(elsewhere)));
    return fits_here;
}

// ---------------------------------------------------------------------------------------------------
// Mission overrides

int32_t Unit::MissionGuard() {
    if (IsType(kLandingCraft)) {
        if (cargo.count > 0) {
            // Unload can be assigned before the beach is reached, because UnloadAtShore holds back
            // while a destination is set.
            AssignMission(Mission::Unload);
            HeadForBeach();
        } else {
            LandingCraftLeave();
        }
        return 15;
    }
    if (IsType(kGunboat)) {
        AssignMission(Mission::Hunt);
        return 15;
    }
    // Only a harvester of a computer house returns to work from here; a human player's falls
    // through to the ordinary guard.
    if (type_->IsHarvester() && !HouseIsHuman(owner)) {
        AssignMission(Mission::Harvest);
        return 15;
    }
    return TargetingVehicle::MissionGuard();
}

int32_t Unit::MissionMove() {
    SetTrackedFlag(TrackedFlag::kHarvesting, false);
    if (door.state != DoorAnimator::kClosed) CloseDoor();
    if (IsType(kGunboat)) {
        AssignMission(Mission::Hunt);
        return 15;
    }
    return TargetingVehicle::MissionMove();
}

int32_t Unit::MissionAttack() {
    if (IsType(kGunboat)) {
        AssignMission(Mission::Hunt);
        return 15;
    }
    return TargetingVehicle::MissionAttack();
}

int32_t Unit::MissionHunt() {
    if (IsType(kBaseVehicle)) {
        if (mission_status == 0) {
            // Asking FindDeploySpot first keeps Deploy, and its speech on refusal, from running
            // where the yard does not fit.
            if (FindDeploySpot() && Deploy()) {
                if (!UnitIsLive(this)) return 15;
                mission_status = 1;
            }
        } else if (!HasMobileFlag(MobileFlag::kDeploying)) {
            // The flag is gone but the vehicle is still here, so the deployment was dropped and
            // the search starts afresh.
            mission_status = 0;
        }
        return 15;
    }
    if (IsType(kGunboat)) {
        if (!TargetIsSet(destination) && GameMap != nullptr) {
            // The boat keeps to its row and aims just outside the map: with MapX 10 and MapWidth
            // 40, facing 192 gives column 9 and any other facing column 50.
            const int32_t row = CoordToCell(coord) >> 6;
            const int32_t left = GameMap->MapX();
            const int32_t column = facing.current == 192 ? left - 1 : left + GameMap->MapWidth();
            AssignDestination(CellToTarget(static_cast<CellNumber>(row * 64 + column)));
            SetSpeed(255);
        }
        if (speed == 0) SetSpeed(255);
        // A target already in range is kept; only otherwise is a new one sought.
        if (!InRangeOfTarget(target, 0)) TargetSomethingNearby(2);
        return 15;
    }
    return TargetingVehicle::MissionHunt();
}

// ---------------------------------------------------------------------------------------------------
// Going idle

void Unit::EnterIdleMode(bool initial) {
    if (GetMission() == Mission::Move && !TargetIsSet(destination))
        SendRadio(RadioMessage::OverAndOut, nullptr);
    Mission next = Mission::Guard;
    if (!IsArmed()) {
        if (type_->IsHarvester()) {
            // A harvester in radio contact or already harvesting keeps its mission, so its cycle
            // is not restarted midway.
            if (contact != nullptr || GetMission() == Mission::Harvest) return;
            target = kNoTarget;
            // A leftover destination would make FindMineral return false without searching.
            destination = kNoTarget;
            next = Mission::Harvest;
            const Cell* here = MissionCell(CoordToCell(coord));
            // A human player's harvester that goes idle later in play, with initial false, resumes
            // only if it stands on mineral.
            if (HouseIsHuman(owner) && !initial && (here == nullptr || here->land != LandType::Mineral)) {
                next = Mission::Guard;
            }
        } else if (type_->HasCombatFlag(CombatTypeFlag::kTransporter) && IsArriving() && cargo.count > 0 &&
                   team == nullptr) {
            next = Mission::Unload;
        } else {
            AssignTarget(kNoTarget);
            AssignDestination(kNoTarget);
        }
    } else if (TargetIsSet(target)) {
        // For armed vehicles a target outranks a destination; with neither, computer houses
        // outside single-player go hunting and the others guard.
        next = Mission::Attack;
    } else if (TargetIsSet(destination)) {
        next = Mission::Move;
    } else if (GameType != GameMode::Single && !HouseIsHuman(owner)) {
        next = Mission::TimedHunt;
    }
    AssignMission(next);
}
