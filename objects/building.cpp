/*
 * Carries a building from its creation to its removal. PlaceOnMap registers it with its house,
 * OnConstructed adds its drain and storage, AI steps it frame by frame, and RemoveFromMap takes
 * its contributions back. Several steps may delete the building, so AI notes its pool slot first
 * and asks it before going on. Animation and missions meet in the kAnimDone flag, which
 * StepAnimation raises and MissionConstruction waits for. Products go from the factory through
 * ExitObject, whose result tells StepProduct what to do next. The global counters
 * ScenarioSetupDepth and ForcedPlacement relax placement rules while they are above 0.
 */
#include "objects/building.h"

#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/coordinate_math.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/infantry_type.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "world/base_plan.h"
#include "world/cell_map.h"
#include "world/event_lists.h"
#include "world/front_end_services.h"
#include "world/game_event.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/overlay.h"
#include "world/plans_state.h"
#include "world/reinforce.h"
#include "world/smudge.h"

namespace {

// An aircraft put down on its pad: its altitude becomes 0.
void SetDown(CombatObject& craft) {
    if (Aircraft* aircraft = AsAircraft(&craft)) aircraft->altitude = 0;
}

// Moves x and y separately and packs them again, so that a negative step in one cannot borrow from
// the other.
Coordinate Offset(Coordinate c, int32_t dx, int32_t dy) {
    return MakeCoord(static_cast<uint32_t>(CoordX(c) + dx), static_cast<uint32_t>(CoordY(c) + dy));
}

int32_t SpeedScaled(int32_t frames) { return FrontEnd().speed_scaled_delay(frames); }

HouseId SideOf(HouseId house) { return HouseActsLike(house); }

// Asks for the list of what the house may build to be worked out again. It is called wherever a
// building comes, goes or is discovered.
void HouseChanged(HouseId house) {
    if (House* side = HouseAt(house)) side->Set(HouseFlag::kRecheckBuildables, true);
}

void Sound(const char* name, Coordinate at) { PlaySoundNamed(name, at); }

}  // namespace

// Being noexcept, a null from a full pool makes the new expression yield null without running the
// constructor. CreateAndPlace relies on that for its null test.
void* Building::operator new(size_t /*size*/) noexcept { return BuildingPool.AllocateFromPool(); }

void Building::operator delete(void* element) {
    // The object's life has ended; its slot keeps the cleared active flag for those who look at it.
    static_cast<Entity*>(static_cast<Building*>(element))->active = 0;
    BuildingPool.FreeToPool(element);
}

namespace {

// True while the building in pool slot `index` still stands: its slot in use and the object active.
inline bool LiveInSlot(const Building& building, int32_t index) {
    // The index is tested first, so a negative one is not cast to a huge slot number.
    return index >= 0 && BuildingPool.SlotInUse(static_cast<uint32_t>(index)) && building.IsActive();
}

}  // namespace

bool Building::IsLive() const { return LiveInSlot(*this, BuildingPool.PoolIndexOf(this)); }

// The type id must name a real building type, since the body reads through type at once. The
// house's count of live buildings raised here is lowered again by the destructor.
Building::Building(int32_t type_id, HouseId house)
    : CombatObject(house),
      type(BuildingTypeAt(type_id)),
      countdown{static_cast<int32_t>(GameFrame), 0},
      last_attacker(static_cast<uint8_t>(house)),
      exit_countdown{static_cast<int32_t>(GameFrame), 0} {
    // The side whose types this building can produce. The FindFactory functions compare it with a
    // type's owners, not with the house that holds the building.
    design_side = SideOf(house);
    if (House* side = HouseAt(house)) side->AddLiveBuildings(1);
    // The bit is set for types without the double shot, not for those with it.
    if (!type->HasCombatFlag(CombatTypeFlag::kDoubleShot)) discovery |= DiscoveryFlag::kDoubleShot;
    strength = type->max_strength;
    ammo = type->max_ammo;
    const int8_t id = type->id;
    // These two types keep their design side whoever owns them, as the next two do for the other
    // side. A kWeap made for kBadGuy gets design side kGoodGuy and kForeign, and so builds
    // kGoodGuy types. The test is on the house itself, not on the side it acts like.
    if ((id == BuildingId::kAfld || id == BuildingId::kHand) && house != HouseId::kBadGuy) {
        design_side = HouseId::kBadGuy;
        building_flags |= BuildingFlag::kForeign;
    }
    if ((id == BuildingId::kWeap || id == BuildingId::kPyle) && house != HouseId::kGoodGuy) {
        design_side = HouseId::kGoodGuy;
        building_flags |= BuildingFlag::kForeign;
    }
    // The kNone test matters when there is no local player: both ids could then be kNone and would
    // match.
    SetCombatFlag(CombatFlag::kPlayerOwned, house == LocalPlayerHouseId() && house != HouseId::kNone);
}

Building::~Building() {
    // RemoveFromMap returns at once for a building that is off the map, so one removed before its
    // deletion, as in AI, is not taken from its house twice.
    if (GameRunning && type != nullptr) {
        if (House* side = HouseAt(owner)) side->AddLiveBuildings(-1);
        RemoveFromMap();
    }
}

Target Building::AsTarget() const { return TargetOfPoolElement(TargetKind::Building, this); }

// ---------------------------------------------------------------------------------------------------
// Coordinates.

Coordinate Building::CenterCoord() const {
    int32_t x = 0;
    int32_t y = 0;
    BuildingCentreOffset(type->size, x, y);
    return Offset(coord, x, y);
}

// The point where an aircraft is set down, measured from the building's corner. ExitObject and
// OnConstructed both place aircraft here.
Coordinate Building::DockingCoord() const {
    if (type->id == BuildingId::kHpad) return Offset(coord, 256, 192);
    if (type->id == BuildingId::kAfld) return Offset(coord, 192, 320);
    return CenterCoord();
}

Coordinate Building::SortCoord() const {
    const BuildingType& t = *type;
    if (t.id == BuildingId::kFix) return coord;
    int32_t x = 0;
    int32_t y = 0;
    BuildingCentreOffset(t.size, x, y);
    // The others sort a third of their height below the centre, in one step from the corner.
    if (t.id != BuildingId::kPyle && t.id != BuildingId::kProc) y += BuildingSizeThirdHeight(t.size);
    return Offset(coord, x, y);
}

