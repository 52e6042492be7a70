/*
 * Runs the vehicles of the game from their creation in UnitPool through frame logic, damage, radio
 * talk, movement between cells, orders and drawing to the reading of a scenario's own vehicles.
 * The overrides deal with the special types and leave the common part to TargetingVehicle, whose
 * frame is also defined here. A frame starts waiting missions, runs the lower levels with their
 * aiming and firing, then does repair, doors and animation. Frame logic, damage and entering a
 * cell can each delete the vehicle, so code that goes on after such a call first tests UnitIsLive
 * or IsActive.
 */
#include "objects/unit.h"
#include "objects/anim.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/keyframe_shape.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/bullet.h"
#include "objects/cargo_hold.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "objects/weapons.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/section_keys.h"
#include "world/trigger.h"

// clang-format off
const PixelOffset kRecoilOffsets[32] = {
    {0, 1}, {0, 1}, {0, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, -1},
    {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {1, -1}, {1, -1}, {1, -1},
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1},
};
// Indexed by the hull's facing in 32 steps, not the turret's: the turret of the two launcher types
// sits off the hull's centre, so its mount travels round as the hull turns.
const PixelOffset kMountOffsets[32] = {
    {1, 2}, {-1, 1}, {-2, 0}, {-3, 0}, {-3, 1}, {-4, -1}, {-4, -1}, {-5, -2}, {-5, -3}, {-5, -3}, {-3, -3},
    {-3, -4}, {-3, -4}, {-3, -5}, {-2, -5}, {-1, -5}, {0, -5}, {1, -6}, {2, -5}, {3, -5}, {4, -5}, {6, -4},
    {6, -3}, {6, -3}, {6, -3}, {5, -1}, {5, -1}, {4, 0}, {3, 0}, {2, 0}, {2, 1}, {1, 2},
};
// clang-format on

namespace {

using namespace UnitTypeId;

// The first two are building type ids: the dock a damaged harvester looks for, and the building
// that, while in contact with a vehicle, does not block that vehicle's way.
constexpr int32_t kRefineryType = 7;
constexpr int32_t kRepairFacility = 17;
constexpr int32_t kFireWarhead = 3;
constexpr int32_t kBurnAnim = 35;
constexpr int32_t kGunboatHitAnim = 40;
constexpr int32_t kCreatureDeathSound = 107;
constexpr int32_t kCreatureYes = 105;
constexpr int32_t kCreatureMoveOut = 104;
constexpr int32_t kCivilianSurvivor = 7;
constexpr int32_t kCivilianCrew = 13;
constexpr int32_t kSoldierCrew = 0;
// Frames between two points of self-repair. The heavy tank uses the same pause as the vehicle that
// heals on mineral land.
constexpr int32_t kMineralHealPause = 16;

// An entry listed more than once is picked more often: 32 fills three of these six places, so it
// answers about half the selections. The counts handed to Speak (6, 6 and 5) must follow the
// lengths of these three arrays.
constexpr int8_t kSelectVoices[] = {31, 30, 32, 32, 32, 21};
constexpr int8_t kMoveVoices[] = {22, 22, 22, 19, 20, 20};
constexpr int8_t kAttackVoices[] = {20, 19, 32, 32, 32};

// The voices' own generator: voices are picked only on the ordering machine, so they must not draw
// from a generator that shared game logic uses.
uint32_t voice_state = 0x2545F491u;

// A xorshift step, then the remainder by count. The count must be above zero, and the state must
// never be zero, because the three shifts turn zero into zero again.
int32_t VoicePick(int32_t count) {
    voice_state ^= voice_state << 13;
    voice_state ^= voice_state >> 17;
    voice_state ^= voice_state << 5;
    return static_cast<int32_t>(voice_state % static_cast<uint32_t>(count));
}

bool CreatureMode() { return SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode; }

int32_t SpeedScaled(int32_t delay) { return FrontEnd().speed_scaled_delay(delay); }

// Null without a map or for a cell off the grid, so callers test the answer instead of the cell
// number.
Cell* UnitMapCell(int32_t cell) {
    if (GameMap == nullptr || !CellOnMap(cell)) return nullptr;
    return &GameMap->CellAt(static_cast<CellNumber>(cell));
}

// Narrower than CellOnMap: the cell must lie in the playable part of the grid too. Without a map
// every cell counts as outside.
bool InsideMapBounds(int32_t cell) {
    return GameMap != nullptr && CellOnMap(cell) && GameMap->InMapBounds(cell);
}

// The projectile warhead of a weapon, -1 unknown.
int32_t WeaponWarhead(int32_t weapon) {
    // A weapon holds no warhead of its own, so the way goes from the weapon to its projectile and
    // on to that projectile's traits, and either step may fail.
    const WeaponInfo* info = WeaponAt(weapon);
    if (info == nullptr) return -1;
    ProjectileTraits traits{};
    if (!ProjectileTraitsOf(info->projectile, traits)) return -1;
    return traits.warhead;
}

// Rounds to the nearest of eight directions by adding half a step of 32 and clearing the low five
// bits: 47 gives 32, 48 gives 64, and 250 wraps round to 0.
Facing RoundToEighth(Facing facing) { return static_cast<Facing>((facing + 16) & 0xE0); }

}  // namespace

// A seed of 0 is replaced, since the generator would stay at 0 and VoicePick would return the
// first voice for good.
void SeedUnitVoices(uint32_t seed) { voice_state = seed != 0 ? seed : 0x2545F491u; }

// ---------------------------------------------------------------------------------------------------
// Life

Unit* CreateUnit(int32_t type_id, HouseId house) {
    // Tested before a slot is taken, because the constructor reads through the type without a
    // check of its own and a slot taken for an unknown id would have to be given back.
    if (UnitTypeAt(type_id) == nullptr) return nullptr;
    void* slot = UnitPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Unit(type_id, house);
}

// The id must be a known one. The vehicle starts with full strength and ammunition and no reload
// running; it joins the map only through PlaceOnMap.
Unit::Unit(int32_t type_id, HouseId house) : TargetingVehicle(house), type_(UnitTypeAt(type_id)) {
    strength = type_->max_strength;
    reload.Set(0);
    ammo = type_->max_ammo;
    SetCombatFlag(CombatFlag::kCloakable, type_->HasOwnFlag(UnitOwnFlag::kCloakable));
    if (type_->HasOwnFlag(UnitOwnFlag::kAnimated)) {
        anim_stage.Set(0, static_cast<uint8_t>(SpeedScaled(3)));
    }
}

// Looks up no type and sets no strength, ammunition or animation, unlike the constructor above.
// The type must be filled in before a frame runs, as AI reads through it.
Unit::Unit(NoInit tag) : TargetingVehicle(tag) {}

Unit::~Unit() {
    // Outside a running game, or for a vehicle without a type, nothing is undone: passengers, map
    // cells and team stay as they are.
    if (!GameRunning || type_ == nullptr) return;
    while (GameObject* passenger = CargoDetachFirst(cargo)) DeletePassenger(passenger);
    // In a destructor this is the vehicle's own version, which ends the drive before the levels
    // below take the vehicle off the map.
    RemoveFromMap();
    LeaveTeam();
}

// A vehicle that is no longer live is left alone, so a second call frees nothing twice. After a
// call on a live one the object is gone; the callers here return at once or turn to other data.
void Unit::Delete() {
    if (UnitIsLive(this)) delete this;
}

// Runs after the destructor. The slot belongs to UnitPool, not to the heap, so the active mark is
// cleared by hand and the slot handed back for the next CreateUnit.
void Unit::operator delete(void* element) {
    auto* unit = static_cast<Unit*>(element);
    static_cast<Entity*>(unit)->active = 0;
    UnitPool.FreeToPool(element);
}

Target Unit::AsTarget() const { return TargetOfPoolElement(TargetKind::Unit, this); }

bool Unit::InTeam() const { return team != nullptr; }

// The gunboat and the landing craft take no orders from the player, whoever owns them; Scatter
// leaves the same two alone.
bool Unit::IsPlayerControllable() const {
    if (IsType(kGunboat) || IsType(kLandingCraft)) return false;
    return TargetingVehicle::IsPlayerControllable();
}

// Shifts the vehicle's place in the sorting order. With both at y 1000, a tethered landing craft
// sorts at 872 and another vehicle at 1128, so the craft comes first and the vehicle on it later.
Coordinate Unit::SortCoord() const {
    if (IsType(kLandingCraft) && HasCombatFlag(CombatFlag::kTethered)) {
        return MakeCoord(CoordX(coord), static_cast<uint32_t>(CoordY(coord) - 128));
    }
    // An unloading vehicle takes the mobile level's coordinate directly, without the shift of 128
    // that the rest get.
    if (HasMobileFlag(MobileFlag::kUnloading)) return MobileUnit::SortCoord();
    return MakeCoord(CoordX(coord), static_cast<uint32_t>(CoordY(coord) + 128));
}

