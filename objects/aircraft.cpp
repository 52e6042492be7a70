/*
 * Moves, lands, loads, fights and draws aircraft, whose objects live in AircraftPool. Each frame
 * AI commences missions, turns and moves the machine, changes its altitude by one step, swaps
 * display layers when that step crosses the layer limit, and last lets a retreating aircraft leave
 * the map, which deletes it. TakeOffStep and LandingStep set flags, speeds and headings for the
 * altitude reached, while ClimbOrDescend changes the altitude itself. An aircraft in the ground
 * layer fills a map cell and one above it does not, so position, layer and marks must change
 * together. Passengers board by way of ReceiveRadio and leave through ExitObject.
 */
#include "objects/aircraft.h"
#include "objects/anim.h"

#include "core/random.h"
#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

constexpr int32_t kDoorStages = 4;
constexpr int32_t kDoorRate = 5;
constexpr int32_t kExplosionAnim = 0;  // FBALL1

// The flying footprint: the own cell, its neighbours and the two rows above, where the raised body
// is drawn.
constexpr int16_t kFlyingOverlap[] = {-63, -64,  -65,  -1,   0,    1,    63,   64,
                                      65,  -127, -128, -129, -191, -192, -193, kCellListEnd};

// The bob of a hovering helicopter over sixteen drawings.
constexpr int8_t kHoverBob[16] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, -1, -1, -1, 0};
// The transport's rotor distance from its centre by the eight-way body direction.
constexpr int16_t kTransportRotorDistance[8] = {8, 9, 10, 9, 8, 9, 10, 9};

// The neighbours a passenger may be let out to, and a free cell is looked for, in turn.
constexpr int32_t kFreeCellOrder[8] = {4, 4, 5, 3, 6, 2, 7, 1};
// Each entry indexes AdjacentCellOffset and, times 32, gives the facing for that side: 4 is facing
// 128, 5 is facing 160.
constexpr int32_t kExitOrder[8] = {4, 5, 3, 6, 2, 7, 1, 0};

// A repeated entry weights the choice: 32 fills three of these six places, so it is picked about
// half the time. The list lengths are repeated as plain numbers in VoiceSelect, VoiceMove and
// VoiceAttack and must be changed there too.
constexpr int8_t kSelectVoices[6] = {31, 30, 32, 32, 32, 21};
constexpr int8_t kMoveVoices[6] = {22, 22, 22, 19, 20, 20};
constexpr int8_t kAttackVoices[5] = {20, 19, 32, 32, 32};

// The voices' own generator: the choice of a reply is made only on the machine that gave the order,
// so it must never draw from a generator that shared game logic uses.
uint32_t VoiceSeed = 0x2545F491u;

// A linear congruential step; the result comes from the upper half of the seed because the low
// bits of such a generator repeat after very few steps. `count` must be above zero, since it is
// the divisor, and the result lies in 0 to count - 1.
int32_t VoicePick(int32_t count) {
    VoiceSeed = VoiceSeed * 1103515245u + 12345u;
    return static_cast<int32_t>((VoiceSeed >> 16) % static_cast<uint32_t>(count));
}

// The kind is tested before the cast, so any object, or null, may be passed.
bool IsEvacuee(const GameObject* passenger) {
    if (passenger == nullptr || passenger->Kind() != ObjectKind::Infantry) return false;
    return static_cast<const MobileUnit*>(passenger)->IsCivilianEvacuee();
}

void SoundAt(int32_t effect, Coordinate coord) { PlaySoundAt(effect, coord); }

const uint8_t* FadeTableOf(const char* name) { return FrontEnd().fade_table(name); }

void DrawRotor(const void* shape, int32_t frame, int32_t x, int32_t y, int32_t window, uint32_t flags,
               const uint8_t* ghost) {
    if (shape == nullptr) return;
    FrontEnd().draw_shape(static_cast<const uint8_t*>(shape), frame, x, y, window, flags, nullptr, ghost);
}

}  // namespace

// The type id is checked here because the constructor reads through type_ at once and has no test
// of its own.
Aircraft* CreateAircraft(int32_t type_id, HouseId house) {
    if (AircraftTypeAt(type_id) == nullptr) return nullptr;
    return new Aircraft(type_id, house);
}

// Tells by address whether the pointer is a live element of the pool: it must map to a slot, and
// the slot must be in use and begin exactly there. AI relies on this to learn whether its own
// object still exists.
Aircraft* AsAircraft(GameObject* object) {
    const int32_t index = AircraftPool.PoolIndexOf(object);
    if (object == nullptr || index < 0) return nullptr;
    void* element = AircraftPool.InUseElementAt(static_cast<uint32_t>(index));
    return element == static_cast<void*>(object) ? static_cast<Aircraft*>(object) : nullptr;
}