// MoveCoord takes a distance, a direction and a starting point. Each case starts from the centre
// and first goes up, by 168 for kObli and 48 for the others.
Coordinate Building::FiringCoord() const {
    const Coordinate centre = CenterCoord();
    if (type->id == BuildingId::kObli) return MoveCoord(24, 192, MoveCoord(168, 0, centre));
    const Coordinate raised = MoveCoord(48, 0, centre);
    if (type->id == BuildingId::kGun || type->id == BuildingId::kSam)
        return MoveCoord(128, facing.current, raised);
    // The types that do not turn shoot from a point 64 nearer to the target. The two above follow
    // their facing instead, with or without a target.
    if (TargetIsSet(target)) return MoveCoord(64, CoordFacing(raised, TargetToCoord(target)), raised);
    return raised;
}

PassResult Building::CanEnterCell(CellNumber cell, int32_t /*facing*/) const {
    return type->CanPlaceAt(cell) ? PassResult::Free : PassResult::Blocked;
}

CellNumber Building::ExitApronCell() const {
    // A map row has 64 cells, so 63 further on is one row down and one column left. From cell 1000
    // (row 15, column 40) this gives 1063 (row 16, column 39).
    return static_cast<CellNumber>(CoordToCell(CenterCoord()) + 63);
}

// ---------------------------------------------------------------------------------------------------
// Placing and marking.

namespace {

// Counts on the wall types and their overlays running in the same order: kSbag gives overlay 1,
// the type after it 2.
int8_t WallOverlayOf(int8_t id) { return static_cast<int8_t>(id - BuildingId::kSbag + 1); }

}  // namespace

// On false the building still exists and belongs to the caller. On true a wall has already deleted
// itself, so the caller must not touch the object again unless it knows the type is no wall.
bool Building::PlaceOnMap(Coordinate where, Facing facing_value) {
    const CellNumber cell = CoordToCell(where);
    if (type->Has(BuildingTypeFlag::kWall)) {
        if (CanEnterCell(cell, -1) != PassResult::Free) return false;
        if (!CreateOverlay(WallOverlayOf(type->id), cell, owner)) return false;
        // The cell's owner is what remains of a wall's house once the object is gone.
        // PlacementTouchesBase reads it, so walls extend the base.
        if (GameMap != nullptr) GameMap->CellAt(cell).owner = owner;
        // The contact is ended while there is still an object to send the message.
        TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
        delete this;
        return true;
    }
    if (!CombatObject::PlaceOnMap(where, facing_value)) return false;
    if (House* side = HouseAt(owner)) {
        CensusMasks& census = side->Census(CensusClass::Building);
        census.acc_all |= CensusBit(type->id);
        census.all |= CensusBit(type->id);
    }
    // Balanced by the -1 in RemoveFromMap. A product_kind of 0 means the building produces
    // nothing.
    if (type->product_kind != 0) CountFactories(owner, type->product_kind, 1);
    HouseChanged(owner);
    // Makes the next StepPower see a rise from 0 to the present strength and credit the house with
    // the whole output. Without it the new building's power would not be counted in full.
    last_strength = 0;
    const HouseId player = LocalPlayerHouseId();
    const bool visible = CellVisibleToPlayer(cell);
    // In a single-player game the player discovers the building if its cell is visible, in other
    // games at once.
    if ((!IsDiscoveredByPlayer() && visible) || GameType != GameMode::Single) MarkDiscoveredBy(player);
    if (!HouseIsHuman(owner)) MarkDiscoveredBy(owner);
    if (IsOwnedByPlayer()) PowerBarAndMapChanged();
    return true;
}

bool Building::MarkOnMap(MarkMode mode) {
    // Read before the base class changes the mark: the Lift case needs to know whether there is a
    // footprint to take away.
    const bool was_marked = IsMarked();
    const CellNumber cell = Cell();
    if (mode == MarkMode::Put && !was_marked && !IsOffMap()) {
        if (type->Has(BuildingTypeFlag::kWall)) {
            CreateOverlay(WallOverlayOf(type->id), cell, owner);
            TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
            delete this;
            return true;
        }
        // The cells are tested in ordinary play alone. While either counter is raised, the
        // building is put down even where the test would refuse it.
        if (ForcedPlacement == 0 && ScenarioSetupDepth == 0 && CanEnterCell(cell, -1) != PassResult::Free)
            return false;
    }
    if (!CombatObject::MarkOnMap(mode)) return false;
    // A separate copy, so that whatever BibInfo makes of it, the footprint calls keep using the
    // building's own cell.
    CellNumber bib_cell = cell;
    int8_t bib = -1;
    switch (mode) {
        case MarkMode::Lift:
            // Lift undoes Put in reverse order: footprint first, then bib.
            if (GameMap != nullptr && was_marked) GameMap->LiftFootprint(this, cell);
            if (type->BibInfo(bib_cell, bib)) RemoveBibFromCells(bib, bib_cell);
            break;
        case MarkMode::Put:
            if (type->BibInfo(bib_cell, bib)) PutSmudgeIntoCells(bib, CellToCoord(bib_cell), owner);
            if (GameMap != nullptr) GameMap->PutFootprint(this, cell);
            break;
        case MarkMode::Changed:
            if (GameMap != nullptr) {
                GameMap->RefreshCells(cell, type->OverlapCellList());
                GameMap->RefreshCells(cell, type->OccupyCellList(false));
            }
            break;
        default: break;
    }
    return true;
}

bool Building::RemoveFromMap() {
    if (IsOffMap() || !GameRunning) return false;
    if (type->product_kind != 0) CountFactories(owner, type->product_kind, -1);
    HouseChanged(owner);
    if (House* side = HouseAt(owner)) {
        // PowerOutput works from last_strength, so this takes back exactly what StepPower last
        // reported, even if the building has been damaged since.
        side->AddPowerOutput(-PowerOutput());
        side->AddPowerDrain(-static_cast<int32_t>(type->drain));
        ChangeStorageCapacity(*side, StorageExcess::Returned, -static_cast<int32_t>(type->storage));
    }
    if (owner == LocalPlayerHouseId()) PowerBarAndMapChanged();
    // The sidebar asks every factory search again, which must not find this building any more.
    if (IsOwnedByPlayer() && ScenarioSetupDepth == 0) {
        flags |= ObjectFlag::kOffMap;
        FrontEnd().display_changed(DisplayPart::Buildables);
        // Cleared again because the base class still has to do the real removal, which a building
        // already marked as off the map would not get.
        flags &= static_cast<uint8_t>(~ObjectFlag::kOffMap);
    }
    return CombatObject::RemoveFromMap();
}