bool Unit::RemoveFromMap() {
    // The drive has to end while the vehicle is still on the map, because StopDrive lifts and
    // restores its marks only for one that is not off the map.
    if (!IsOffMap()) StopDrive();
    return TargetingVehicle::RemoveFromMap();
}

bool Unit::PlaceOnMap(Coordinate where, Facing facing_value) {
    // Vehicles are placed facing one of eight directions: 200 becomes 192, and values from 240 up
    // wrap to 0.
    const Facing eighth = static_cast<Facing>((facing_value + 16) & 0xE0);
    // Under the set-up counter a vehicle comes out of a building's own cells (the war factory's door,
    // the refinery's dock), so its placement is forced; a vehicle of the scenario's text takes only a
    // cell it may enter, and the reader deletes one that finds none.
    const bool forced = ScenarioSetupDepth > 0 && ScenarioReadDepth == 0;
    // A counter, not a flag, so a placement inside another forced one leaves the outer one in
    // force. It must be taken back before the failure return below, or later placements would be
    // forced as well.
    if (forced) ++ForcedPlacement;
    const bool placed = TargetingVehicle::PlaceOnMap(where, eighth);
    if (forced) --ForcedPlacement;
    if (!placed) return false;
    // The type joins both masks of the census being taken, every vehicle's and those on the map.
    if (House* house = HouseAt(owner)) {
        CensusMasks& census = house->Census(CensusClass::Unit);
        census.acc_all |= CensusBit(type_->id);
        census.acc_on_map |= CensusBit(type_->id);
    }
    // A cloakable vehicle comes onto the map already hidden, with no fade running.
    if (HasCombatFlag(CombatFlag::kCloakable)) {
        cloak = CloakState::Cloaked;
        cloak_stage.Set(0, 0);
    }
    anim_stage.stage = 0;
    // These two cross the edge of the playable map. CanEnterCell and OnCellEntered ask for the
    // arriving state before they allow cells outside the bounds or handle a vehicle that stands
    // there.
    if (IsType(kGunboat) || IsType(kLandingCraft)) SetCombatFlag(CombatFlag::kArriving, true);
    // The gunboat's stage has to keep running, because Draw takes the frames of the wake from it.
    if (IsType(kGunboat)) anim_stage.Set(0, 2);
    return true;
}

// Offsets to the cells the picture reaches beyond the vehicle's own. The gunboat is long and has a
// fixed list of cells on both sides; the others get theirs from a box round the coordinate.
const int16_t* Unit::OverlapCellList() const {
    static constexpr int16_t kGunboatOverlap[] = {-3, -2, 2, 3, kCellListEnd};
    if (IsType(kGunboat)) return kGunboatOverlap;
    // These states draw outside the hull or need more room, so the box grows from 24 to 48; too
    // small a list would leave parts of the old picture on the screen.
    const bool big = IsSelected() || HasMobileFlag(MobileFlag::kBiting) ||
                     type_->HasOwnFlag(UnitOwnFlag::kLarge) || HasFlag(ObjectFlag::kAnimAttached);
    const int16_t* list = big ? OverlapList(48, coord) : SmallOverlapList(24, coord);
    // The list's first entry is left out. An empty list holds nothing but the end mark, and
    // stepping past that would read beyond the array.
    return list[0] == kCellListEnd ? list : list + 1;
}

void Unit::LookAround() {
    if (!IsOwnedByPlayer() || IsOffMap() || type_->sight == 0) return;
    RevealAroundForPlayer(CoordToCell(coord), type_->sight);
}

// ---------------------------------------------------------------------------------------------------
// Frame logic

// The targets a vehicle's frame looks up are nearly all vehicles and aircraft: read through their own
// pools (LookUpTargetIn), the cast and the target coordinate are no calls through pointers.
[[gnu::always_inline]] inline AimedTarget LookUpVehicleTarget(Target target) {
    return LookUpTargetThrough(target, KindPool<Unit>{UnitPool, TargetKind::Unit},
                               KindPool<Aircraft>{AircraftPool, TargetKind::Aircraft});
}

AimedTarget LookUpTargetOfVehicle(Target target) { return LookUpVehicleTarget(target); }

// The targeting level's frame (objects/turret_vehicle.h), defined here with the vehicles, whose pool and
// the aircraft's it reads its target through.
void TargetingVehicle::AI() {
    // The type, read once for the frame (an object's type never changes).
    const CombatType& type = *CombatTypeOf();
    // Moves the vehicle, runs its mission and turns the turret towards the facing wanted so far.
    // The aiming below sets the facing that the next frame turns to.
    TurretFrame(type);
    // The levels below can delete the vehicle, so nothing of it may be read before this test. The
    // type reference stays good, since it belongs to the type and not to the vehicle.
    if (!IsActive()) return;
    // The target is looked up once for the frame's checks and its aim, and again for the aim only after
    // a shot or a turn (which may move or change it).
    AimedTarget aimed = LookUpVehicleTarget(target);
    // Set by a shot or a turn. It tells the second half to look up the target and the centre
    // afresh; otherwise the values already worked out still hold.
    bool acted = false;
    const bool turret_aims = type.HasCombatFlag(CombatTypeFlag::kTurret);
    // The vehicle's centre and its distance from the target serve the range tests of both weapons.
    const Coordinate centre = CenterCoord();
    // The range tests below require a placed vehicle and a set target; without a target, aimed
    // holds no usable coordinate to measure from.
    if (type.HasPrimaryWeapon() && TargetIsSet(target) && HasCombatFlag(CombatFlag::kPlaced)) {
        const int32_t centre_distance = CoordDistance(aimed.coord, centre);
        int32_t weapon = 0;
        FireResult result = CanFireAtRangeFirstFromCentre(aimed, 0, type, centre_distance);
        // The secondary weapon is tried only when the primary cannot fire, and counts only if it
        // can fire at once. Otherwise the primary's answer stands, so turning and uncloaking
        // follow the primary weapon.
        if (result != FireResult::Ok && type.Weapon(1) != nullptr &&
            CanFireAtRangeFirstFromCentre(aimed, 1, type, centre_distance) == FireResult::Ok) {
            weapon = 1;
            result = FireResult::Ok;
        }
        switch (result) {
            case FireResult::Ok: {
                if (!(UnitFlags() & UnitTypeFlag::kBiter)) SetMobileFlag(MobileFlag::kBiting, false);
                const WeaponInfo* w = type.Weapon(weapon);
                // FireAt may return null, and then no sound is played. The vehicle still counts as
                // having acted, since the attempt may have changed the target.
                if (FireAt(target, weapon) != nullptr && w != nullptr) PlaySoundAt(w->sound, coord);
                acted = true;
                break;
            }
            case FireResult::MustFace: {
                const Facing direction = CoordFacing(centre, aimed.coord);
                acted = true;
                // These aim with the whole hull, so they turn only while standing with no
                // destination; a turn during a drive would fight the movement. The turret's wanted
                // facing is kept equal to the hull's.
                if (IsHullLauncher()) {
                    if (!TargetIsSet(destination) && !IsDriving()) {
                        TurnTo(direction);
                        turret.desired = facing.desired;
                    }
                } else if (type.id == UnitTypeId::kFlameTank) {
                    // This type aims in eight directions only: a target at 50 makes the turret
                    // turn to 64.
                    turret.desired = RoundToEighth(direction);
                } else {
                    turret.desired = direction;
                }
                break;
            }
            // A cloaked vehicle shows itself first and does not fire in this frame. The next frame
            // asks again and gets a new answer.
            case FireResult::Cloaked:
                SetMobileFlag(MobileFlag::kBiting, false);
                Uncloak();
                break;
            default: break;
        }
    }
    // Keeps the aim on the target when no shot was due, for example out of range or during
    // rearming. A shot can end the vehicle or its target, so both are tested again; a turn in
    // progress is left to finish.
    if (TargetIsSet(target) && IsActive() && !HasMobileFlag(MobileFlag::kRotating)) {
        if (acted) aimed = LookUpVehicleTarget(target);
        const Facing direction = CoordFacing(acted ? CenterCoord() : centre, aimed.coord);
        // With a turret only the wanted facing changes and TurretFrame does the turning. Without
        // one the hull itself turns, and just for the types named here, while they stand with no
        // destination.
        if (turret_aims) {
            turret.desired = direction;
        } else if ((Locomotion() == 1 || type.id == UnitTypeId::kBike) && !TargetIsSet(destination) &&
                   !IsDriving()) {
            const Facing wanted = type.id == UnitTypeId::kFlameTank ? RoundToEighth(direction) : direction;
            if (facing.current != wanted) TurnTo(wanted);
        }
    }
}