// Being noexcept, a null from the pool makes the whole new expression give null without running
// the constructor.
void* Aircraft::operator new(size_t /*size*/) noexcept { return AircraftPool.AllocateFromPool(); }

void Aircraft::operator delete(void* element) {
    // The slot keeps the cleared active flag for those who still look at it.
    static_cast<Entity*>(static_cast<Aircraft*>(element))->active = 0;
    AircraftPool.FreeToPool(element);
}

Aircraft::Aircraft(int32_t type_id, HouseId house) : MobileUnit(house), type_(AircraftTypeAt(type_id)) {
    sight_countdown.Set(0);
    if (!type_->HasCombatFlag(CombatTypeFlag::kDoubleShot)) discovery |= DiscoveryFlag::kDoubleShot;
    ammo = type_->max_ammo;
    strength = type_->max_strength;
    destination = kNoTarget;
    body = facing;
}

Aircraft::Aircraft(NoInit tag) : MobileUnit(tag) {}

// Passengers are detached before they are deleted, so the list shrinks on each turn and the loop
// ends. TakeDamage and LeaveAtMapEdge empty the hold themselves first, because passengers deleted
// here get no kill credit, refund or evacuation mark.
Aircraft::~Aircraft() {
    if (!GameRunning || type_ == nullptr) return;
    while (GameObject* passenger = CargoDetachFirst(cargo)) DeletePassenger(passenger);
    RemoveFromMap();
    LeaveTeam();
}

Target Aircraft::AsTarget() const { return TargetOfPoolElement(TargetKind::Aircraft, this); }

// ---------------------------------------------------------------------------------------------------
// Position, layers and footprint.

Coordinate Aircraft::TargetCoord() const {
    // Draw raises the picture by `altitude` on the screen; this turns the same height into map
    // units at 256 to 24. Altitude 12 gives (3072 - 12) / 24 = 127, and altitude 0 gives -12 / 24,
    // which truncates to 0, so a landed aircraft is aimed at exactly where it stands.
    const int32_t raise = (altitude * 256 - 12) / 24;
    return MakeCoord(CoordX(coord), static_cast<uint32_t>(CoordY(coord) - raise));
}

Coordinate Aircraft::SortCoord() const { return MakeCoord(CoordX(coord), CoordY(coord) + 128u); }

// Shots start 64 units ahead of the raised body along `body`, not `facing`, as a helicopter's body
// may point away from its line of flight.
Coordinate Aircraft::FiringCoord() const { return MoveCoord(64, body.current, TargetCoord()); }

// A fixed-wing aircraft counts as flying even at altitude 0, so it never takes a ground footprint
// or passes through ChangeLayer on its way up or down.
int32_t Aircraft::Layer() const { return IsFixedWing() || altitude > kLayerChangeAltitude ? 2 : 0; }

const int16_t* Aircraft::OverlapCellList() const {
    return Layer() != 0 ? kFlyingOverlap : type_->OverlapCellList();
}

bool Aircraft::MarkOnMap(MarkMode mode) {
    // Only an aircraft in the ground layer stands in its cell; one in the air keeps its marks without
    // a footprint, which the layer change puts down and lifts.
    const bool footless = Layer() != 0 && (mode == MarkMode::Lift || mode == MarkMode::Put);
    // When the base class refuses the change, nothing is refreshed and the caller learns of it by
    // false.
    if (!(footless ? CombatObject::MarkOnMap(mode) : MobileUnit::MarkOnMap(mode))) return false;
    if (GameMap != nullptr) {
        const CellNumber cell = CoordToCell(coord);
        // Both lists are refreshed because the body is drawn well outside the cell it occupies.
        GameMap->RefreshCells(cell, OccupyCellList(false));
        GameMap->RefreshCells(cell, OverlapCellList());
    }
    return true;
}

PassResult Aircraft::CanEnterCell(CellNumber cell, int32_t /*facing*/) const {
    // A delivery by air puts its aircraft down on a cell just outside the playable area, and the
    // scenario on cells the player has not seen yet, both with the set-up counter raised: then any
    // cell of the map will do, seen or not. Otherwise the aircraft would never arrive.
    const bool setting_up = ScenarioSetupDepth != 0;
    if (GameMap == nullptr || !(setting_up ? CellOnMap(cell) : GameMap->InMapBounds(cell)))
        return PassResult::Blocked;
    Cell& place = GameMap->CellAt(cell);
    GameObject* occupier = CellFirstOccupier(place);
    if (occupier != nullptr) {
        const CombatObject* fighter =
            occupier->IsCombatObject() ? static_cast<const CombatObject*>(occupier) : nullptr;
        // A cloaked enemy does not block the cell, for a refusal would give its position away.
        // IsCellClear is consulted only when some other occupier is found.
        const bool hidden_enemy = fighter != nullptr && !HousesAllied(fighter->owner, owner) &&
                                  fighter->cloak == CloakState::Cloaked;
        if (!hidden_enemy && !IsCellClear(place)) return PassResult::Blocked;
    }
    // In a single-player game the local player's aircraft may not enter cells the player has not
    // seen; other houses are not held to this.
    if (!setting_up && GameType == GameMode::Single && owner == LocalPlayerHouseId() &&
        !CellVisibleToPlayer(cell)) {
        return PassResult::Blocked;
    }
    return PassResult::Free;
}