void Building::PowerBarAndMapChanged() {
    FrontEnd().display_changed(DisplayPart::PowerBar);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

// ---------------------------------------------------------------------------------------------------
// Animation.

void Building::LoadStage(BuildingAnimState state) {
    const BuildingAnimControl& ctl = type->Anim(static_cast<int32_t>(state));
    int32_t rate = ctl.rate;
    // The build-up runs at its own rate here, even for types that follow the game speed.
    if (type->Has(BuildingTypeFlag::kSpeedScaled) && state != BuildingAnimState::BuildUp)
        rate = SpeedScaled(rate);
    anim_stage.Set(static_cast<uint16_t>(ctl.first), static_cast<uint8_t>(rate));
}

// Starts the state at once if nothing is running, if it is the build-up, or during scenario
// set-up. Otherwise it stays queued until the end of StepAnimation, and a later request before
// then replaces it.
void Building::SetAnimState(BuildingAnimState state) {
    queued_state = state;
    if (anim_state != BuildingAnimState::None && state != BuildingAnimState::BuildUp &&
        ScenarioSetupDepth == 0)
        return;
    anim_state = state;
    queued_state = BuildingAnimState::None;
    LoadStage(state);
}

void Building::StepAnimation(int32_t slot) {
    // 1. and 2.
    const bool advanced = anim_stage.Advance();
    // Outside mission_status 2, 3 and 6 DrawFrame shows a kSam's stage directly, so an advance
    // changes the picture.
    if (advanced && type->id == BuildingId::kSam) Redraw();
    // 3.
    const Mission m = mission;
    // Turrets and kObli pick their frames from facing or charge, so their stage is not looped here
    // except while they are built or sold.
    const bool looping_type = !type->HasCombatFlag(CombatTypeFlag::kTurret) && type->id != BuildingId::kObli;
    bool wrap = false;
    if (looping_type || m == Mission::Construction || m == Mission::Selling) {
        if (advanced) {
            const BuildingAnimControl& ctl = AnimControl();
            // Raised on the last frame, one advance before the wrap. With first 0 and count 10,
            // stage 9 sets the flag and stage 10 starts over at 0.
            if (anim_stage.stage == ctl.first + ctl.count - 1) building_flags |= BuildingFlag::kAnimDone;
            // With this option a kFact being sold counts as done at stage 23 as well as on its
            // last frame.
            if (SpecialOptionOn(kSpecialMcvRedeploy) && type->id == BuildingId::kFact &&
                m == Mission::Selling && anim_stage.stage == 23) {
                building_flags |= BuildingFlag::kAnimDone;
            }
            if (anim_stage.stage >= ctl.first + ctl.count) wrap = true;
            Redraw();
        } else if (anim_state == BuildingAnimState::None || anim_stage.rate == 0) {
            // A still animation reaches no last frame. Without this, a mission waiting to commence
            // in step 6 or 8 would not get its turn.
            building_flags |= BuildingFlag::kAnimDone;
        }
    }
    // 4.
    if (door.Changed()) {
        door.ClearChanged();
        Redraw();
    }
    // 5.
    if (wrap) {
        const BuildingAnimControl& ctl = AnimControl();
        int32_t rate = ctl.rate;
        if (anim_state == BuildingAnimState::BuildUp || anim_state == BuildingAnimState::Idle)
            rate = SpeedScaled(rate);
        anim_stage.Set(static_cast<uint16_t>(ctl.first), static_cast<uint8_t>(rate));
        Redraw();
    }
    // 6.
    if (HasBuildingFlag(BuildingFlag::kAnimDone) && anim_state != BuildingAnimState::BuildUp &&
        CommenceMission())
        SetBuildingFlag(BuildingFlag::kAnimDone, false);
    // 7. The combat level's frame, without its animation step: the building stepped its own above.
    CombatFrame(false);
    // CombatFrame may have ended the building, and the steps below write to it.
    if (!LiveInSlot(*this, slot)) return;
    // 8.
    if (HasBuildingFlag(BuildingFlag::kAnimDone) && CommenceMission())
        SetBuildingFlag(BuildingFlag::kAnimDone, false);
    // 9.
    if (queued_state != BuildingAnimState::None) {
        // A request for the state already running is dropped, so that the animation does not jump
        // back to its first frame.
        if (queued_state != anim_state) {
            anim_state = queued_state;
            LoadStage(anim_state);
        }
        queued_state = BuildingAnimState::None;
    }
}

void Building::AI() {
    // The slot of the building is worked out once: each step may end its life, which its slot tells.
    const int32_t slot = BuildingPool.PoolIndexOf(this);
    StepAnimation(slot);
    if (!LiveInSlot(*this, slot)) return;
    // Comes before the strength test so that a building just brought to 0 loses its power in the
    // house's account now, while the wreck still waits for its countdown.
    StepPower();
    if (strength == 0) {
        if (countdown.RunOut()) {
            GameObject* by = TargetToObject(demolisher);
            // The building leaves the map before the survivors are spawned, and the destructor's
            // own call then finds nothing left to do.
            RemoveFromMap();
            SpawnSurvivors(by);
            delete this;
        }
        return;
    }
    StepObelisk();
    StepRepair();
    StepProduct();
    if (!LiveInSlot(*this, slot)) return;
    StepComputerDecisions();
    if (!LiveInSlot(*this, slot)) return;
    StepDemolition();
    // If the demolition took the last strength, the turret no longer acts and the branch above
    // handles the wreck from the next frame on.
    if (!LiveInSlot(*this, slot) || strength == 0) return;
    if (HasCombatFlag(CombatFlag::kJustFired)) {
        // Cleared before StepTurret, so that a flag set there lasts until the next frame and
        // DrawFrame can show the shot.
        SetCombatFlag(CombatFlag::kJustFired, false);
        Redraw();
    }
    StepTurret();
}

void Building::EnterIdleMode(bool initial) {
    // A building that arrives during play builds up first. One from scenario set-up or under the
    // debug flag stands ready at once.
    if (initial && ScenarioSetupDepth == 0 && !kDebugFlag) {
        SetAnimState(BuildingAnimState::BuildUp);
        AssignMission(Mission::Construction);
    } else {
        SetAnimState(BuildingAnimState::Idle);
        AssignMission(Mission::Guard);
    }
}

int32_t Building::MissionConstruction() {
    if (mission_status == 0) {
        SetAnimState(BuildingAnimState::BuildUp);
        TransmitRadio(RadioMessage::StartingConstruction, nullptr, nullptr);
        if (IsOwnedByPlayer()) Sound("CONSTRU2", coord);
        mission_status = 1;
        return 1;
    }
    // Set by StepAnimation when the build-up shows its last frame.
    if (HasBuildingFlag(BuildingFlag::kAnimDone)) {
        TransmitRadio(RadioMessage::FinishedConstruction, nullptr, nullptr);
        TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
        // This merely queues the state, because the build-up is still the current one. Step 9 of
        // StepAnimation takes it over.
        SetAnimState(BuildingAnimState::Idle);
        OnConstructed(false);
        AssignMission(Mission::Guard);
        facing = {type->initial_facing, type->initial_facing};
    }
    return 1;
}

void Building::LookAround() {
    // A building of another house also reveals its surroundings, once the player has discovered
    // it.
    if (!IsOwnedByPlayer() && !IsDiscoveredByPlayer()) return;
    RevealAroundForPlayer(CoordToCell(CenterCoord()), type->sight);
}

bool Building::MarkDiscoveredBy(HouseId house) {
    if (!CombatObject::MarkDiscoveredBy(house)) return false;
    // A building just completed, for the side's "Built It" trigger event.
    if (House* side = HouseAt(owner); ScenarioSetupDepth == 0 && side != nullptr)
        side->SetBuiltIt(static_cast<int8_t>(type->id));
    HouseChanged(owner);
    // Buildings that skip the construction mission get their OnConstructed here. One still under
    // construction is left out, since MissionConstruction makes the call at its end.
    if (contact == nullptr && (house == owner || GameType != GameMode::Single) &&
        mission != Mission::Construction)
        OnConstructed(false);
    return true;
}

// A negative result counts back from the end of the shape, whose length is not known here. Draw
// turns it into a real frame.
int32_t Building::DrawFrame() const {
    int32_t f = anim_stage.stage;
    const BuildingAnimControl& ctl = AnimControl();
    if (anim_state == BuildingAnimState::BuildUp) {
        // A sale plays the build-up backwards: with first 0 and count 20, stage 0 shows frame 19
        // and stage 19 shows frame 0.
        if (mission == Mission::Selling) f = ctl.first + ctl.count - 1 - anim_stage.stage;
        return f;
    }
    const bool below_half = HealthRatio() < 128;
    const int8_t id = type->id;
    if (id == BuildingId::kObli) {
        return HasBuildingFlag(BuildingFlag::kCharged) ? 3 : HasBuildingFlag(BuildingFlag::kCharging) ? f : 0;
    }
    if (id == BuildingId::kGun || id == BuildingId::kSam) {
        const int32_t d = FacingToFrame32[facing.current];
        // The shape's frames turn the opposite way to the facings: direction 8 of 32 gives frame
        // 24, direction 0 stays 0.
        f = (32 - d) % 32;
        if (id == BuildingId::kSam) {
            f = (mission_status == 2 || mission_status == 3 || mission_status == 6) ? f + 16
                                                                                    : anim_stage.stage;
        } else if (HasCombatFlag(CombatFlag::kJustFired)) {
            f += 32;
        }
        // Frames come in blocks: 32 directions, 32 more for kGun firing, then the damaged ones
        // from 64. A damaged kGun that has just fired in direction 8 shows 24 + 32 + 64 = 120.
        return below_half ? f + 64 : f;
    }
    // Turrets and kObli have returned by now, so they do not get this look.
    if (strength <= 1) return -1;  // the shape's last frame
    if (id == BuildingId::kWeap) return below_half ? 1 : 0;
    if (id == BuildingId::kSilo) {
        const House* side = HouseAt(owner);
        const int32_t capacity = side != nullptr ? side->Capacity() : 0;
        const int32_t stored = side != nullptr ? side->Stored() : 0;
        // Gives five fill levels, 0 to 4. With capacity 1500, 900 stored gives level 3; a full
        // store gives 5 and is cut to 4 below. Damaged looks follow five frames later.
        int32_t fill = capacity != 0 ? stored * 5 / capacity : 0;
        fill = fill < 0 ? 0 : fill > 4 ? 4 : fill;
        return f + fill + (below_half ? 5 : 0);
    }
    if (below_half) {
        if (type->Has(BuildingTypeFlag::kOneDamaged)) return -2;  // the next-to-last frame
        // The damaged frames begin after the furthest frame the normal states use. If their
        // animations end at 6 and 12, stage 3 is drawn as frame 15.
        int32_t largest = 0;
        for (int32_t state : {1, 2, 4, 5}) {
            const BuildingAnimControl& c = type->Anim(state);
            if (c.first + c.count > largest) largest = c.first + c.count;
        }
        return f + largest;
    }
    return f;
}

void Building::Draw(int32_t x, int32_t y, int32_t window) {
    const void* shape = anim_state == BuildingAnimState::BuildUp ? type->buildup_shape : type->shape_data;
    if (shape != nullptr) {
        int32_t frame = DrawFrame();
        // The rubble and damaged looks count back from the shape's end.
        if (frame < 0) {
            // For a shape of 26 frames, -1 becomes 25 and -2 becomes 24. A shape too short for
            // that falls back to frame 0.
            frame += BuildingShapeFrames(shape);
            if (frame < 0) frame = 0;
        }
        DrawCloaked(*this, static_cast<const uint8_t*>(shape), frame, x, y, window);
    }
    if (anim_state != BuildingAnimState::BuildUp) {
        if (HasCombatFlag(CombatFlag::kTethered) && contact != nullptr && !contact->IsOffMap())
            contact->Render(true);
        // Drawn after the tethered contact, so that a vehicle on its way out appears behind the
        // door. The strength test matches the one for the last-frame look in DrawFrame.
        if (type->id == BuildingId::kWeap && strength > 1 && WeaponsFactoryDoorShape != nullptr) {
            DrawCloaked(*this, static_cast<const uint8_t*>(WeaponsFactoryDoorShape),
                        door.DrawStage() + (HealthRatio() < 128 ? 10 : 0), x, y, window);
        }
    }
    CombatObject::Draw(x, y, window);
}

// ---------------------------------------------------------------------------------------------------
// Power and production.

int32_t Building::PowerOutput() const {
    if (type->power == 0) return 0;
    // The share of full strength in 256ths. With power 100, strength 300 of 400 gives 192, then
    // (19200 + 128) / 256 = 75 after rounding. It reads last_strength, not strength, so that the
    // result matches what the house has been told.
    const uint32_t f = type->max_strength != 0 ? last_strength * 256 / type->max_strength : last_strength;
    uint64_t product = static_cast<uint64_t>(type->power) * f;
    if (product > 0xFFFFFF) product = 0xFFFFFF;
    return static_cast<int32_t>((product + 128) / 256);
}

void Building::StepPower() {
    if (strength == last_strength) return;
    // Has to be measured before last_strength is overwritten. If the strength falls from 400 to
    // 300 of 400 at power 100, the two outputs are 100 and 75, and the house is given -25.
    const int32_t before = PowerOutput();
    last_strength = strength;
    const int32_t after = PowerOutput();
    if (after == before) return;
    if (House* side = HouseAt(owner)) side->AddPowerOutput(after - before);
}

int32_t Building::PipCount() const {
    const House* side = HouseAt(owner);
    const int32_t capacity = side != nullptr ? side->Capacity() : 0;
    const int32_t stored = side != nullptr ? side->Stored() : 0;
    // The fill of the whole house, not of this building, in 256ths. With 500 stored of 1000 and 10
    // pips this is 128, and (1280 + 128) / 256 gives 5.
    const int32_t fraction = stored == 0 ? 0 : capacity == 0 ? stored : stored * 256 / capacity;
    int64_t scaled = static_cast<int64_t>(fraction) * type->MaxPips();
    if (scaled > 0xFFFFFF) scaled = 0xFFFFFF;
    return static_cast<int32_t>((scaled + 128) / 256);
}

// With abandon the unfinished or undeliverable product is given up first; without it the product
// has been handed over or was never begun. Clearing the pointer matters, because a null factory is
// what marks the building as idle.
void Building::ReleaseFactory(bool abandon) {
    if (factory == nullptr) return;
    if (abandon) AbandonFactory(*factory);
    DestroyFactory(*factory);
    FreeFactory(factory);
    factory = nullptr;
}

void Building::StepProduct() {
    if (factory == nullptr || !exit_countdown.RunOut()) return;
    if (!FactoryHasCompleted(*factory)) return;
    switch (ExitObject(FactoryProduct(*factory))) {
        case 0: ReleaseFactory(true); break;
        // The product stays in the factory and is offered again when the countdown has run out.
        case 1: exit_countdown.Set(45); break;
        default:
            // The product is taken out before the factory is released, since it now lives on the
            // map on its own.
            FactoryTakeCompleted(*factory);
            ReleaseFactory(false);
            break;
    }
}

void Building::StepComputerDecisions() {
    if (HouseIsHuman(owner) || mission == Mission::Construction || mission == Mission::Selling) return;
    const int32_t level = BuildLevel;
    // Higher build levels react earlier: at a quarter of full health up to level 6, at half up to
    // 10, and at three quarters above that.
    const int32_t threshold = level <= 6 ? 64 : level <= 10 ? 128 : 192;
    if (type->HasCombatFlag(CombatTypeFlag::kRepairable) && HealthRatio() <= threshold) {
        const House* side = HouseAt(owner);
        // With 1000 or more the building is repaired. With less, one under attack may be sold: at
        // level 10 the draws 0 to 9 decide for the sale. Buildings tied to a trigger and kTmpl are
        // kept.
        if (side != nullptr && MoneyOnHand(*side) >= 1000) {
            Repair(1);
        } else if (HasCombatFlag(CombatFlag::kAttacked) && level > 2 && RandomBetween(0, 50) < level &&
                   trigger == nullptr && type->id != BuildingId::kTmpl) {
            Sell(1);
            return;
        }
    }
    if (type->product_kind == 0) return;
    if (factory != nullptr) {
        // A finished product waiting for room is not lost here: StepProduct ran earlier in the
        // same frame and has set exit_countdown again.
        if (exit_countdown.RunOut() && !FactoryIsRunning(*factory)) ReleaseFactory(true);
        return;
    }
    House* side = HouseAt(owner);
    const bool allowed = side != nullptr && side->Has(HouseFlag::kProductionAllowed);
    // Without a house, allowed is false, so the money test is not reached with a null pointer.
    if (!allowed || MoneyOnHand(*side) <= 10) return;
    const int32_t pick = PickAiProduction(*side, type->product_kind);
    if (pick < 0) return;
    factory = AllocateFactory();
    if (factory == nullptr) return;
    if (!SetProductType(*factory, side,
                        CombatTypeOfKind(static_cast<ObjectKind>(type->product_kind), pick))) {
        // Production has not started, so there is nothing to abandon, but the allocated factory
        // must go back.
        ReleaseFactory(false);
        return;
    }
    StartFactory(*factory);
}

// The first exit cell in the playable area that the object leaving may step into: its own move test
// decides, so that the cells in front of the door, a cell where a soldier already stands or a beach
// all serve.
CellNumber Building::DockingCell(const GameObject* object) const {
    // 0 stands for "no exit", so callers test for it before using the cell.
    if (type->exit_cells == nullptr || GameMap == nullptr || object == nullptr) return 0;
    for (const int16_t* p = type->exit_cells; *p != kCellListEnd; ++p) {
        // Kept in 32 bits, so that a sum off the map is caught by InMapBounds before it is
        // narrowed to a cell number.
        const int32_t cell = Cell() + *p;
        if (!GameMap->InMapBounds(cell)) continue;
        if (object->CanEnterCell(static_cast<CellNumber>(cell), -1) == PassResult::Free)
            return static_cast<CellNumber>(cell);
    }
    return 0;
}

// Returns 0 if the product cannot leave, 1 if it should be tried again later and 2 once it is out.
// The kind of product is looked at first, then the type of this building.
int32_t Building::ExitObject(GameObject* product) {
    if (product == nullptr) return 0;
    CombatObject* object = product->IsCombatObject() ? static_cast<CombatObject*>(product) : nullptr;
    if (object != nullptr) object->SetCombatFlag(CombatFlag::kPlaced, true);
    const ObjectKind kind = product->Kind();
    const int8_t id = type->id;
    if (kind == ObjectKind::Infantry || kind == ObjectKind::Unit) {
        if (object == nullptr) return 0;
        if (id == BuildingId::kWeap) {
            const Coordinate at = Offset(coord, CoordX(type->exit_offset), CoordY(type->exit_offset));
            // The counter is raised for this one call and must come down whether or not the
            // placement worked, so it is lowered before the result is tested.
            ++ScenarioSetupDepth;
            const bool placed = object->PlaceOnMap(at, 160);
            --ScenarioSetupDepth;
            if (!placed) return 0;
            // The exact position is set between Lift and Put, since moving a marked object would
            // leave its marks on the old cells.
            object->MarkOnMap(MarkMode::Lift);
            object->coord = at;
            object->MarkOnMap(MarkMode::Put);
            // The contact has to exist before the tether. Draw needs both to show the vehicle
            // inside the building.
            TransmitRadio(RadioMessage::ComeIn, nullptr, object);
            TransmitRadio(RadioMessage::TetherEstablished, nullptr, nullptr);
            AssignMission(Mission::Unload);
            return 2;
        }
        if (id == BuildingId::kProc) {
            if (kind != ObjectKind::Unit) {
                object->Scatter(0, true, ScatterScope::ByOptions);
                return 0;
            }
            ++ScenarioSetupDepth;
            const bool placed = object->PlaceOnMap(Offset(object->coord, 96, 85), 144);
            --ScenarioSetupDepth;
            if (placed) {
                object->facing = {144, 144};
                TransmitRadio(RadioMessage::ComeIn, nullptr, object);
                TransmitRadio(RadioMessage::TetherEstablished, nullptr, nullptr);
                object->AssignMission(Mission::Harvest);
                // It drives off the dock at once, along its turn track to the apron, at half speed.
                auto& harvester = static_cast<Unit&>(*object);
                harvester.StartTrack(65, CellToCoord(ExitApronCell()));
                harvester.SetSpeed(128);
            }
            return 0;
        }
        if (id == BuildingId::kAfld) {
            // A temporary team of a cargo plane brings the product and unloads it here.
            const CombatType* plane = CombatTypeOfKind(ObjectKind::AircraftType, kCargoPlaneType);
            if (plane == nullptr ||
                !SendTempTeamReinforcement(HouseAt(owner), object->CombatTypeOf(), plane, -1, 0))
                return 0;
            // Only the type was passed to the reinforcement, so this object has served its
            // purpose. It is deleted after the order was accepted, because on 0 the caller still
            // has to deal with it.
            delete product;
            return 2;
        }
        if (id == BuildingId::kPyle || id == BuildingId::kHand) {
            const CellNumber d = DockingCell(product);
            if (d == 0) return 0;
            const Coordinate at = Offset(coord, CoordX(type->exit_offset), CoordY(type->exit_offset));
            // The soldier steps out of the door, inside a cell that the barracks itself may fill.
            ++ForcedPlacement;
            ++ScenarioSetupDepth;
            // The soldier faces from the building's centre towards the chosen exit cell, and is
            // then sent there.
            const bool placed = object->PlaceOnMap(at, CellDirection(CoordToCell(CenterCoord()), d));
            --ScenarioSetupDepth;
            --ForcedPlacement;
            if (!placed) return 0;
            object->AssignMission(Mission::Move);
            object->AssignDestination(CellToTarget(d));
            if (TransmitRadio(RadioMessage::ComeIn, nullptr, object) == RadioMessage::Roger)
                TransmitRadio(RadioMessage::ClearToUnload, nullptr, nullptr);
            return 2;
        }
        return 0;
    }
    if (kind == ObjectKind::Aircraft) {
        if (object == nullptr) return 0;
        // An aircraft of type 0 stands facing 0, the others 32, an eighth of a turn. OnConstructed
        // follows the same rule.
        const Facing landing = object->CombatTypeOf()->id == 0 ? 0 : 32;
        ++ScenarioSetupDepth;
        bool placed = false;
        // Without a contact the pad is free and the aircraft appears on it. Otherwise it flies in
        // from the map's edge and heads for a clear cell nearby.
        if (contact == nullptr) {
            // Set down before it is placed, so that it stands in the pad's cell on the ground.
            SetDown(*object);
            placed = object->PlaceOnMap(DockingCoord(), landing);
            if (placed) {
                TransmitRadio(RadioMessage::ComeIn, nullptr, object);
                TransmitRadio(RadioMessage::TetherEstablished, nullptr, nullptr);
            }
        } else if (GameMap != nullptr) {
            const int32_t column = Cell() % 64;
            // Picks the nearer side edge. With MapX 10 and width 40, a building in column 25 uses
            // column 9 and one in column 35 uses column 50, both just outside the playable area.
            const bool west = column < GameMap->MapX() + GameMap->MapWidth() / 2;
            const int32_t edge = west ? GameMap->MapX() - 1 : GameMap->MapX() + GameMap->MapWidth();
            const int32_t row = GameMap->MapY() + RandomBetween(0, GameMap->MapHeight() - 1);
            placed = object->PlaceOnMap(CellToCoord(CellXYOnMap(edge, row)), 0);
            if (placed) {
                object->AssignDestination(CellToTarget(NearestClearCell(*this)));
                object->AssignMission(Mission::Move);
            }
        }
        --ScenarioSetupDepth;
        return placed ? 2 : 0;
    }
    if (kind == ObjectKind::Building && !HouseIsHuman(owner)) {
        Building* building = static_cast<Building*>(product);
        // A computer house builds to its base plan. If the plan has no open place for this type,
        // the product is refused.
        const BasePlanNode* planned = NextBasePlanNode(TheBasePlan, building->type->id);
        if (planned == nullptr) return 0;
        const CellNumber node = CoordToCell(planned->coordinate);
        // Something stood in the way and has been told to move or is being called out against, so
        // the factory waits and tries again.
        if (ClearCellsForPlacement(*this, node, *building)) return 1;
        return building->PlaceOnMap(CellToCoord(node), 0) ? 2 : 0;
    }
    return 0;  // the player places buildings through the sidebar
}

// True means that some cell was occupied, not that it is clear now: the orders given here take
// time, so the caller must come back later.
bool ClearCellsForPlacement(Building& factory, CellNumber cell, const Building& building) {
    if (GameMap == nullptr) return false;
    bool any = false;
    for (const int16_t* p = building.type->OccupyCellList(true); *p != kCellListEnd; ++p) {
        const int32_t at = cell + *p;
        if (!GameMap->InMapBounds(at)) continue;
        Cell& c = GameMap->CellAt(static_cast<CellNumber>(at));
        GameObject* occupier = CellFirstOccupier(c);
        if (occupier == nullptr) continue;
        any = true;
        // Allied objects are asked to move aside, while for others the factory calls for help. The
        // first occupier of a cell decides which.
        if (HousesAllied(occupier->Owner(), factory.owner)) {
            ScatterCellObjects(c, 0, true, ScatterScope::ByOptions);
        } else if (CombatObject* enemy = BuildingAsCombat(occupier)) {
            CallForHelp(factory, *enemy);
        }
    }
    return any;
}

bool PlacementTouchesBase(const Building& building, CellNumber cell, GameVersion build) {
    if (static_cast<int>(build) < static_cast<int>(GameVersion::V119)) return true;
    // The rule binds human houses alone; computer houses and debug runs may build anywhere.
    if (kDebugFlag || !HouseIsHuman(building.owner) || GameMap == nullptr) return true;
    // Steps to the eight neighbours on a map 64 cells wide, clockwise from the one above: from
    // cell 1000 they lead to 936, 937, 1001, 1065 and so on.
    static constexpr int16_t kAround[8] = {-64, -63, 1, 65, 64, 63, -1, -65};
    for (const int16_t* p = building.type->OccupyCellList(true); *p != kCellListEnd; ++p) {
        const int32_t at = cell + *p;
        if (!GameMap->InMapBounds(at)) return false;
        for (int16_t step : kAround) {
            const int32_t next = at + step;
            // A neighbour may lie outside the playable area and needs merely to exist, whereas the
            // footprint itself is held to the playable bounds.
            if (!CellOnMap(next)) continue;
            Cell& c = GameMap->CellAt(static_cast<CellNumber>(next));
            if (c.owner == building.owner) return true;
            for (GameObject* o = CellFirstOccupier(c); o != nullptr; o = o->next) {
                if (o->Kind() == ObjectKind::Building && o->Owner() == building.owner && o != &building)
                    return true;
            }
        }
    }
    return false;
}

void Building::UpdateBuildables() {
    // RemoveFromMap relies on the IsOffMap test: it raises that flag for a moment so that a
    // departing building offers nothing.
    if (owner != LocalPlayerHouseId() || IsOffMap() || !IsDiscoveredByPlayer()) return;
    const House* side = HouseAt(owner);
    if (side == nullptr) return;
    int32_t count = 0;
    // The count bounds the type ids asked about, so a building of product kind 6 goes through ids
    // 0 to 4.
    switch (type->product_kind) {
        case 8: count = kBuildingTypeCount; break;
        case 4: count = 22; break;
        case 2: count = 20; break;
        case 6: count = 5; break;
        default: return;
    }
    for (int32_t id = 0; id < count; ++id) {
        const CombatType* product = CombatTypeOfKind(static_cast<ObjectKind>(type->product_kind), id);
        if (TypeAllowed(*side, side->ActLike(), product)) FrontEnd().sidebar_add(id, type->product_kind);
    }
}

// Keeps at most one primary building for a house and product kind. Switching the primary off
// leaves none, and FindFactoryOf then falls back on the last one that fits.
bool Building::TogglePrimary() {
    if (HasCombatFlag(CombatFlag::kPrimary)) {
        SetCombatFlag(CombatFlag::kPrimary, false);
    } else {
        for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
            Building* b = BuildingPool.LiveObjectAt(i);
            if (b->IsOffMap() || b->owner != owner || b->type->product_kind != type->product_kind) continue;
            if (b->HasCombatFlag(CombatFlag::kPrimary)) {
                b->SetCombatFlag(CombatFlag::kPrimary, false);
                b->Redraw();
            }
        }
        SetCombatFlag(CombatFlag::kPrimary, true);
        if (owner == LocalPlayerHouseId()) SaySpeech(23);
    }
    Redraw();
    return HasCombatFlag(CombatFlag::kPrimary);
}