void Unit::AI() {
    // A new mission waits until the drive is over and the door shut. This test before the lower
    // levels lets an order take effect in this frame; the same test further down picks up a
    // mission assigned during it.
    if (!IsDriving() && door.state == DoorAnimator::kClosed) CommenceMission();
    TargetingVehicle::AI();
    if (!UnitIsLive(this)) return;
    // A vehicle on guard outside the playable area, with no team to bring it in, would stand there
    // unreachable. StopEverything comes first so that a carried flag is planted and does not
    // vanish with the vehicle.
    if (!InTeam() && GetMission() == Mission::Guard && !IsOffMap() && !InsideMapBounds(CoordToCell(coord))) {
        StopEverything();
        Delete();
        return;
    }
    if (IsType(kRocketLauncher) && ammo < type_->max_ammo) {
        if (IsDriving()) {
            // The countdown loses one frame per frame, so adding one each time holds it still:
            // with 200 frames left, it still has 200 left when the vehicle halts.
            reload.Set(reload.Remaining() + 1);
        } else if (reload.RunOut()) {
            ++ammo;
            // Rockets come back singly. The countdown starts again only while one is still
            // missing, so a launcher two short waits another 450 frames for the second.
            if (ammo < type_->max_ammo) reload.Set(kLauncherReload);
        }
    }
    if (IsType(kLandingCraft)) MarkOnMap(MarkMode::Changed);
    const bool every_sixteenth = (GameFrame % kMineralHealPause) == 0;
    // Health ratios run in 256ths, so the tank mends itself only up to half strength. GameFrame is
    // shared, so all such tanks gain their point in the same frame.
    if (IsType(kHeavyTank) && every_sixteenth && HealthRatio() < 128) ++strength;
    // This one mends up to full strength, but only while its cell is mineral land; a missing map
    // cell gives nothing.
    if (IsType(kMineralVehicle) && every_sixteenth && strength < type_->max_strength) {
        const Cell* here = UnitMapCell(CoordToCell(coord));
        if (here != nullptr && here->land == LandType::Mineral) ++strength;
    }
    // Shuts a door left open once no unloading is going on and no passenger is on the way. The
    // radio question stands last, so it is sent only when the door is open; Roger keeps the door
    // open.
    if (type_->HasCombatFlag(CombatTypeFlag::kTransporter)) {
        if (door.state != DoorAnimator::kClosed && GetMission() != Mission::Unload &&
            SendRadio(RadioMessage::TryingToBecomePassenger, nullptr) != RadioMessage::Roger) {
            CloseDoor();
        }
    }
    if (!IsDriving() && door.state == DoorAnimator::kClosed) CommenceMission();
    // BodyShift and TurretShift move the picture while this flag is set, so clearing it needs a
    // redraw to bring hull or turret back into place.
    if (HasCombatFlag(CombatFlag::kJustFired)) {
        SetCombatFlag(CombatFlag::kJustFired, false);
        MarkOnMap(MarkMode::Changed);
    }
    if (type_->HasOwnFlag(UnitOwnFlag::kAnimated)) {
        // A rate of 0 would leave the picture standing still, so the animation is set going again
        // from the stage it has reached.
        if (anim_stage.rate == 0) anim_stage.Set(anim_stage.stage, 2);
        const int32_t frames =
            type_->shape_data != nullptr ? KeyframeCount(static_cast<const uint8_t*>(type_->shape_data)) : 0;
        // With 10 keyframes the stage returns to 0 on reaching 9. A shape with one frame or none
        // is left out, as there is nothing to cycle through.
        if (frames > 1 && anim_stage.stage >= frames - 1) anim_stage.stage = 0;
    }
    if (type_->IsCreature() && CreatureMode() && (IsDriving() || HasMobileFlag(MobileFlag::kBiting))) {
        // Walking takes eight stages, as does the bite of the two types named here; other bites
        // take twelve. BodyFrame lays out its frames by the same 8 and 12, so the two must change
        // together.
        const bool short_cycle =
            IsDriving() || IsType(UnitTypeId::kTyrannosaur) || IsType(UnitTypeId::kRaptor);
        const int32_t last = short_cycle ? 7 : 11;
        if (anim_stage.stage > last) {
            // The bite ends with its last stage. Once the flag is clear, CanFireAt starts a new
            // bite the next time the target can be fired at.
            if (HasMobileFlag(MobileFlag::kBiting)) {
                SetMobileFlag(MobileFlag::kBiting, false);
                anim_stage.rate = 0;
            }
            anim_stage.stage = 0;
        }
    }
    if (cloak == CloakState::Cloaked && CarriesFlag()) Shimmer();
}

// ---------------------------------------------------------------------------------------------------
// Damage