// The altitude has to be set before this call, as it decides the speed: full at flight height,
// otherwise none. Body and desired body heading both start at the given facing, so the aircraft
// does not begin by turning.
bool Aircraft::PlaceOnMap(Coordinate where, Facing facing_value) {
    if (!MobileUnit::PlaceOnMap(where, facing_value)) return false;
    if (House* house = HouseAt(owner)) {
        CensusMasks& census = house->Census(CensusClass::Aircraft);
        census.acc_all |= CensusBit(type_->id);
        census.acc_on_map |= CensusBit(type_->id);
    }
    body = {facing_value, facing_value};
    anim_stage.Set(0, 1);
    SetSpeed(altitude == kFlightHeight ? 255 : 0);
    return true;
}

// The answer comes back in `cell`, where 0 means that no neighbour would do; the return value is 0
// either way and tells nothing.
int32_t Aircraft::PickFreeAdjacentCell(GameObject* object, CellNumber& cell) {
    cell = 0;
    if (GameMap == nullptr) return 0;
    const CellNumber here = CoordToCell(coord);
    const CellNumber own = object != nullptr ? CoordToCell(object->coord) : -1;
    for (const int32_t direction : kFreeCellOrder) {
        const int32_t next = here + AdjacentCellOffset[direction];
        if (!GameMap->InMapBounds(next)) continue;
        const auto candidate = static_cast<CellNumber>(next);
        // The cell the object already stands in counts as free, though the object itself keeps it
        // from being clear. ReceiveRadio then finds that a waiting passenger need not move.
        if (candidate == own || IsCellClear(GameMap->CellAt(candidate))) {
            cell = candidate;
            return 0;
        }
    }
    return 0;
}