void Building::OnConstructed(bool captured) {
    House* side = HouseAt(owner);
    if (side != nullptr) {
        // Power output is not added here, because StepPower reports it from the change in
        // strength.
        side->AddPowerDrain(static_cast<int32_t>(type->drain));
        ChangeStorageCapacity(*side, StorageExcess::ToCredits, static_cast<int32_t>(type->storage));
    }
    HouseChanged(owner);
    // A captured building brings its drain and storage but no free harvester or aircraft.
    if (captured) return;
    // Tells whether the unit was part of the price. If the building alone costs 1500, a price of
    // 2000 included the unit and a price of 1500 did not. Computer houses and buildings with no
    // recorded price get it in any case.
    const bool free_one = !HouseIsHuman(owner) || purchase_price == 0 || type->OwnCost() < purchase_price;
    if (type->id == BuildingId::kProc && ScenarioSetupDepth == 0 && !kDebugFlag && free_one) {
        const UnitType* harvester_type = UnitTypeAt(kHarvesterType);
        const int32_t price = harvester_type != nullptr ? harvester_type->Cost() : 0;
        CombatObject* harvester = CreateUnit(kHarvesterType, owner);
        if (harvester == nullptr) {
            if (side != nullptr) AddCredits(*side, price);
            return;
        }
        // The second place is tried when the first refuses. If both fail, the house gets the
        // harvester's price instead.
        if (!harvester->PlaceOnMap(CellToCoord(ExitApronCell()), 160) &&
            !harvester->PlaceOnMap(CellToCoord(NearestClearCell(*this)), 160)) {
            if (side != nullptr) AddCredits(*side, price);
            delete harvester;
        }
    }
    if (type->id == BuildingId::kHpad && free_one) {
        const int32_t kind = SideOf(owner) == HouseId::kGoodGuy ? kOrcaType : kHeliType;
        CombatObject* craft = CreateAircraft(kind, owner);
        if (craft == nullptr) return;
        SetDown(*craft);
        ++ScenarioSetupDepth;
        const bool placed = craft->PlaceOnMap(DockingCoord(), kind == 0 ? 0 : 32);
        --ScenarioSetupDepth;
        if (!placed) {
            delete craft;
            return;
        }
        craft->AssignMission(Mission::Guard);
        // The aircraft becomes the pad's contact, which makes ExitObject bring a further one in
        // from the map's edge.
        TransmitRadio(RadioMessage::ComeIn, nullptr, craft);
        TransmitRadio(RadioMessage::TetherEstablished, nullptr, nullptr);
    }
}