DamageResult Unit::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // Hands on three times the strength left, so the hit destroys the boat unless the levels below
    // cut it to less than a third: with 200 left it is 600. The damage is a reference, so the
    // caller sees the raised value.
    if (IsType(kGunboat) && warhead == 4) damage = strength * 3;
    // Read before the damage is dealt, because a destroyed vehicle may lose its selection. The
    // crew and passengers who get out take over the selection.
    const bool was_selected = IsSelected() && IsOwnedByPlayer();
    const DamageResult result = TargetingVehicle::TakeDamage(damage, distance, warhead, source);
    if (result == DamageResult::Destroyed) {
        RespondToAttack(source);
        int32_t anim = type_->death_anim;
        // Rockets still on board blow up with the launcher: this animation also brings the
        // explosion below, which deals 200 around the wreck without naming a source. An empty
        // launcher dies like other vehicles.
        if (IsType(kRocketLauncher) && ammo > 0) anim = kExplodingDeathAnim;
        if (type_->IsCreature() && GameBuild::AtLeast(GameVersion::V120))
            PlaySoundAt(kCreatureDeathSound, coord);
        CreateAnim(anim, coord);
        if (anim == kExplodingDeathAnim) ExplosionDamage(coord, 200, nullptr, kFireWarhead);
        if (type_->max_strength > 400) FrontEnd().display_changed({DisplayPart::Shake, 3});
        const Coordinate where = coord;
        // The wreck gives up its cells first, so that the crew and passengers can be placed where
        // it stood.
        MarkOnMap(MarkMode::Lift);
        // One time in two a crew member gets out, but not from a vehicle with passengers. The coin
        // is tossed last, so the generator is drawn from only when the other conditions hold.
        if (type_->HasCombatFlag(CombatTypeFlag::kCrew) && cargo.count == 0 && RandomBetween(0, 1) == 0) {
            const bool armed = IsArmed();
            LetOutCrewSoldier(armed ? kSoldierCrew : kCivilianSurvivor, owner, !armed, where, was_selected);
        }
        // Everyone on a landing craft is lost with it, while other transports let their infantry
        // try to get out.
        if (IsType(kLandingCraft)) {
            KillPassengers(*this, source);
        } else {
            while (GameObject* passenger = CargoDetachFirst(cargo)) {
                // A detached passenger is in no list any more, so each must end up on the map or
                // be deleted. Those who are no infantry or find no room count as kills for the
                // source.
                if (passenger->IsInfantry() && passenger->PlaceOnMap(where, 0)) {
                    passenger->Scatter(0, true, ScatterScope::ByOptions);
                    if (was_selected) passenger->Select(VoiceReply::Spoken);
                } else {
                    passenger->RecordKill(source);
                    DeletePassenger(passenger);
                }
            }
        }
        if (IsType(kRadarVehicle)) {
            if (House* house = HouseAt(owner)) ScheduleHouseDestruction(*house);
        }
        // The vehicle is gone after this line, so only the local result may be used.
        Delete();
        return result;
    }
    if (result == DamageResult::None) return result;
    // Below half strength the vehicle burns, unless an animation is attached already, which keeps
    // each further hit from adding another fire. The type that heals on mineral land and the
    // creatures never burn here.
    if (HealthRatio() < 128 && !HasFlag(ObjectFlag::kAnimAttached) && !IsType(kMineralVehicle) &&
        !type_->IsCreature()) {
        CreateAttachedAnim(kBurnAnim, MakeCoord(CoordX(coord), CoordY(coord) - 84u), this);
    }
    if (IsType(kGunboat) && result == DamageResult::BelowHalf) {
        CreateAttachedAnim(kGunboatHitAnim, ScatterCoord(false, 64, coord), this);
    }
    const bool hostile = source != nullptr && !HousesAllied(owner, source->Owner());
    // From here on the vehicle answers the attack by itself. Those of a team or tethered to a
    // partner keep to their task, and those of a human player wait for orders unless the option
    // lets every side hit back.
    if (!InTeam() && !HasCombatFlag(CombatFlag::kTethered) && hostile &&
        (!HouseIsHuman(owner) || SpecialOptionOn(kSpecialEverySideHitsBack))) {
        // An unarmed vehicle may always try to run its attacker over. An armed one does so only
        // within 384, and not with a fire weapon; otherwise it leaves the matter to its gun.
        const bool close_enough = !IsArmed() || (CoordDistance(coord, source->CenterCoord()) < 384 &&
                                                 WeaponWarhead(type_->primary) != kFireWarhead);
        const int32_t level = BuildLevel;
        // In a single player game a harvester leaves its work to run someone over only above build
        // level 8 or with the tough computer option.
        const bool allowed = GameType != GameMode::Single || !IsType(kHarvester) || level > 8 ||
                             SpecialOptionOn(kSpecialToughComputer);
        if (close_enough && allowed && !SpecialOptionOn(kSpecialGentleComputer) && Crushes() &&
            source->IsCombatObject() && source->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable)) {
            AssignDestination(source->AsTarget());
            AssignMission(Mission::Move);
        } else if (IsType(kHarvester) && load > 0 && HealthRatio() < 128) {
            // A loaded harvester under half strength makes for a refinery instead. It changes its
            // mission only when one exists and answers Roger; otherwise it goes on as before.
            if (CombatObject* refinery = FindDockBuilding(kRefineryType, false)) {
                if (SendRadio(RadioMessage::ComeIn, refinery) == RadioMessage::Roger) {
                    AssignMission(Mission::Enter);
                }
            }
        }
    }
    // Asked apart from the reactions above, so it also holds for a harvester that has just set off
    // for a refinery or is tethered. The kind test makes the cast below valid.
    if (IsType(kHarvester) && !HouseIsHuman(owner) && source != nullptr && source->IsCombatObject()) {
        CallForHelp(*this, *static_cast<CombatObject*>(source));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Radio

RadioMessage Unit::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    switch (message) {
        case RadioMessage::OverAndOut:
            // With the contact gone there is nothing to return to, so the vehicle goes on guard
            // before the lower level handles the message.
            if (GetMission() == Mission::Return) AssignMission(Mission::Guard);
            return TargetingVehicle::ReceiveRadio(from, message, parameter);
        case RadioMessage::TryingToLoad: {
            // Only a carrier with room left leads the boarding talk below; every other case is
            // left to the lower level.
            if (!IsType(kCarrier) || cargo.count >= type_->MaxPassengers()) {
                return TargetingVehicle::ReceiveRadio(from, message, parameter);
            }
            // Called for its effects, its answer dropped: from here the carrier says Roger at each
            // step, and boarding moves on as the message comes again.
            TargetingVehicle::ReceiveRadio(from, message, parameter);
            // One passenger boards at a time, and only with the carrier at rest: a drive, a turn
            // or a tether already in place puts the next step off.
            if (IsDriving() || HasMobileFlag(MobileFlag::kRotating) || HasCombatFlag(CombatFlag::kTethered)) {
                return RadioMessage::Roger;
            }
            // Only a passenger that answers Roger is waiting to be told where to go; with any
            // other answer it is left alone.
            if (from == nullptr ||
                TransmitRadio(RadioMessage::NeedToMove, nullptr, from) != RadioMessage::Roger) {
                return RadioMessage::Roger;
            }
            CellNumber cell = 0;
            // Gives two results: the cell the passenger shall wait in, and the facing that turns
            // the carrier's door towards it. Cell 0 means no neighbour will do, and the contact is
            // broken off.
            const Facing toward = static_cast<Facing>(PickFreeAdjacentCell(from, cell));
            if (cell == 0) {
                TransmitRadio(RadioMessage::OverAndOut, nullptr, from);
                return RadioMessage::Roger;
            }
            int32_t where = static_cast<int32_t>(CellToTarget(cell));
            // The hull turns before the door moves. During the turn an open door is shut, because
            // BodyFrame has door pictures for two facings only.
            TurnTo(toward);
            if (HasMobileFlag(MobileFlag::kRotating)) {
                if (door.state != DoorAnimator::kClosed) CloseDoor();
            } else if (door.state != DoorAnimator::kOpen) {
                OpenDoor();
            }
            const RadioMessage answer = TransmitRadio(RadioMessage::MoveToLocation, &where, from);
            // This answer means the passenger already stands in its cell. With the door open as
            // well it is tethered and told to move once more, now to come aboard.
            if (answer == RadioMessage::NowWhat && door.state == DoorAnimator::kOpen) {
                int32_t self = static_cast<int32_t>(AsTarget());
                TransmitRadio(RadioMessage::TetherEstablished, &self, from);
                where = static_cast<int32_t>(CellToTarget(cell));
                // The parameter goes by pointer, so it is set afresh for this second order. A
                // passenger that sets out is taken from the selection; one that refuses is let go,
                // or it would hold up the carrier.
                if (TransmitRadio(RadioMessage::MoveToLocation, &where, from) == RadioMessage::Roger) {
                    from->Unselect();
                } else {
                    TransmitRadio(RadioMessage::OverAndOut, nullptr, from);
                }
            }
            return RadioMessage::Roger;
        }
        case RadioMessage::MayIBecomePassenger:
            // Only vehicles and soldiers of the carrier's own house may board, allies not
            // included, and only while there is room.
            if (type_->HasCombatFlag(CombatTypeFlag::kTransporter) && cargo.count < type_->MaxPassengers() &&
                from != nullptr && from->Owner() == owner) {
                return RadioMessage::Roger;
            }
            return RadioMessage::UnableToComply;
        case RadioMessage::ImAPassenger:
            // AttachToTransport tells the sender to leave the map and join the cargo.
            // OnCellEntered shows that step for a vehicle entering a building.
            if (cargo.count >= type_->MaxPassengers()) CloseDoor();
            return RadioMessage::AttachToTransport;
        case RadioMessage::BackupIntoRefinery:
            TargetingVehicle::ReceiveRadio(from, message, parameter);
            if (!HasMobileFlag(MobileFlag::kRotating) && facing.current != 160) {
                TurnTo(160);
            } else if (!IsDriving()) {
                // A row is 64 cells wide, so this is the cell directly above. On the top row the
                // subtraction leaves the grid, which the test below catches.
                const CellNumber north = static_cast<CellNumber>(CoordToCell(coord) - 64);
                if (CellOnMap(north)) {
                    StartTrack(kTrackLandingRun, CellToCoord(north));
                    SetSpeed(128);
                }
            }
            return RadioMessage::Roger;
        default: return TargetingVehicle::ReceiveRadio(from, message, parameter);
    }
}

// ---------------------------------------------------------------------------------------------------
// Cells