// Gives 2 once the passenger is on the map and walking, and 0 when it could not be let out; in
// that case the passenger is still the caller's to keep.
int32_t Aircraft::ExitObject(GameObject* passenger) {
    if (passenger == nullptr || !passenger->IsCombatObject() || GameMap == nullptr) return 0;
    auto* leaving = static_cast<CombatObject*>(passenger);
    const CellNumber here = CoordToCell(coord);
    for (const int32_t direction : kExitOrder) {
        const int32_t next = here + AdjacentCellOffset[direction];
        if (!GameMap->InMapBounds(next)) continue;
        const auto cell = static_cast<CellNumber>(next);
        // Asked before the counters below are raised, so the cell the passenger will walk to is
        // judged by the ordinary rules.
        if (leaving->CanEnterCell(cell, -1) != PassResult::Free) continue;
        // The passenger starts under the aircraft, in a cell that the aircraft itself fills.
        ++ForcedPlacement;
        ++ScenarioSetupDepth;
        const bool placed = leaving->PlaceOnMap(coord, static_cast<Facing>(direction * 32));
        // Both counters come down before the result is looked at, so that a failed placement does
        // not leave the relaxed rules on for the rest of the game.
        --ScenarioSetupDepth;
        --ForcedPlacement;
        if (!placed) return 0;
        // The passenger was placed at the aircraft's own coordinate, so it needs an order to walk
        // on to the free cell found above.
        leaving->AssignMission(Mission::Move);
        leaving->AssignDestination(CellToTarget(cell));
        if (TransmitRadio(RadioMessage::ComeIn, nullptr, leaving) == RadioMessage::Roger)
            TransmitRadio(RadioMessage::ClearToUnload, nullptr, nullptr);
        return 2;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The frame.

void Aircraft::AI() {
    // 1.
    if (!IsLanding() && !IsTakingOff()) CommenceMission();
    // The combat level's frame, which steps the animation of everything but a building.
    CombatFrame(true);
    // AsAircraft goes first because it works from the address and the pool alone: no member may be
    // read until the object is known to exist.
    if (AsAircraft(this) == nullptr || IsOffMap()) return;  // gone into a hold or out of the game
    if (!IsLanding() && !IsTakingOff()) CommenceMission();
    // 2. and 3.
    TurnAndFly();
    // 4.
    const CellNumber cell = CoordToCell(coord);
    // The area is revealed again only after kAircraftSightPause has passed, not on every frame.
    // `cell` was taken after the flight step, so it is the new position.
    if (IsOwnedByPlayer() && type_->sight > 0 && sight_countdown.RunOut()) {
        RevealAroundForPlayer(cell, type_->sight);
        sight_countdown.Set(kAircraftSightPause);
    }
    // 5. and 6.
    const int32_t layer_before = Layer();
    ClimbOrDescend();
    if (Layer() != layer_before) ChangeLayer(layer_before, Layer());
    // 7.
    if (GameMap != nullptr && CellOnMap(cell) && GameMap->IsCellInView(cell)) GameMap->FlagTacticalRedraw();
    // 8.
    LeaveAtMapEdge();
}

// `facing` is the line of flight and `body` the way the machine points. Fixed-wing aircraft keep
// the two equal, while a helicopter turns each at the same rate towards its own goal.
void Aircraft::TurnAndFly() {
    const int32_t rate = type_->rate_of_turn;
    if (RotateFacing(facing, rate)) MarkOnMap(MarkMode::Changed);
    if (IsFixedWing()) {
        body = facing;
    } else if (RotateFacing(body, rate)) {
        MarkOnMap(MarkMode::Changed);
    }
    const Coordinate before = coord;
    if (flight.Move(coord, facing.current) != FlightResult::Moved) return;
    if (Layer() == 0 && IsMarked() && CoordToCell(before) != CoordToCell(coord)) {
        // Still low enough to stand in a cell: move the footprint along.
        const Coordinate after = coord;
        // The move has already changed `coord`, and marks are lifted from the cell that `coord`
        // names. The old position is put back for the lift; without that the old cell would keep
        // its footprint.
        coord = before;
        MarkOnMap(MarkMode::Lift);
        coord = after;
        MarkOnMap(MarkMode::Put);
    }
    MarkOnMap(MarkMode::Changed);
}

void Aircraft::ClimbOrDescend() {
    // The altitude waits until the door is fully closed, so a take-off begun with an open door
    // holds at its present height.
    if (door.state != DoorAnimator::kClosed || (!IsLanding() && !IsTakingOff())) return;
    MarkOnMap(MarkMode::Changed);
    if (IsLanding()) {
        if (altitude > 0) --altitude;
        if (altitude == 0) {
            SetFlightFlag(FlightFlag::kLanding, false);
            SetSpeed(0);
            // An aircraft that comes down on the contact it was heading for offers itself as a
            // passenger. If refused it scatters, and Scatter, finding altitude 0, starts a new
            // take-off.
            if (contact != nullptr && destination == contact->AsTarget() &&
                SendRadio(RadioMessage::ImAPassenger, contact) != RadioMessage::Roger) {
                Scatter(0, true, ScatterScope::ByOptions);
            }
        }
    } else {
        ++altitude;
        if (altitude > kFlightHeight - 1) {
            altitude = kFlightHeight;
            SetFlightFlag(FlightFlag::kTakingOff, false);
        }
    }
}

// Runs after the altitude has changed, so Layer() already answers for `to`; `from` must be the
// layer whose list still holds the aircraft.
void Aircraft::ChangeLayer(int32_t from, int32_t to) {
    const CellNumber cell = CoordToCell(coord);
    // One step up brings the altitude back over the layer limit, so Layer() again matches the list
    // the aircraft never left, and the early return needs no list changes.
    if (to == 0 && !IsLandingSpot(CellToTarget(cell))) {
        // The cell below was taken on the way down: climb back and stay in the air.
        ++altitude;
        SetFlightFlag(FlightFlag::kLanding, false);
        SetFlightFlag(FlightFlag::kTakingOff, true);
        return;
    }
    RemoveFromDisplayLayer(from, *this);
    SubmitToDisplayLayer(to, *this);
    if (to != 0) {
        SendRadio(RadioMessage::TetherBroken, contact);
        // The footprint is lifted directly because MarkOnMap, seeing the aircraft in the upper
        // layer by now, would leave the footprint out.
        if (GameMap != nullptr && IsMarked()) GameMap->LiftFootprint(this, cell);
        // A contact that is also the destination is kept, since the aircraft is still on its way
        // there; any other is released on leaving the ground.
        if (contact != nullptr && contact->AsTarget() != destination)
            SendRadio(RadioMessage::OverAndOut, contact);
    } else {
        destination = kNoTarget;
        SendRadio(RadioMessage::TetherEstablished, contact);
        if (GameMap != nullptr && IsMarked()) GameMap->PutFootprint(this, cell);
        if (IsOwnedByPlayer()) RevealAroundForPlayer(cell, 1);
    }
}

// True means that the object has been deleted and the caller must not touch it again, which is why
// AI makes this its last step. Outside the playable area only a retreating aircraft is removed;
// one still arriving goes on flying.
bool Aircraft::LeaveAtMapEdge() {
    if (GameMap == nullptr) return false;
    if (GameMap->InMapBounds(CoordToCell(coord))) {
        SetCombatFlag(CombatFlag::kPlaced, true);
        return false;
    }
    if (mission != Mission::Retreat) return false;
    while (GameObject* passenger = CargoDetachFirst(cargo)) {
        if (type_->id == AircraftId::kCargoPlane && passenger->IsCombatObject()) {
            if (House* side = HouseAt(owner)) {
                // Charging a negative amount pays the owner back for what the cargo plane still
                // carries: a passenger costing 300 is charged as -300.
                ChargeMoney(*side, -static_cast<CombatObject*>(passenger)->CombatTypeOf()->cost);
            }
        }
        if (IsEvacuee(passenger)) {
            if (House* house = HouseAt(owner)) house->Set(HouseFlag::kCiviliansEvacuated, true);
        }
        DeletePassenger(passenger);
    }
    StopEverything();
    delete this;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Flight steps.

int32_t Aircraft::SetSpeed(int32_t fraction) {
    MobileUnit::SetSpeed(fraction);
    return flight.SetSpeed(type_->speed, fraction);
}

// Meant to be called again and again until it gives true. The altitude rises by one per frame in
// ClimbOrDescend, so each case is met as the aircraft passes that height; a caller that skips
// frames may miss a step.
bool Aircraft::TakeOffStep() {
    SetFlightFlag(FlightFlag::kLanding, false);
    SetFlightFlag(FlightFlag::kTakingOff, true);
    switch (altitude) {
        case 0:
            door.Close(kDoorStages, kDoorRate);
            // The line of flight is set to where the body points, so the aircraft does not slide
            // off along an old heading when it gains speed.
            facing.current = body.current;
            facing.desired = body.current;
            break;
        case 12:
            if (TargetIsSet(destination))
                SetDesiredFacing(facing, CoordFacing(coord, TargetToCoord(destination)));
            break;
        case 16:
            // The body starts to follow the heading chosen at 12 as forward speed begins: 32 here,
            // 64 at 20 and 255 at flight height.
            body.desired = facing.desired;
            SetSpeed(32);
            break;
        case 20: SetSpeed(64); break;
        case kFlightHeight:
            SetSpeed(255);
            SetFlightFlag(FlightFlag::kTakingOff, false);
            return true;
        default: break;
    }
    return false;
}

bool Aircraft::LandingStep() {
    SetFlightFlag(FlightFlag::kTakingOff, false);
    SetFlightFlag(FlightFlag::kLanding, true);
    // Forward speed ends at 12, so the rest of the descent is straight down on to the chosen cell.
    if (altitude == 12) SetSpeed(0);
    if (altitude == 0) {
        SetFlightFlag(FlightFlag::kLanding, false);
        SetFlightFlag(FlightFlag::kTakingOff, false);
        return true;
    }
    return false;
}

// An occupied cell is still good when the occupier is this aircraft or its radio contact, such as
// a building it is to land on; IsCellClear is not asked then.
bool Aircraft::IsLandingSpot(Target spot) const {
    if (GameMap == nullptr || !TargetIsSet(spot)) return false;
    const CellNumber cell = TargetToCellNumber(spot);
    if (!GameMap->InMapBounds(cell)) return false;
    Cell& place = GameMap->CellAt(cell);
    GameObject* occupier = CellFirstOccupier(place);
    if (occupier != nullptr) return occupier == this || occupier == contact;
    return IsCellClear(place);
}

// Walks the pool because an aircraft in the air is no occupier of the cell below it. A cell is
// also taken when another aircraft has it as its destination, which keeps two from choosing one
// spot; `count_self` adds this aircraft to the check.
bool Aircraft::CellFreeOfAircraft(CellNumber cell, bool count_self) const {
    for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i) {
        const Aircraft* other = AircraftPool.LiveObjectAt(i);
        if (other == nullptr || other->IsOffMap() || (other == this && !count_self)) continue;
        if (CoordToCell(other->coord) == cell) return false;
        if (TargetKindOf(other->destination) == TargetKind::Cell &&
            TargetToCellNumber(other->destination) == cell)
            return false;
    }
    return true;
}

// Searches outward in eight directions from a random first one, 256 units further each round. When
// nothing fits it returns `spot` itself, so the result is not proof of a usable place. A `spot`
// that passes IsLandingSpot is returned at once, without asking whether other aircraft are heading
// there.
Target Aircraft::FindLandingSpot(Target spot) const {
    if (IsLandingSpot(spot)) return spot;
    const Coordinate centre = TargetToCoord(spot);
    const int32_t start = RandomBetween(0, 7);
    // Distances 0 to 3840 in steps of 256 make 16 rounds of 8 points, so 128 places cannot
    // overflow. Near the centre many points share a cell: at distance 0 all eight do, and seven
    // are skipped.
    CellNumber tried[8 * 16];
    int32_t count = 0;
    for (int32_t distance = 0; distance <= 3840; distance += 256) {
        for (int32_t turn = 0; turn < 8; ++turn) {
            const auto direction = static_cast<Facing>(((start + turn) & 7) * 32);
            const Coordinate point = MoveCoord(distance, direction, centre);
            const CellNumber cell = CoordToCell(point);
            if (!CellOnMap(cell)) continue;
            bool seen = false;
            for (int32_t i = 0; i < count && !seen; ++i) seen = tried[i] == cell;
            if (seen) continue;
            tried[count++] = cell;
            const Target candidate = CellToTarget(cell);
            if (IsLandingSpot(candidate) && CellFreeOfAircraft(cell, false)) return candidate;
        }
    }
    return spot;
}

int32_t Aircraft::FlyTowardDestination(bool adjust) {
    GameObject* object = TargetToObject(destination);
    const Coordinate point = object != nullptr ? object->DockingCoord() : TargetToCoord(destination);
    SetDesiredFacing(facing, CoordFacing(coord, point));
    const int32_t distance = CoordDistance(coord, point);
    if (adjust) {
        // Slows down on approach: 768 or more gives 256, cut to 255; 300 gives 100; 60 gives 20,
        // raised to 32 so that the aircraft still creeps forward. Below 16 it stops.
        int32_t fraction = (distance < 768 ? distance : 768) / 3;
        if (fraction < 32) fraction = 32;
        if (fraction > 255) fraction = 255;
        SetSpeed(distance < 16 ? 0 : fraction);
    }
    return distance;
}

// ---------------------------------------------------------------------------------------------------
// Combat, orders and radio.

DamageResult Aircraft::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // Damage in the air is halved with the fraction dropped, so 1 becomes 0. `damage` is a
    // reference, and the caller sees the reduced value.
    if (altitude != 0) damage /= 2;
    const DamageResult result = MobileUnit::TakeDamage(damage, distance, warhead, source);
    if (result != DamageResult::Destroyed) return result;
    // Each passenger is credited to the attacker before it is deleted, which the destructor would
    // not do.
    while (GameObject* passenger = CargoDetachFirst(cargo)) {
        passenger->RecordKill(source);
        DeletePassenger(passenger);
    }
    RespondToAttack(nullptr);
    CreateAttachedAnim(kExplosionAnim, TargetCoord(), nullptr);
    // After this only the local `result` may be used, and a caller that gets Destroyed must drop
    // its pointer.
    delete this;
    return result;
}

void Aircraft::Scatter(Coordinate /*threat*/, bool /*forced*/, ScatterScope /*scope*/) {
    // TakeOffStep at altitude 0 only raises the flags and closes the door; the climb itself
    // follows in later frames.
    if (IsLanding() || altitude == 0) TakeOffStep();
    EnterIdleMode(false);
}

int32_t Aircraft::ScanRange(int32_t mode) const {
    if (mode == -1) return -1;
    return mode == 1 ? 10240 : 5120;
}

int32_t Aircraft::PipCount() const {
    if (type_->IsTransporter()) return cargo.count;
    const int32_t capacity = type_->max_ammo;
    // The share of ammunition is held in 256ths and rounded: 2 of 5 rounds with 5 pips is 102,
    // then 102 * 5 + 128 = 638, which gives 2 pips. With no capacity the raw count is used, which
    // avoids a division by zero.
    const int64_t share = capacity != 0 ? static_cast<int64_t>(ammo) * 256 / capacity : ammo;
    int64_t pips = share * type_->MaxPips() + 128;
    if (pips > 0xFFFFFF) pips = 0xFFFFFF;
    const auto count = static_cast<int32_t>(pips / 256);
    // The last rounds always show: 1 of 15 with 5 pips comes to 213 / 256 = 0 and is raised to 1.
    return ammo > 0 && count < 1 ? 1 : count;
}

GameObject* Aircraft::FireAt(Target aim, int32_t weapon) {
    GameObject* shot = MobileUnit::FireAt(aim, weapon);
    if (shot == nullptr) return nullptr;
    const WeaponInfo* info = type_->Weapon(weapon == 0 ? 0 : 1);
    if (info != nullptr) SoundAt(info->sound, coord);
    if (shot->Kind() == ObjectKind::Bullet) {
        auto* bullet = static_cast<Bullet*>(shot);
        if (bullet->Type().HasBulletFlag(BulletFlag::kDropping))
            bullet->flight.SetSpeed(bullet->Type().speed, 40);
    }
    return shot;
}

void Aircraft::Voice(const int8_t* effects, int32_t count) {
    // `count` must not exceed the length of `effects`. The second argument is a negative number of
    // its own for each pool slot: slot 0 gives -1, slot 3 gives -4.
    PlayVoice(effects[VoicePick(count)], -1 - AircraftPool.PoolIndexOf(this));
}

void Aircraft::VoiceSelect() { Voice(kSelectVoices, 6); }
void Aircraft::VoiceMove() { Voice(kMoveVoices, 6); }
void Aircraft::VoiceAttack() { Voice(kAttackVoices, 5); }

MouseAction::Code Aircraft::ActionOnObject(GameObject* object) const {
    MouseAction::Code action = MobileUnit::ActionOnObject(object);
    // Clicking on the aircraft itself means unloading in CommandOnObject, so it is offered only to
    // a transporter with someone aboard.
    if (action == MouseAction::kSelf && !(type_->IsTransporter() && cargo.count > 0))
        action = MouseAction::kNone;
    if (action == MouseAction::kAttack && !IsArmed()) action = MouseAction::kNone;
    // The building is asked by radio whether it would take the aircraft, so merely working out the
    // pointer sends a message. The kind test comes first because the cast to RadioObject depends
    // on it.
    if (object != nullptr && IsOwnedByPlayer() && object->Kind() == ObjectKind::Building &&
        HousesAllied(object->Owner(), owner) &&
        const_cast<Aircraft*>(this)->SendRadio(RadioMessage::MayIBecomePassenger,
                                               static_cast<RadioObject*>(object)) == RadioMessage::Roger) {
        action = MouseAction::kEnter;
    }
    return action;
}

MouseAction::Code Aircraft::ActionOnCell(CellNumber cell) const {
    MouseAction::Code action = MobileUnit::ActionOnCell(cell);
    if (action == MouseAction::kMove && GameType == GameMode::Single && !CellVisibleToPlayer(cell)) {
        action = MouseAction::kNoMove;
    }
    if (action == MouseAction::kAttack && !IsArmed()) action = MouseAction::kNone;
    return action;
}

void Aircraft::CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) {
    if (action == MouseAction::kEnter && object != nullptr)
        OrderMission(Mission::Enter, kNoTarget, object->AsTarget(), reply);
    if (action == MouseAction::kSelf) OrderMission(Mission::Unload, kNoTarget, kNoTarget, reply);
    MobileUnit::CommandOnObject(action, object, reply);
}