MouseAction::Code Building::ActionOnObject(GameObject* object) const {
    MouseAction::Code action = CombatObject::ActionOnObject(object);
    if (action == MouseAction::kSelf) {
        const int32_t k = type->product_kind;
        bool keep = type->Has(BuildingTypeFlag::kFactory) && owner == LocalPlayerHouseId() &&
                    (k == 2 || k == 4 || k == 6);
        if (keep) {
            int32_t count = 0;
            for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
                const Building* b = BuildingPool.LiveObjectAt(i);
                if (!b->IsOffMap() && b->owner == owner && b->type->product_kind == k) ++count;
            }
            // The count includes this building, so more than one means there is another to choose
            // between. Otherwise making it primary would change nothing and the action is dropped.
            keep = count > 1;
        }
        if (!keep) action = MouseAction::kNone;
    }
    // Buildings do not move, and a kSam takes no attack orders; ActionOnCell applies the same two
    // rules.
    if (action == MouseAction::kMove) action = MouseAction::kNone;
    if (action == MouseAction::kAttack && type->id == BuildingId::kSam) action = MouseAction::kNone;
    return action;
}

MouseAction::Code Building::ActionOnCell(CellNumber cell) const {
    MouseAction::Code action = CombatObject::ActionOnCell(cell);
    if (action == MouseAction::kMove) action = MouseAction::kNone;
    if (action == MouseAction::kAttack && type->id == BuildingId::kSam) action = MouseAction::kNone;
    return action;
}