void Unit::OnCellEntered(bool arrived) {
    const CellNumber here = CoordToCell(coord);
    if (arrived) {
        // Docking comes before the other steps, because a vehicle that goes into a building leaves
        // the map and has no more business with the cell.
        if (HasCombatFlag(CombatFlag::kTethered) && GetMission() == Mission::Enter && contact != nullptr) {
            const Cell* cell = UnitMapCell(here);
            // The building in this cell must be the contact itself; another one is not asked for
            // entry. That also makes the cast to CombatObject below valid.
            if (cell != nullptr && CellBuildingOccupier(*cell) == contact) {
                const RadioMessage answer = SendRadio(RadioMessage::ImAPassenger, contact);
                if (answer == RadioMessage::Roger || answer == RadioMessage::AttachToTransport) {
                    auto* building = static_cast<CombatObject*>(contact);
                    // The vehicle leaves its cell and the map before it joins the cargo, so it is
                    // never in both at once. The return skips the rest, which would treat it as
                    // standing here.
                    MarkOnMap(MarkMode::Lift);
                    RemoveFromMap();
                    CargoAttach(building->cargo, this);
                    return;
                }
                // Refused at the door, the vehicle is forced off the building's cell so that it
                // does not block it.
                Scatter(0, true, ScatterScope::ByOptions);
            }
        } else if (HasCombatFlag(CombatFlag::kTethered) && contact != nullptr) {
            // A tethered vehicle that has got clear reports it. Told to run away, it looks for
            // another cell itself unless it has somewhere to go.
            if (SendRadio(RadioMessage::ImClear, contact) == RadioMessage::RunAway) {
                if (!TargetIsSet(destination)) Scatter(0, true, ScatterScope::ByOptions);
            } else if (IsType(kHarvester)) {
                // A harvester coming from its dock goes back to the field it remembered. The
                // memory is good for one trip and is cleared; without it the harvester just makes
                // room.
                if (TargetIsSet(home_target)) {
                    AssignMission(Mission::Harvest);
                    AssignDestination(home_target);
                    home_target = kNoTarget;
                } else if (!TargetIsSet(destination)) {
                    Scatter(0, true, ScatterScope::ByOptions);
                }
            }
        }
        if (HasMobileFlag(MobileFlag::kDeploying)) {
            Deploy();
            // Deploying can use up the vehicle, for example when it becomes a building.
            if (!UnitIsLive(this)) return;
        }
        // Applies to a vehicle that came from outside and stands outside again, either told to
        // leave or with its cargo delivered. The gunboat turns back, the others are deleted.
        if (IsArriving() && !InsideMapBounds(here) &&
            (HasTrackedFlag(TrackedFlag::kLeavingMap) || cargo.count == 0)) {
            if (IsType(kGunboat)) {
                AssignMission(Mission::Hunt);
                // A cell number holds the row above its low six bits and the column in them. With
                // the bounds starting at column 10 and 20 wide, a boat at column 9 is sent to
                // column 30, and one at column 30 back to column 9, both just outside.
                const int32_t row = here >> 6;
                const int32_t left = GameMap != nullptr ? GameMap->MapX() : 0;
                const int32_t width = GameMap != nullptr ? GameMap->MapWidth() : 64;
                if ((here & 63) <= left) {
                    AssignDestination(CellToTarget(static_cast<CellNumber>(row * 64 + left + width)));
                    SetDesiredFacing(facing, 64);
                } else {
                    AssignDestination(CellToTarget(static_cast<CellNumber>(row * 64 + left - 1)));
                    SetDesiredFacing(facing, 192);
                }
                SetSpeed(255);
                return;
            }
            // The cell lies outside the bounds, so the mark is forced. The vehicle is put on its
            // cell once more before it is stopped and deleted.
            ++ForcedPlacement;
            MarkOnMap(MarkMode::Put);
            --ForcedPlacement;
            StopEverything();
            Delete();
            return;
        }
    }
    // Driving over what stands in the cell can destroy the vehicle as well, hence the live test
    // straight after.
    CrushInCell(here, false, ScatterScope::ByOptions);
    if (!UnitIsLive(this)) return;
    if (HasMobileFlag(MobileFlag::kFullLook)) SetMobileFlag(MobileFlag::kFullLook, false);
    LookAround();
    if (arrived) {
        CommenceMission();
        if (SpecialOptionOn(kSpecialFireOnTheMove) &&
            (IsType(kSamLauncher) || IsType(kArtillery) || IsType(kRocketLauncher)) &&
            !TargetIsSet(destination) && !HasPath()) {
            // With this option the long-range types wait twice their rearm time after coming to
            // rest. The sum is held at 255 because rearm is a byte: a time of 150 would give 300
            // and wrap to 44.
            rearm = static_cast<uint8_t>(std::min(255, RearmTime(true) * 2));
        }
    }
    const Cell* cell = UnitMapCell(here);
    // A flag standing on a cell belongs to that cell's owner. Only another house's flag is picked
    // up, and only by a vehicle that carries none.
    if (cell != nullptr && !CarriesFlag() && (cell->flags & kCellHouseFlag) != 0 && cell->owner != owner) {
        if (House* flag_house = HouseAt(cell->owner)) HandFlagToUnit(*flag_house, false, this);
    }
    if (CarriesFlag()) {
        // When another house's vehicle carries off the player's own flag, the player sees the
        // ground around it at every cell and can follow it.
        if (carried_flag == LocalPlayerHouseId() && !IsOwnedByPlayer())
            RevealAroundForPlayer(here, type_->sight);
        const House* home = HouseAt(owner);
        // Bringing a captured flag to the vehicle's own flag cell decides the matter: the flag is
        // put down, and the house it belonged to is marked for destruction.
        if (arrived && home != nullptr && home->FlagHome() == here) {
            House* flag_house = HouseAt(carried_flag);
            if (flag_house != nullptr) PlantHouseFlag(*flag_house, false, here);
            carried_flag = kNoFlag;
            if (flag_house != nullptr) ScheduleHouseDestruction(*flag_house);
        }
    }
    TargetingVehicle::OnCellEntered(arrived);
}

// The drive's cells change: the vehicle is lifted off the map around the change, when it stands marked
// on it. While the tracked level has lifted it for a drive step it is left as it is, or it would be
// listed in a cell it is about to leave.
bool Unit::StartDrive(Coordinate where) {
    // Settled once for both halves, since the call between them may change the marks; lifting and
    // putting back must stay paired.
    const bool lift = !IsOffMap() && IsMarked();
    if (lift) MarkOnMap(MarkMode::Lift);
    const bool started = TargetingVehicle::StartDrive(where);
    if (lift) MarkOnMap(MarkMode::Put);
    return started;
}

bool Unit::StopDrive() {
    // Read before the drive ends, because afterwards IsDriving no longer tells. Without a drive no
    // cells change, and the vehicle stays marked.
    const bool lift = !IsOffMap() && IsMarked() && IsDriving();
    if (lift) MarkOnMap(MarkMode::Lift);
    const bool stopped = TargetingVehicle::StopDrive();
    if (lift) MarkOnMap(MarkMode::Put);
    return stopped;
}

void Unit::Scatter(Coordinate threat, bool forced, ScatterScope scope) {
    if (IsType(kGunboat) || IsType(kLandingCraft)) return;
    // Unless forced, a busy vehicle moves aside one time in four. The generator is drawn from only
    // for a busy one, so a new order of these tests would change its sequence.
    if (!forced && (TargetIsSet(target) || TargetIsSet(destination)) && RandomBetween(1, 4) != 1) return;
    int32_t base = 0;
    if (threat != 0) {
        // The direction from the threat to the vehicle leads away from it. The shift turns 0 to
        // 255 into eighths, and the random step spreads vehicles out: 64 gives 2, so 1, 2 or 3; a
        // result of -1 becomes 7 through the mask below.
        base = (CoordDirection(threat, coord) >> 5) + RandomBetween(-1, 1);
    } else {
        base = facing.current >> 5;
    }
    const CellNumber here = CoordToCell(coord);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t direction = (base + i) & 7;
        const int32_t next = PathStepCell(here, direction);
        // A negative cell lies beyond the grid, and one outside the playable area would be refused
        // by CanEnterCell in most cases, so both are passed over first.
        if (next < 0 || !InsideMapBounds(next)) continue;
        if (CanEnterCell(static_cast<CellNumber>(next), direction * 32) == PassResult::Free) {
            AssignDestination(CellToTarget(static_cast<CellNumber>(next)), scope);
        }
    }
}