// A case that ends in break goes on to the base class at the bottom; one that calls the base class
// itself returns, so that a message is not handled there twice.
RadioMessage Aircraft::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    const bool room = type_->IsTransporter() && cargo.count < type_->MaxPassengers();
    switch (message) {
        case RadioMessage::TryingToLoad: {
            if (!room) break;
            MobileUnit::ReceiveRadio(from, message, parameter);
            // While the aircraft is tethered or off the ground the caller gets Roger but no place
            // and no open door; it has to ask again later.
            if (HasCombatFlag(CombatFlag::kTethered) || IsLanding() || IsTakingOff() || altitude != 0)
                return RadioMessage::Roger;
            door.Open(kDoorStages, kDoorRate);
            int32_t place = 0;
            // Roger here means that the passenger stands idle and needs a place to go. Any other
            // answer leaves it to finish what it is doing.
            if (TransmitRadio(RadioMessage::NeedToMove, &place, from) != RadioMessage::Roger)
                return RadioMessage::Roger;
            CellNumber cell = 0;
            PickFreeAdjacentCell(from, cell);
            if (cell == 0) {
                SendRadio(RadioMessage::OverAndOut, from);
                return RadioMessage::Roger;
            }
            place = CellToTarget(cell);
            // First the passenger is sent to a free cell beside the aircraft. NowWhat means it is
            // already there, and only then is it tethered and sent on to the aircraft itself;
            // `place` carries the target each time.
            if (TransmitRadio(RadioMessage::MoveToLocation, &place, from) == RadioMessage::NowWhat) {
                place = AsTarget();
                SendRadio(RadioMessage::TetherEstablished, from);
                if (TransmitRadio(RadioMessage::MoveToLocation, &place, from) == RadioMessage::Roger) {
                    if (from != nullptr) from->Unselect();
                } else {
                    SendRadio(RadioMessage::OverAndOut, from);
                }
            }
            return RadioMessage::Roger;
        }
        case RadioMessage::MayIBecomePassenger:
            // Having any contact is enough to refuse, so one passenger is dealt with at a time.
            // The passenger must belong to the same house; an ally is turned away.
            return contact == nullptr && room && from != nullptr && from->Owner() == owner
                       ? RadioMessage::Roger
                       : RadioMessage::UnableToComply;
        case RadioMessage::MoveToLocation: {
            MobileUnit::ReceiveRadio(from, message, parameter);
            const Target place = parameter != nullptr ? static_cast<Target>(*parameter) : kNoTarget;
            GameObject* object = TargetToObject(place);
            if (object != nullptr && object->Kind() == ObjectKind::Building) {
                // The building must agree before the mission or destination is changed, so a
                // refusal leaves the present orders alone.
                if (SendRadio(RadioMessage::MayIBecomePassenger, static_cast<RadioObject*>(object)) !=
                    RadioMessage::Roger) {
                    return RadioMessage::UnableToComply;
                }
                AssignMission(Mission::Enter);
            } else {
                AssignMission(Mission::Move);
            }
            destination = place;
            CommenceMission();
            return RadioMessage::Roger;
        }
        case RadioMessage::NeedToMove:
            return !TargetIsSet(destination) && !IsLanding() && !IsTakingOff() ? RadioMessage::Roger
                                                                               : RadioMessage::UnableToComply;
        case RadioMessage::ImAPassenger:
            // The newcomer is not yet in the count, hence the + 1: with 5 seats and 4 aboard, 5 >=
            // 5 closes the door.
            if (cargo.count + 1 >= type_->MaxPassengers()) door.Close(kDoorStages, kDoorRate);
            // An evacuee sends the aircraft off the map at once; LeaveAtMapEdge then records the
            // rescue for the house.
            if (IsEvacuee(from)) AssignMission(Mission::Retreat);
            return RadioMessage::AttachToTransport;
        case RadioMessage::RunAway:
            if (IsLanding()) TakeOffStep();
            Scatter(0, true, ScatterScope::ByOptions);
            break;
        case RadioMessage::PreparedToFight: {
            // On the ground the magazine must be full, so an aircraft with 3 of 6 rounds goes on
            // reloading; in the air a single round is enough.
            const bool ready = !TargetIsSet(target) &&
                               ((altitude == 0 && ammo == type_->max_ammo) || (altitude != 0 && ammo > 0));
            return ready ? RadioMessage::Roger : RadioMessage::UnableToComply;
        }
        default: break;
    }
    return MobileUnit::ReceiveRadio(from, message, parameter);
}