void Building::CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) {
    if (action == MouseAction::kAttack && object != nullptr) {
        OrderMission(Mission::Attack, object->AsTarget(), kNoTarget, reply);
    } else if (action == MouseAction::kSelf && type->Has(BuildingTypeFlag::kFactory)) {
        GameEvent event;
        // The switch goes through the event queue instead of calling TogglePrimary directly.
        QueueEvent(MakeTargetEvent(event, EventType::Primary, AsTarget()));
    }
}

void Building::CommandOnCell(MouseAction::Code action, CellNumber cell, VoiceReply reply) {
    if (action == MouseAction::kAttack) OrderMission(Mission::Attack, CellToTarget(cell), kNoTarget, reply);
}

// ---------------------------------------------------------------------------------------------------
// Making buildings from their type, and the factories each type is built in.

bool BuildingType::CreateAndPlace(HouseId house, CellNumber cell) const {
    Building* building = new Building(id, house);
    if (building == nullptr) return false;
    if (!building->PlaceOnMap(CellToCoord(cell), 0)) {
        // A failed placement leaves the building alive, so it is deleted here. After a success the
        // pointer is not used again, since a wall has already deleted itself.
        delete building;
        return false;
    }
    return true;
}

GameObject* BuildingType::CreateObject(HouseId house) const {
    // A house outside the valid range makes the building neutral.
    return new Building(id, IndexOf(house) < 0 ? HouseId::kNeutral : house);
}