int32_t Unit::PickFreeAdjacentCell(GameObject* object, CellNumber& cell) {
    // The hull facing for each of the eight neighbour directions, chosen so that the door looks at
    // that neighbour.
    static constexpr int32_t kFacingOut[8] = {128, 160, 224, 224, 32, 32, 32, 96};
    const CellNumber here = CoordToCell(coord);
    // Angles are read as signed bytes, so those past 127 count as negative: 192 is -64. Without an
    // object the cell behind the hull is preferred.
    const int32_t reference = static_cast<int8_t>(
        static_cast<uint8_t>(object != nullptr ? CoordFacing(coord, object->CenterCoord())
                                               : static_cast<Facing>(facing.current + 128)));
    int32_t best = 0;
    int32_t best_score = 0;
    bool any = false;
    for (int32_t index = 0; index < 8; ++index) {
        const int32_t next = PathStepCell(here, index);
        // A closed cell starts at -128 and reaches -64 at best, so it can never pass the test for
        // a positive score at the end.
        int32_t score = -128;
        if (next >= 0) {
            if (object != nullptr) {
                // The object's own cell counts as open to it, so one already waiting beside the
                // vehicle need not move.
                if (CoordToCell(object->coord) == next ||
                    object->CanEnterCell(static_cast<CellNumber>(next), -1) == PassResult::Free) {
                    score = 128;
                }
            } else {
                const Cell& neighbour = GameMap->CellAt(static_cast<CellNumber>(next));
                // With no particular object in mind the cell must suit a soldier of the house:
                // passable land, no vehicle, terrain or building, a free spot, and nobody there
                // who is not allied.
                bool open = LandRowOf(neighbour.land).speed[0] != 0 &&
                            (neighbour.occupancy &
                             (kOccupiedByVehicle | kOccupiedByTerrain | kOccupiedByBuilding)) == 0 &&
                            (neighbour.occupancy & kOccupancySpots) != kOccupancySpots;
                for (GameObject* other = neighbour.occupiers; open && other != nullptr; other = other->next) {
                    if (!HousesAllied(owner, other->Owner())) open = false;
                }
                if (open) score = 128;
            }
        }
        const int32_t direction = static_cast<int8_t>(static_cast<uint8_t>(index * 32));
        // The nearer to the wanted direction the better, with the two lower diagonals favoured and
        // the cell below avoided. For an object due east (64), the east cell scores 128 and the
        // southeast one 128 - 32 + 64 = 160; if open, it wins and the hull turns to 224.
        score -= std::abs(reference - direction);
        if (index == 4) score -= 100;
        if (index == 3 || index == 5) score += 64;
        // The first cell is taken whatever its score, so the best score always belongs to a real
        // cell. On a tie the earlier direction stays.
        if (!any || score > best_score) {
            best = index;
            best_score = score;
            any = true;
        }
    }
    // No open cell scored above zero. Cell 0 is the sign for this, and callers must test it before
    // they use the facing.
    if (best_score <= 0) {
        cell = 0;
        return 128;
    }
    cell = static_cast<CellNumber>(PathStepCell(here, best));
    return kFacingOut[best];
}

// Rules out the cell by map, overlay and land first, then lets each object in it raise the answer,
// and reads the occupancy bits only when no object has settled the matter. The facing given is not
// used.
PassResult Unit::CanEnterCell(CellNumber cell, int32_t /*facing*/) const {
    if (!CellOnMap(cell) || GameMap == nullptr) return PassResult::Blocked;
    if (IsType(kGunboat)) return PassResult::Free;
    // Once a unit has entered the playable map it stays inside it; one still on its way in (placed
    // outside the bounds by a delivery, or in transit) may cross the cells outside.
    if (HasCombatFlag(CombatFlag::kPlaced) && !IsArriving() && ScenarioSetupDepth == 0 &&
        !GameMap->InMapBounds(cell)) {
        return PassResult::Blocked;
    }
    const Cell& place = GameMap->CellAt(cell);
    if (const OverlayTypeRow* overlay = OverlayRowOf(place.overlay)) {
        // Vehicles of the computer keep away from crates; those of a human player drive on to the
        // land and occupant tests.
        if ((overlay->flags & kOverlayCrate) != 0 && !HouseIsHuman(owner)) return PassResult::Blocked;
        if ((overlay->flags & kOverlayWall) != 0) {
            const WarheadInfo* warhead = WarheadAt(WeaponWarhead(type_->primary));
            // Only a computer's vehicle may plan to shoot its way through, with a warhead that
            // harms this kind of wall, and not through an ally's. For a human player a wall
            // blocks, so the path leads round it.
            const bool breaks =
                warhead != nullptr &&
                ((overlay->flags & kOverlayWooden) != 0 ? warhead->wooden_walls : warhead->walls) != 0;
            if (breaks && !HouseIsHuman(owner) && !HousesAllied(owner, place.owner))
                return PassResult::Breakable;
            return PassResult::Blocked;
        }
    }
    // The column picks the vehicle's speed from the land's row, which holds one per way of moving.
    // A speed of 0 means that it cannot cross this land.
    const int32_t column = Locomotion();
    if (column < 0 || column > 6 || LandRowOf(place.land).speed[column] == 0) return PassResult::Blocked;
    PassResult result = PassResult::Free;
    // The two marks part what has to be waited for or fought from what can be run over. The
    // occupancy bits at the end are read only if no object of the first sort was met.
    bool crushable_met = false;
    bool object_met = false;
    // Relies on the numeric order of PassResult, where a higher value is a greater hindrance: the
    // worst occupant decides, in whatever order they are listed.
    auto raise = [&result](PassResult at_least) {
        if (static_cast<uint8_t>(at_least) > static_cast<uint8_t>(result)) result = at_least;
    };
    for (const GameObject* other = place.occupiers; other != nullptr; other = other->next) {
        if (other == this || !other->IsActive()) continue;
        // The partner in a tether, or a repair facility in contact, must let the vehicle in. It is
        // still noted as met, so that its occupancy bits do not close the cell below.
        if (other == contact &&
            (HasCombatFlag(CombatFlag::kTethered) ||
             (other->Kind() == ObjectKind::Building &&
              static_cast<const CombatObject*>(other)->CombatTypeOf()->id == kRepairFacility))) {
            object_met = true;
            continue;
        }
        const bool allied = HousesAllied(owner, other->Owner());
        if (allied) {
            object_met = true;
            const ObjectKind kind = other->Kind();
            const bool mover = kind == ObjectKind::Unit || kind == ObjectKind::Infantry;
            const auto* mobile = mover ? static_cast<const MobileUnit*>(other) : nullptr;
            if (mobile != nullptr && TargetIsSet(mobile->destination)) {
                // A friend on the move will clear the cell, so waiting is enough. If the two come
                // head on within 512, both would wait for good, so the cell is closed: theirs 2
                // and ours 6 match, as (2 + 4) & 7 is 6.
                raise(PassResult::FriendMoving);
                const int32_t theirs = mobile->facing.current >> 5;
                const int32_t ours = facing.current >> 5;
                if (((theirs + 4) & 7) == ours && CoordDistance(coord, other->coord) < 512)
                    raise(PassResult::Blocked);
            } else {
                // A building will not go away, while a parked friend can be asked to.
                raise(kind == ObjectKind::Building ? PassResult::Blocked : PassResult::FriendParked);
            }
            continue;
        }
        const bool cloaked =
            other->IsCombatObject() && static_cast<const CombatObject*>(other)->cloak == CloakState::Cloaked;
        // Comes before the tests for crushing and shooting, so a cloaked enemy is never reported
        // as something to run over or fire at.
        if (cloaked) {
            object_met = true;
            raise(PassResult::HiddenEnemy);
            continue;
        }
        // Does not raise the answer: what can be run over is no obstacle unless something else
        // shares the cell.
        if (Crushes() && other->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable)) {
            crushable_met = true;
            continue;
        }
        object_met = true;
        // An enemy can be shot out of the way, but not by an unarmed vehicle. Terrain gives way
        // only if it burns and the primary weapon has the fire warhead.
        raise(PassResult::Breakable);
        if (!IsArmed()) {
            raise(PassResult::Blocked);
        } else if (other->Kind() == ObjectKind::Terrain) {
            const bool burns = other->TypeOf()->HasFlag(ObjectTypeFlag::kFlammable) &&
                               WeaponWarhead(type_->primary) == kFireWarhead;
            if (!burns) raise(PassResult::Blocked);
        }
    }
    if (object_met) return result;
    if (crushable_met) {
        // With only crushable objects listed, a vehicle bit shows that some vehicle has claimed
        // the cell without standing in it, so the answer is to wait.
        return (place.occupancy & kOccupiedByVehicle) != 0 ? PassResult::FriendMoving : PassResult::Free;
    }
    // From here no object was met, though bits may be set. A claim by a vehicle or by an ally's
    // soldiers is waited for; an enemy's is driven over or, without that ability, fought if the
    // vehicle is armed.
    if (place.occupancy == 0) return PassResult::Free;
    if ((place.occupancy & kOccupiedByVehicle) != 0 || HousesAllied(owner, place.owner))
        return PassResult::FriendMoving;
    if (Crushes()) return PassResult::Free;
    return IsArmed() ? PassResult::Breakable : PassResult::Blocked;
}

// ---------------------------------------------------------------------------------------------------
// Orders