// ---------------------------------------------------------------------------------------------------
// Drawing.

void Aircraft::Draw(int32_t x, int32_t y, int32_t window) {
    const auto* shape = static_cast<const uint8_t*>(type_->shape_data);
    if (shape == nullptr) return;
    // The pictures run round the opposite way to the facings: step 8 uses frame 24. The remainder
    // turns 32 back into 0 for step 0.
    int32_t frame = (32 - FacingToFrame32[body.current]) % 32;
    if (type_->id == AircraftId::kOrca && flight.speed >= 30) frame += 32;
    // The door pictures take the place of both frames chosen above, whatever the body direction.
    if (door.state != DoorAnimator::kClosed) frame = 32 + door.DrawStage();
    int32_t bob = 0;
    if (altitude == kFlightHeight && !IsFixedWing()) {
        // `hover` advances once per drawing, not per game frame, so it must stay out of anything
        // that decides play.
        ++hover;
        bob = kHoverBob[hover % 16];
    }
    if (CloakLevel(false) <= 2)
        FrontEnd().draw_shape(shape, frame, x + 1, y + 2, window, 0x330, nullptr, FadeTableOf("SHADE"));
    // The shadow above is drawn without `altitude`, so the gap between it and the body shows the
    // height. The bob moves the body alone.
    DrawCloaked(*this, shape, frame, x, y + bob - altitude, window);
    if (type_->HasAircraftFlag(AircraftFlag::kRotor)) {
        const bool flying = altitude != 0;
        // Frames 0 to 3 are the rotor in flight and 4 to 11 the rotor on the ground, which is
        // drawn through the TRANS table.
        const int32_t rotor_frame = flying ? hover % 4 : hover % 8 + 4;
        const uint32_t flags = flying ? 0x30 : 0x1030;
        const uint8_t* ghost = flying ? nullptr : FadeTableOf("TRANS");
        if (type_->id == AircraftId::kTransport) {
            const int32_t d = kTransportRotorDistance[body.current >> 5];
            int16_t fx = static_cast<int16_t>(x);
            int16_t fy = static_cast<int16_t>(y - altitude);
            // The front rotor lies `d` ahead of the centre. The rear one is reached by going 2 * d
            // back from the front one, which leaves it `d` behind the centre.
            MoveXY(d, body.current, fx, fy);
            int16_t bx = fx;
            int16_t by = fy;
            MoveXY(2 * d, static_cast<Facing>(body.current + 128), bx, by);
            DrawRotor(RightRotorShape, rotor_frame, fx, fy - 2, window, flags, ghost);
            DrawRotor(LeftRotorShape, rotor_frame, bx, by - 2, window, flags, ghost);
        } else {
            DrawRotor(RightRotorShape, rotor_frame, x, y - altitude - 2, window, flags, ghost);
        }
    }
    MobileUnit::Draw(x, y - altitude, window);
}

// ---------------------------------------------------------------------------------------------------
// Making the objects of a type.

GameObject* AircraftType::CreateObject(HouseId house) const { return CreateAircraft(id, house); }