Building* BuildingType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    // Searches from the end of the pool and takes the first that fits; the primary flag plays no
    // part for buildings.
    for (int32_t i = BuildingPool.LiveCount() - 1; i >= 0; --i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || b->IsOffMap() || b->owner != house) continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(ObjectKind::BuildingType)) continue;
        if (b->GetMission() == Mission::Selling) continue;
        // owners holds one bit per house: a design side with index 1 tests the mask 2. The & 15
        // keeps the shift within 16 bits.
        if ((owners & (1u << (IndexOf(b->design_side) & 15))) == 0) continue;
        const House* side = HouseAt(house);
        if (check_allowed && (side == nullptr || !BuildingAllowed(*side, b->design_side, id))) {
            continue;
        }
        if (!even_if_busy && b->contact != nullptr) continue;
        return b;
    }
    return nullptr;
}

namespace {

// The factory of one side that builds a unit, infantry or aircraft type: its primary one, else the last
// found. A factory being sold never counts, nor one whose design side the type does not belong to, nor
// (unless `check_allowed` is false) one whose side may not build the type; `even_if_busy` false skips
// one busy with a product; `live_only` skips a building that is not live.
Building* FindFactoryOf(const CombatType& type, ObjectKind product, HouseId house, bool check_allowed,
                        bool even_if_busy, bool live_only) {
    // Holds the latest match while the search goes on for a primary one. A primary factory must
    // pass the same tests, so while it is being sold another one takes over.
    Building* found = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || (live_only && !b->IsLive()) || b->IsOffMap() || b->owner != house) continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(product)) continue;
        if (b->GetMission() == Mission::Selling) continue;
        if ((type.owners & (1u << (IndexOf(b->design_side) & 15))) == 0) continue;
        if (check_allowed && !SideMayBuild(house, b->design_side, type)) continue;
        if (!even_if_busy && b->contact != nullptr) continue;
        if (b->HasCombatFlag(CombatFlag::kPrimary)) return b;
        found = b;
    }
    return found;
}

}  // namespace

Building* UnitType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    return FindFactoryOf(*this, ObjectKind::UnitType, house, check_allowed, even_if_busy, true);
}

Building* InfantryType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    return FindFactoryOf(*this, ObjectKind::InfantryType, house, check_allowed, even_if_busy, false);
}

Building* AircraftType::FindFactory(HouseId house, bool check_allowed) const {
    // Busy pads count as well, because a pad keeps its parked aircraft as contact and ExitObject
    // can deliver without a free one.
    return FindFactoryOf(*this, ObjectKind::AircraftType, house, check_allowed, true, false);
}