MouseAction::Code Unit::ActionOnObject(GameObject* object) const {
    MouseAction::Code action = TargetingVehicle::ActionOnObject(object);
    if (object == nullptr) return action;
    if (action == MouseAction::kAttack && !CanOrderAttack()) {
        // A vehicle that cannot be ordered to attack can still run over a crushable enemy, so the
        // pointer offers a move; otherwise only a selection is left.
        action = Crushes() && object->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable) ? MouseAction::kMove
                                                                                    : MouseAction::kSelect;
    }
    if (action == MouseAction::kSelf) {
        // Asked as Deploy asks, with the vehicle off its own cell; but without lifting it, since the
        // pointer asks this on one machine only, and the lift would reorder its cell's occupiers there.
        const bool deploys = IsType(kBaseVehicle) && YardFitsFrom(CoordToCell(coord));
        // A click on the vehicle itself needs something to do: a base that fits here, or
        // passengers to let out. Otherwise it is a plain selection.
        if (!deploys && !(type_->HasCombatFlag(CombatTypeFlag::kTransporter) && cargo.count > 0)) {
            action = MouseAction::kSelect;
        }
    }
    if (IsOwnedByPlayer() && object->Kind() == ObjectKind::Building && HousesAllied(owner, object->Owner()) &&
        object != this) {
        auto* self = const_cast<Unit*>(this);
        auto* building = static_cast<RadioObject*>(object);
        // Asks the building whether it would take the vehicle in; the cast is needed because
        // sending is not const. Only an allied building is asked, and only on its owner's machine.
        if (self->TransmitRadio(RadioMessage::MayIBecomePassenger, nullptr, building) ==
            RadioMessage::Roger) {
            return MouseAction::kEnter;
        }
        const auto* combat = static_cast<const CombatObject*>(object);
        // A repair facility is offered as a goal only when it is free, with neither a contact nor
        // a vehicle inside.
        if (action == MouseAction::kSelect && combat->CombatTypeOf()->id == kRepairFacility &&
            building->contact == nullptr && combat->cargo.count == 0) {
            return MouseAction::kMove;
        }
    }
    return action;
}

MouseAction::Code Unit::ActionOnCell(CellNumber cell) const {
    const MouseAction::Code action = TargetingVehicle::ActionOnCell(cell);
    const Cell* place = UnitMapCell(cell);
    // Only a plain move becomes harvesting, so an action the lower level has already chosen for
    // another reason stays.
    if (action == MouseAction::kMove && type_->IsHarvester() && place != nullptr &&
        place->land == LandType::Mineral) {
        return MouseAction::kHarvest;
    }
    return action;
}

void Unit::CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) {
    // Things may have changed since the order was given, so it is checked against what the vehicle
    // can do now. Entering falls back to a move, capture and sabotage to an attack, and the rest
    // to nothing.
    if (action != ActionOnObject(object)) {
        if (action == MouseAction::kEnter) {
            action = MouseAction::kMove;
        } else if (action == MouseAction::kCapture || action == MouseAction::kSabotage) {
            action = MouseAction::kAttack;
        } else {
            action = MouseAction::kNone;
        }
    }
    TargetingVehicle::CommandOnObject(action, object, reply);
}

// For biting types a permitted shot first starts the bite and answers NotReady; from stage 4 on
// the shot is let through. The call thus changes the vehicle although it is const, so it must not
// be used merely to ask.
FireResult Unit::CanFireAt(Target aim, int32_t weapon) const {
    const FireResult result = TargetingVehicle::CanFireAt(aim, weapon);
    if (result != FireResult::Ok || !type_->HasOwnFlag(UnitOwnFlag::kBiter)) return result;
    auto* self = const_cast<Unit*>(this);
    if (!HasMobileFlag(MobileFlag::kBiting)) {
        self->SetMobileFlag(MobileFlag::kBiting, true);
        self->anim_stage.Set(0, static_cast<uint8_t>(SpeedScaled(2)));
        return FireResult::NotReady;
    }
    return anim_stage.stage < 4 ? FireResult::NotReady : FireResult::Ok;
}

void Unit::StopEverything() {
    // The house is read before the mark is cleared, since the mark is the only record of whose
    // flag it is. The flag then stays in the cell where the vehicle stopped.
    if (CarriesFlag()) {
        House* flag_house = HouseAt(carried_flag);
        carried_flag = kNoFlag;
        if (flag_house != nullptr) PlantHouseFlag(*flag_house, false, CoordToCell(coord));
    }
    TargetingVehicle::StopEverything();
}

const uint8_t* Unit::RemapTable() const {
    if (IsType(kHarvester) || IsType(kBaseVehicle)) {
        return HouseColorRemapOf(owner, flash.Toggled());
    }
    return TargetingVehicle::RemapTable();
}

int32_t Unit::CrewType() const {
    if (IsArmed()) return TargetingVehicle::CrewType();
    // Drawn afresh at each call, so two calls for the same unarmed vehicle may differ.
    return RandomBetween(0, 1) == 0 ? kCivilianCrew : kCivilianSurvivor;
}

int32_t Unit::PipCount() const {
    if (type_->HasCombatFlag(CombatTypeFlag::kTransporter)) return cargo.count;
    // Scales the load to seven pips with rounding. Half full gives 128 * 7 + 128 = 1024, so 4
    // pips; full gives 1920 / 256, so 7.
    if (type_->IsHarvester()) return (load * 256 / kHarvesterCapacity * 7 + 128) / 256;
    return 0;
}

void Unit::Speak(const int8_t* effects, int32_t count) {
    // The second number is negative and differs for each vehicle: pool index 0 gives -1, index 4
    // gives -5.
    PlayVoice(effects[VoicePick(count)], -1 - UnitPool.PoolIndexOf(this));
}

void Unit::VoiceSelect() {
    // Creatures have no crew to answer, so they never use the lists above. In games below V120
    // they stay silent.
    if (type_->IsCreature()) {
        static constexpr int8_t kYes[] = {kCreatureYes};
        if (GameBuild::AtLeast(GameVersion::V120)) Speak(kYes, 1);
        return;
    }
    Speak(kSelectVoices, 6);
}

void Unit::VoiceMove() {
    if (type_->IsCreature()) {
        static constexpr int8_t kMoveOut[] = {kCreatureMoveOut};
        if (GameBuild::AtLeast(GameVersion::V120)) Speak(kMoveOut, 1);
        return;
    }
    Speak(kMoveVoices, 6);
}

void Unit::VoiceAttack() {
    if (type_->IsCreature()) {
        static constexpr int8_t kMoveOut[] = {kCreatureMoveOut};
        if (GameBuild::AtLeast(GameVersion::V120)) Speak(kMoveOut, 1);
        return;
    }
    Speak(kAttackVoices, 5);
}

void Unit::AttachFlag(HouseId house) {
    // A vehicle carries one flag at most, and the value that stands for no flag must not be stored
    // as a house.
    if (IndexOf(house) == kNoFlag.Byte() || IndexOf(house) < 0 || CarriesFlag()) return;
    carried_flag = house;
    MarkOnMap(MarkMode::Changed);
}

// Only takes the flag off the vehicle. Planting it somewhere is up to the caller.
void Unit::DetachFlag() {
    if (!CarriesFlag()) return;
    carried_flag = kNoFlag;
    MarkOnMap(MarkMode::Changed);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

bool Unit::HarvestingInPlace() const {
    // The harvesting frames fit only a vehicle at rest with its hull settled; otherwise the normal
    // hull frames are shown.
    return HasTrackedFlag(TrackedFlag::kHarvesting) && facing.current == facing.desired &&
           !TargetIsSet(destination) && !IsDriving();
}

int32_t Unit::BodyFrame() const {
    const int32_t h = FacingToFrame32[facing.current];
    const int32_t t = FacingToFrame32[turret.current];
    const int32_t hull_eighth = ((facing.current + 16) >> 5) & 7;
    if (IsType(kGunboat)) {
        // The gunboat's shape holds hull and turret together, so the turret picks one of 32
        // frames, an eastward hull adds 96, and each damage step 32. Turret at 0, hull east and a
        // ratio of 60 give 0 + 96 + 64 = 160.
        int32_t frame = (32 - t) % 32;
        if (hull_eighth >= 1 && hull_eighth <= 3) frame += 96;
        if (HealthRatio() < 128) frame += 32;
        if (HealthRatio() < 64) frame += 32;
        return frame;
    }
    if (HarvestingInPlace()) {
        static constexpr int32_t kHarvestOffset[6] = {0, 1, 2, 3, 2, 1};
        // Eight harvest directions of four frames each.
        return (((32 - h) % 32 + 2) / 4 % 8) * 4 + 32 + kHarvestOffset[anim_stage.stage % 6];
    }
    if (type_->HasOwnFlag(UnitOwnFlag::kAnimated)) return anim_stage.stage;
    if (type_->IsCreature()) {
        // Frames run against the facing, hence 8 minus the eighth. Standing uses 0 to 7, walking
        // eight per direction from 16, biting from 80. At facing 64 the direction is 6, so walking
        // stage 3 gives 3 + 16 + 48 = 67.
        const int32_t d = (8 - (facing.current >> 5)) % 8;
        if (HasMobileFlag(MobileFlag::kBiting)) {
            const int32_t k = IsType(UnitTypeId::kTyrannosaur) || IsType(UnitTypeId::kRaptor) ? 8 : 12;
            return d * k + anim_stage.stage + 80;
        }
        if (IsDriving()) return anim_stage.stage + 16 + 8 * d;
        return d;
    }
    // The door pictures exist for facings 32 and 224 only, starting at frames 32 and 35; at other
    // facings the hull is drawn as if shut.
    if (door.state != DoorAnimator::kClosed && (facing.current == 32 || facing.current == 224)) {
        return (facing.current == 32 ? 32 : 35) + door.DrawStage();
    }
    // The shape turns the other way from the facings: step 8 is frame 24. The remainder brings
    // step 0 to frame 0 instead of 32.
    return (32 - h) % 32;
}

int32_t Unit::TurretFrame() const {
    // Watercraft have their turret drawn into the hull frames, so like vehicles without one they
    // give -1 and Draw leaves the turret out.
    if (!type_->HasCombatFlag(CombatTypeFlag::kTurret) || type_->HasOwnFlag(UnitOwnFlag::kWaterCraft))
        return -1;
    int32_t frame = (32 - FacingToFrame32[turret.current]) % 32 + 32;
    // The launcher's turret shows its rockets in three sets of 32 frames: from 32 with two or
    // more, from 64 with one, from 96 when empty.
    if (IsType(kRocketLauncher)) {
        if (ammo <= 0) {
            frame += 64;
        } else if (ammo == 1) {
            frame += 32;
        }
    }
    return frame;
}

void Unit::BodyShift(int32_t& dx, int32_t& dy) const {
    dx = 0;
    dy = 0;
    if (IsType(kArtillery) && HasCombatFlag(CombatFlag::kJustFired)) {
        // Artillery aims with its hull, so the hull itself jumps a pixel against the facing: aimed
        // up, it moves one down.
        const PixelOffset& shift = kRecoilOffsets[FacingToFrame32[facing.current]];
        dx = shift.x;
        dy = shift.y;
    }
}

void Unit::TurretShift(int32_t& dx, int32_t& dy) const {
    dx = 0;
    dy = 0;
    if (HasCombatFlag(CombatFlag::kJustFired)) {
        // The recoil goes by the turret's facing, but the mount below by the hull's, since the
        // first follows the shot and the second the place of the turret on the vehicle.
        const PixelOffset& shift = kRecoilOffsets[FacingToFrame32[turret.current]];
        dx += shift.x;
        dy += shift.y;
    }
    if (IsType(kRocketLauncher) || IsType(kSamLauncher)) {
        const PixelOffset& shift = kMountOffsets[FacingToFrame32[facing.current]];
        dx += shift.x;
        dy += shift.y;
    }
    if (IsType(kJeep) || IsType(UnitTypeId::kBuggy)) dy -= 4;
}

void Unit::Draw(int32_t x, int32_t y, int32_t window) {
    const auto* shape = static_cast<const uint8_t*>(type_->shape_data);
    if (shape == nullptr) return;
    // At this level the hull, wake and turret are not drawn at all. The flag and the lower level's
    // drawing still follow, so a carried flag shows even then.
    if (CloakLevel(false) != 5) {
        const int32_t hull_eighth = ((facing.current + 16) >> 5) & 7;
        const bool eastward = hull_eighth >= 1 && hull_eighth <= 3;
        if (IsType(kGunboat) && WakeShape != nullptr) {
            // The wake has six frames per heading: 0 to 5 going east, 6 to 11 going west.
            const int32_t frame = anim_stage.stage % 6 + (eastward ? 0 : 6);
            FrontEnd().draw_shape(WakeShape, frame, eastward ? x - 1 : x + 3, y + 3, window, 0, nullptr,
                                  nullptr);
        }
        int32_t dx = 0;
        int32_t dy = 0;
        BodyShift(dx, dy);
        DrawCloaked(*this, shape, BodyFrame(), x + dx, y + dy, window);
        if (type_->HasOwnFlag(UnitOwnFlag::kRadarDish)) {
            // The dish turns with the game frame and not with the turret's facing, so all dishes
            // turn in step.
            DrawCloaked(*this, shape, 32 + static_cast<int32_t>(GameFrame % 32), x, y - 5, window);
        }
        const int32_t turret_frame = TurretFrame();
        if (turret_frame >= 0) {
            // Sets both shifts to zero before it adds its own, so the hull's recoil is not carried
            // over to the turret.
            TurretShift(dx, dy);
            DrawCloaked(*this, shape, turret_frame, x + dx, y + dy, window);
        }
    }
    if (CarriesFlag()) {
        const uint8_t* flag = FlagShape();
        // The colours are those of the flag's own house, not of the vehicle that carries it.
        const uint8_t* remap = HouseColorRemapOf(carried_flag, false);
        if (flag != nullptr) {
            FrontEnd().draw_shape(flag, static_cast<int32_t>(GameFrame % 14), x, y, window, 0x100 | 0x200,
                                  remap, nullptr);
        }
    }
    TargetingVehicle::Draw(x, y, window);
}

// ---------------------------------------------------------------------------------------------------
// The scenario section

void ReadUnits(const char* scenario_text) {
    for (const SectionLine& line : ReadSectionLines("UNITS", scenario_text, "\r\n")) {
        // The fields are house, type, strength, cell, facing, mission and trigger. Text after a
        // seventh comma is dropped, and missing fields stay empty, which reads as 0 for the
        // numbers.
        std::string fields[7];
        size_t field = 0;
        for (const char c : line.value) {
            if (c == ',') {
                if (++field == 7) break;
            } else {
                fields[field] += c;
            }
        }
        const HouseId house = HouseTypeFromName(fields[0].c_str());
        const int32_t type = UnitTypeFromName(fields[1].c_str());
        if (house == HouseId::kNone || type < 0) continue;
        // Strength is given in 256ths of the type's maximum, so the limits keep a vehicle from
        // starting above full strength or below zero.
        const int64_t share = std::clamp<int64_t>(std::atoll(fields[2].c_str()), 0, 256);
        const int32_t cell = std::atoi(fields[3].c_str());
        const Facing facing_value = static_cast<Facing>(std::atoi(fields[4].c_str()));
        const Mission mission = MissionFromName(fields[5].c_str());
        if (!CellOnMap(cell)) continue;
        Unit* unit = CreateUnit(type, house);
        if (unit == nullptr) continue;
        if (!unit->PlaceOnMap(CellToCoord(static_cast<CellNumber>(cell)), facing_value)) {
            unit->Delete();
            continue;
        }
        // The trigger counts this holder only once it stands on the map.
        if (Trigger* trigger = FindTriggerByName(fields[6].c_str())) {
            unit->trigger = trigger;
            ++trigger->holders;
        }
        // Adding 128 rounds to the nearest point: a maximum of 150 with a share of 100 is 58.6 and
        // becomes 59.
        unit->strength =
            static_cast<uint16_t>((static_cast<int64_t>(unit->Type().max_strength) * share + 128) / 256);
        // In other game modes a computer's vehicle ignores the mission in the text and picks its
        // own idle behaviour.
        if (GameType == GameMode::Single || HouseIsHuman(house)) {
            unit->AssignMission(mission);
            unit->CommenceMission();
        } else {
            unit->EnterIdleMode(true);
        }
        if (type == kGunboat) {
            // The gunboat starts westward whatever the text says, towards the column just outside
            // the left edge. There OnCellEntered turns it round, and so it patrols its row.
            unit->facing.current = 192;
            unit->facing.desired = 192;
            unit->AssignMission(Mission::Hunt);
            const int32_t left = GameMap != nullptr ? GameMap->MapX() : 0;
            unit->AssignDestination(CellToTarget(static_cast<CellNumber>((cell / 64) * 64 + left - 1)));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Making the objects of a type.

bool UnitType::CreateAndPlace(HouseId house, CellNumber cell) const {
    if (!CellOnMap(cell)) return false;
    Unit* unit = CreateUnit(id, house);
    if (unit == nullptr) return false;
    // A vehicle that finds no place must be deleted here, or its pool slot would stay taken.
    // PlaceOnMap rounds the random facing to an eighth.
    if (!unit->PlaceOnMap(CellToCoord(cell), static_cast<Facing>(RandomBetween(0, 254)))) {
        unit->Delete();
        return false;
    }
    return true;
}

// The vehicle is not on the map yet, and the answer is null when the pool is full.
GameObject* UnitType::CreateObject(HouseId house) const { return CreateUnit(id, house); }
