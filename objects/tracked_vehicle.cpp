/*
 * Drives vehicles along fixed curves, called tracks, laid out in tables at compile time.
 * StartNextTrack takes the first two directions of the path, picks the control that joins them,
 * checks and reserves the cells, and starts the drive. DriveAlongTrack then turns speed into steps
 * each frame, and DriveSteps handles what happens on the way: entering a cell, changing to another
 * track and arriving. Steps are offsets from head_to, the end of the track, so head_to,
 * track_control and track_step must agree while a vehicle drives. StopDrive has to come before
 * EndTrack, because releasing the reserved cells needs the control and step that EndTrack resets.
 */
#include "objects/tracked_vehicle.h"

#include <optional>

#include "core/special_options.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/footprint_keep.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/scenario_state.h"

namespace {

// The distance paid for one track step. What a frame leaves over stays in the vehicle's
// accumulator.
constexpr int32_t kStepUnits = 10;
// The building type of the repair facility.
constexpr int32_t kRepairFacilityType = 17;
constexpr int32_t kSquishSound = 64;  // "SQUISH2"

constexpr int32_t Pack(int32_t x, int32_t y) {
    // The mask keeps the sign bits of a negative x out of y's half: (-1, 2) packs to 0x0002FFFF,
    // and the 16-bit casts below bring back -1 and 2.
    return static_cast<int32_t>((static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) << 16));
}
constexpr int32_t OffsetX(int32_t offset) { return static_cast<int16_t>(offset & 0xFFFF); }
constexpr int32_t OffsetY(int32_t offset) {
    return static_cast<int16_t>(static_cast<uint32_t>(offset) >> 16);
}

// The quarter turn through one intermediate cell, north then east.
constexpr int16_t kQuarterTurn[39][3] = {
    {-256, 245, 0}, {-256, 235, 0},  {-256, 224, 0}, {-256, 213, 0}, {-255, 203, 0}, {-253, 192, 0},
    {-251, 181, 1}, {-249, 171, 1},  {-246, 160, 2}, {-243, 149, 3}, {-240, 139, 4}, {-236, 128, 5},
    {-232, 117, 8}, {-228, 109, 12}, {-222, 99, 16}, {-219, 90, 20}, {-213, 82, 23}, {-206, 72, 27},
    {-201, 64, 32}, {-195, 56, 36},  {-186, 48, 39}, {-177, 43, 43}, {-168, 36, 47}, {-160, 32, 51},
    {-147, 27, 54}, {-135, 23, 57},  {-126, 20, 60}, {-113, 17, 62}, {-104, 13, 63}, {-94, 9, 64},
    {-84, 6, 64},   {-75, 4, 66},    {-64, 3, 64},   {-53, 2, 64},   {-43, 1, 64},   {-32, 0, 64},
    {-21, 0, 64},   {-11, 0, 64},    {0, 0, 64},
};

// A shape counts its first and last steps, and its curve ends at offset 0, the point the vehicle
// is heading for.
struct TrackShape {
    int32_t count;
    int32_t x0, y0;  // start offset
    int32_t cx, cy;  // curve control point (a straight run when equal to the start)
    int32_t f0, f1;  // facings at the start and the end
    bool in_place;   // a short turn: the vehicle rocks within its cell
};

// Track 1 to 13 by shape; track 4 is laid out in full above.
constexpr TrackShape kShapes[kTrackCount] = {
    {0, 0, 0, 0, 0, 0, 0, false},
    {24, 0, 245, 0, 245, 0, 0, false},
    {32, -248, 248, -248, 248, 32, 32, false},
    {55, -256, 501, -256, 256, 0, 32, false},
    {39, 0, 0, 0, 0, 0, 64, false},
    {62, -504, -8, -256, -256, 32, 96, false},
    {57, -512, 256, -256, 0, 32, 64, false},
    {28, 0, 0, 0, 0, 0, 32, true},
    {22, 0, 0, 0, 0, 32, 64, true},
    {31, 0, 0, 0, 0, 0, 64, true},
    {28, 0, 0, 0, 0, 32, 96, true},
    {14, 0, 256, 0, 256, 160, 144, false},
    {13, 96, -171, 96, -171, 144, 160, false},
    {24, 106, -224, 106, -224, 150, 160, false},
};

// The step at which a vehicle may leave this track for another, or -1 for none. It joins the other
// track at that track's kEntry step, so these two tables must be changed together.
constexpr int32_t kJump[kTrackCount] = {-1, -1, -1, 37, 26, 45, 44, -1, -1, -1, -1, -1, -1, -1};
constexpr int32_t kEntry[kTrackCount] = {0, 0, 0, 12, 11, 15, 16, 0, 0, 0, 0, 0, 0, 0};
// The step at which the vehicle enters the intermediate cell, or -1 for a track without one.
constexpr int32_t kCellPoint[kTrackCount] = {-1, -1, -1, 22, 19, 31, 27, -1, -1, -1, -1, -1, -1, -1};

// The longest shape has 62 steps, which leaves room for the end mark after it. A longer shape must
// keep that place free.
constexpr int32_t kMaxTrackSteps = 64;

}  // namespace

// clang-format off
constexpr std::array<TrackControl, kTrackControlCount> TrackControls = {{
    {1,0,0,0},   {3,7,32,8},   {4,9,64,8},   {0,0,0,0},    {0,0,0,0},    {0,0,0,0},    {4,9,192,10}, {3,7,224,10},
    {6,8,0,15},  {2,0,32,0},   {6,8,64,8},   {5,10,96,8},  {0,0,0,0},    {0,0,0,0},    {0,0,0,0},    {5,10,224,15},
    {4,9,0,15},  {3,7,32,15},  {1,0,64,3},   {3,7,96,11},  {4,9,128,11}, {0,0,0,0},    {0,0,0,0},    {0,0,0,0},
    {0,0,0,0},   {5,10,32,12}, {6,8,64,12},  {2,0,96,4},   {6,8,128,11}, {5,10,160,11},{0,0,0,0},    {0,0,0,0},
    {0,0,0,0},   {0,0,0,0},    {4,9,64,12},  {3,7,96,12},  {1,0,128,4},  {3,7,160,14}, {4,9,192,14}, {0,0,0,0},
    {0,0,0,0},   {0,0,0,0},    {0,0,0,0},    {5,10,96,9},  {6,8,128,9},  {2,0,160,1},  {6,8,192,14}, {5,10,224,14},
    {4,9,0,13},  {0,0,0,0},    {0,0,0,0},    {0,0,0,0},    {4,9,128,9},  {3,7,160,9},  {1,0,192,1},  {3,7,224,13},
    {6,8,0,13},  {5,10,32,13}, {0,0,0,0},    {0,0,0,0},    {0,0,0,0},    {5,10,160,10},{6,8,192,10}, {2,0,224,2},
    {11,11,160,0}, {12,12,144,0}, {13,13,160,0}, {0,0,255,127},
}};
// clang-format on

namespace {

// A step as a vehicle under a control's flags takes it: the offset turned and mirrored as the flags
// say (x and y in 1/256 cell from the track's end point) and the body facing.
struct PlacedStep {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t facing = 0;
};

// The order of the three changes matters, since each works on the result of the one before. Track
// 1 starts at (0, 245) facing 0, a drive north. The swap makes that (245, 0) facing 192, a drive
// west, and the mirror in x then gives (-245, 0) facing 64, a drive east.
constexpr PlacedStep PlaceStep(const TrackStep& step, uint8_t flags_value) {
    int32_t x = OffsetX(step.offset);
    int32_t y = OffsetY(step.offset);
    int32_t f = step.facing;
    if (flags_value & TrackFlag::kSwapXY) {
        const int32_t swap = x;
        x = y;
        y = swap;
        f = -f - 64;
    }
    if (flags_value & TrackFlag::kMirrorX) {
        x = -x;
        f = -f;
    }
    if (flags_value & TrackFlag::kMirrorY) {
        y = -y;
        f = -f - 128;
    }
    // Facings wrap at 256, so the mask turns a negative one such as -64 into 192.
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(f & 0xFF)};
}

constexpr uint8_t ControlFlags(int32_t control) {
    // A vehicle on no control has -1 here, which must not reach the table.
    return control >= 0 && control < kTrackControlCount ? TrackControls[static_cast<size_t>(control)].flags
                                                        : 0;
}

struct TrackTables {
    TrackStep steps[kTrackCount][kMaxTrackSteps] = {};
    TrackInfo info[kTrackCount] = {};
    // For each step of a track, the first step from it on that is not a plain one: past the last
    // step, the end mark, the step into the intermediate cell or the step that may switch tracks.
    uint8_t plain_end[kTrackCount][kMaxTrackSteps] = {};
    // The steps of each control's track as its flags place them; a vehicle on no control has a last
    // row of zero steps.
    PlacedStep placed[kTrackControlCount + 1][kMaxTrackSteps] = {};

    constexpr TrackTables() {
        for (int32_t t = 0; t < kTrackCount; ++t) {
            const TrackShape& shape = kShapes[t];
            // This is -1 for the empty track 0, but the loop below then runs no step and nothing
            // is divided by it.
            const int32_t last = shape.count - 1;
            for (int32_t i = 0; i < shape.count; ++i) {
                int32_t x = 0;
                int32_t y = 0;
                // The facing changes evenly over the steps. Track 3 turns from 0 to 32 in 55
                // steps, so step 27 faces 32 * 27 / 54 = 16.
                int32_t f = shape.f0 + (shape.f1 - shape.f0) * i / last;
                if (t == 4) {
                    x = kQuarterTurn[i][0];
                    y = kQuarterTurn[i][1];
                    f = kQuarterTurn[i][2];
                } else if (shape.in_place) {
                    // Rocks back a little and returns; only the first and last steps sit on the point.
                    const int32_t away = i < last - i ? i : last - i;
                    // With 28 steps the offset grows by 4 a step to 52 at steps 13 and 14, then
                    // shrinks back to 0.
                    y = away * 4;
                } else {
                    // A quadratic curve from the start through the control point's pull to 0.
                    const int32_t a = last - i;
                    const int32_t scale = last * last;
                    // The end point is 0, so its term of the curve drops out. Halfway along track
                    // 3, i and a are both 27 and scale is 2916, which gives x = -192 and y = 253.
                    x = (a * a * shape.x0 + 2 * i * a * shape.cx) / scale;
                    y = (a * a * shape.y0 + 2 * i * a * shape.cy) / scale;
                }
                steps[t][i] = {Pack(x, y), static_cast<uint8_t>(f)};
            }
            // The end mark: a zero offset after the first step.
            if (shape.count > 0 && shape.count < kMaxTrackSteps)
                steps[t][shape.count] = {0, steps[t][last].facing};
            int32_t end = shape.count;
            // Going backwards lets each step take over the nearest special step after it. On track
            // 3 steps 0 to 22 get 22, steps 23 to 37 get 37, and the rest get 54, whose offset is
            // 0. Step 0 is exempt from the zero test because the tracks that turn in place start
            // on offset 0.
            for (int32_t i = kMaxTrackSteps - 1; i >= 0; --i) {
                const bool plain = i < shape.count && !(i > 0 && steps[t][i].offset == 0) &&
                                   !(kCellPoint[t] > 0 && i == kCellPoint[t]) &&
                                   !(kJump[t] > 0 && i == kJump[t]);
                if (!plain) end = i < shape.count ? i : shape.count;
                plain_end[t][i] = static_cast<uint8_t>(end);
            }
            // The info refers to arrays inside this same object, so a copy of the tables would
            // still refer to the original.
            info[t] = {steps[t], shape.count, kJump[t], kEntry[t], kCellPoint[t], plain_end[t]};
        }
        // The row after the last control is not filled here and keeps its zero steps.
        for (int32_t c = 0; c < kTrackControlCount; ++c) {
            const int32_t t = TrackControls[static_cast<size_t>(c)].track;
            for (int32_t i = 0; i < kMaxTrackSteps; ++i)
                placed[c][i] = PlaceStep(steps[t][i], ControlFlags(c));
        }
    }
};

constexpr TrackTables kTrackTables;

// The step of a control's track as its flags place it (a vehicle on no control: the zero step).
inline const PlacedStep& PlacedStepOf(int32_t control, int32_t step) {
    // An invalid control is sent to the spare row, but the step is not checked: a caller must keep
    // it below kMaxTrackSteps.
    return kTrackTables
        .placed[control >= 0 && control < kTrackControlCount ? control : kTrackControlCount][step];
}

// Where a placed step puts a vehicle whose track ends at `end`.
Coordinate PlacedCoord(const PlacedStep& step, Coordinate end) {
    return MakeCoord(static_cast<uint32_t>(CoordX(end) + step.x),
                     static_cast<uint32_t>(CoordY(end) + step.y));
}

const TrackTables& Tables() { return kTrackTables; }

// Takes a crate lying in a cell the track crosses. What it sets off (a blast, a squad put down)
// answers to the option of every side scattering as the move that reached it: raised for the crate's
// sake alone when a scatter of everyone set that move going.
int32_t PickUpCrossedCrate(Cell& cell, GameObject* taker, ScatterScope scope) {
    if (scope == ScatterScope::ByOptions) return CellPickUpCrate(cell, taker);
    // SpecialOptions is shared by the whole game, so the raised bit must last for this one call
    // and the old value must come back before returning.
    const uint32_t saved = SpecialOptions;
    SpecialOptions |= kSpecialEveryoneScatters;
    const int32_t result = CellPickUpCrate(cell, taker);
    SpecialOptions = saved;
    return result;
}

Cell* MapCell(int32_t cell) {
    return GameMap != nullptr && CellOnMap(cell) ? &GameMap->CellAt(static_cast<CellNumber>(cell)) : nullptr;
}

}  // namespace

const TrackInfo& TrackAt(int32_t track) {
    const TrackTables& tables = Tables();
    // A number outside the table gives track 0 with a count of 0, which DriveSteps treats as a
    // track already at its end.
    return track > 0 && track < kTrackCount ? tables.info[track] : tables.info[0];
}

TrackedVehicle::TrackedVehicle(HouseId owner_house) : MobileUnit(owner_house) {}

void TrackedVehicle::StepCoordAt(int32_t step, Coordinate& where, Facing& body) const {
    // Reads the placed table for the vehicle's own control, whereas TrackStepCoord works the same
    // placing out for a raw step it is handed.
    const PlacedStep& placed = PlacedStepOf(track_control, step);
    where = PlacedCoord(placed, head_to);
    body = placed.facing;
}

void TrackedVehicle::TrackStepCoord(const TrackStep& step, Coordinate& where, Facing& body) const {
    const PlacedStep placed = PlaceStep(step, ControlFlags(track_control));
    where = PlacedCoord(placed, head_to);
    body = placed.facing;
}

bool TrackedVehicle::StartDrive(Coordinate where) {
    // A refused drive leaves the cells unmarked.
    if (!MobileUnit::StartDrive(where)) return false;
    ReserveTrackCells(where, true);
    return true;
}

bool TrackedVehicle::StopDrive() {
    // The cells are released before the base class stops the drive, while head_to, the control and
    // the step still describe what was reserved.
    if (head_to != 0) ReserveTrackCells(head_to, false);
    return MobileUnit::StopDrive();
}

void TrackedVehicle::ReserveTrackCells(Coordinate where, bool set) {
    auto mark = [set](Cell* cell) {
        if (cell == nullptr) return;
        cell->occupancy = set ? static_cast<uint8_t>(cell->occupancy | kOccupiedByVehicle)
                              : static_cast<uint8_t>(cell->occupancy & ~kOccupiedByVehicle);
    };
    const CellNumber end = CoordToCell(where);
    mark(MapCell(end));
    // Off a track there is just the end cell to mark.
    if (track_control < 0 || track_control >= kTrackControlCount) return;
    const TrackControl& control = TrackControls[static_cast<size_t>(track_control)];
    const TrackInfo& track = TrackAt(control.track);
    // From the cell point on, the vehicle has reached the intermediate cell, so a release after
    // that leaves the cell's mark alone.
    if ((control.flags & TrackFlag::kCrossesCell) && track.cell > 0 && track_step < track.cell) {
        // The intermediate cell is the one the track's cell point lies in.
        Coordinate at = 0;
        Facing body = 0;
        // This place is measured from head_to and not from `where`, so head_to must already hold
        // the track's end.
        TrackStepCoord(track.steps[track.cell], at, body);
        mark(MapCell(CoordToCell(at)));
    }
}

void TrackedVehicle::StartTrack(int32_t control, Coordinate where) {
    // Control and step are set first because StartDrive reserves cells by them.
    track_control = static_cast<int8_t>(control);
    track_step = 0;
    StartDrive(where);
}

void TrackedVehicle::EndTrack() {
    // A control of -1 means on no track. The reserved cells are not touched here.
    track_control = -1;
    track_step = 0;
}

void TrackedVehicle::TurnTo(Facing wanted) {
    if (facing.current == wanted) return;
    if (SpecialOptionOn(kSpecialShortTurns) && !OnTrack() && Locomotion() == 3) {
        // The signed difference picks the shorter way round and the shift gives eighths of a
        // circle: from 0 to 64 is 2, and from 0 to 224 is -1.
        int32_t turn = static_cast<int8_t>(static_cast<uint8_t>(wanted - facing.current)) >> 5;
        // Two eighths is the sharpest turn with a track. From facing 0 to 128 the difference is
        // -4, cut to -2, and the control is 0 * 8 + 6. The rest of the turn is left for later.
        if (turn < -2) turn = -2;
        if (turn > 2) turn = 2;
        if (turn != 0) {
            SetTrackedFlag(TrackedFlag::kShortTurn, true);
            const int32_t here = facing.current >> 5;
            ClearPath();
            StartTrack(here * 8 + ((here + turn) & 7), coord);
            SetSpeed(255);
            return;
        }
    }
    SetDesiredFacing(facing, wanted);
}

int32_t TrackedVehicle::CargoFullness() const {
    // 256 stands for a full load, so half a load gives 128. Other types report 0.
    return TypeId() == UnitTypeId::kHarvester ? load * 256 / kHarvesterCapacity : 0;
}

int32_t TrackedVehicle::OffloadBale() {
    if (load == 0) return 0;
    --load;
    return HouseIsHuman(owner) ? kBaleWorthHuman : kBaleWorthComputer;
}

bool TrackedVehicle::ApproachTarget() {
    if (!HouseIsHuman(owner) && Crushes() && CombatTypeOf()->primary != 6 && !TargetIsSet(destination)) {
        GameObject* aim = TargetToObject(target);
        // Within a cell and a half, a computer's crushing vehicle drives onto a crushable target
        // instead of shooting at it. A vehicle that already has a destination is left to the base
        // class.
        if (aim != nullptr && aim->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable) &&
            CoordDistance(coord, aim->CenterCoord()) < 384) {
            AssignDestination(target);
            return true;
        }
    }
    return MobileUnit::ApproachTarget();
}

void TrackedVehicle::AssignDestination(Target where) { AssignDestination(where, ScatterScope::ByOptions); }

void TrackedVehicle::AssignDestination(Target where, ScatterScope scope) {
    if (where == destination) return;
    GameObject* object = TargetToObject(where);
    if (object != nullptr && object->Kind() == ObjectKind::Building &&
        static_cast<const CombatType*>(object->TypeOf())->id == kRepairFacilityType) {
        // A vehicle already in contact with someone can't open a second contact, so its order
        // becomes no destination.
        if (contact != nullptr) {
            where = kNoTarget;
        } else {
            auto* depot = static_cast<RadioObject*>(object);
            if (SendRadio(RadioMessage::ComeIn, depot) == RadioMessage::Roger) {
                // The depot is driven onto from its lower left; the vehicle must be able to stand there.
                int32_t width = 0;
                int32_t height = 0;
                static_cast<const CombatType*>(object->TypeOf())->FootprintCells(width, height);
                // The cell one row below the footprint and one column to its left. For a depot at
                // cell 1290 (row 20, column 10) with a height of 2, this is 1290 + 128 - 1 = 1417,
                // row 22 and column 9.
                const int32_t cell = CoordToCell(object->coord) + 64 * (height > 0 ? height : 1) - 1;
                Cell* place = MapCell(cell);
                const int32_t column = Locomotion() >= 0 && Locomotion() < 7 ? Locomotion() : 0;
                if (place != nullptr && LandRowOf(place->land).speed[column] != 0 &&
                    SendRadio(RadioMessage::TryingToLoad, depot) == RadioMessage::Roger) {
                    // This return skips the path reset and the start below, so the drive begins
                    // from a later frame.
                    MobileUnit::AssignDestination(where);
                    return;
                }
                // The contact ends but `where` is unchanged, so the depot is still assigned below
                // as a plain destination.
                SendRadio(RadioMessage::OverAndOut, nullptr);
            }
        }
    }
    MobileUnit::AssignDestination(where);
    ClearPath();
    // A vehicle still on a track finishes it first; AI picks up the new destination at its end.
    if (!OnTrack() && !IsDriving() && TargetIsSet(where)) StartNextTrack(scope);
}

void TrackedVehicle::OnCellEntered(bool arrived) {
    if (arrived && TargetIsSet(destination) && CoordToCell(coord) == TargetToCellNumber(destination)) {
        SetTrackedFlag(TrackedFlag::kHeadingHome, false);
        // Cleared before the base class runs, so that it finds the vehicle without a destination.
        destination = kNoTarget;
        ClearPath();
    }
    MobileUnit::OnCellEntered(arrived);
}

void TrackedVehicle::CrushInCell(CellNumber cell, bool warn, ScatterScope scope) {
    if (!Crushes()) return;
    Cell* place = MapCell(cell);
    if (place == nullptr) return;
    // A warning makes the cell's objects scatter before the vehicle gets there and crushes
    // nothing.
    if (warn) {
        if ((place->occupancy & kOccupancySpots) != 0 &&
            (SpecialOptionOn(kSpecialToughComputer) || EveryoneScatters(scope) || ScenarioNumber > 8) &&
            !SpecialOptionOn(kSpecialGentleComputer)) {
            ScatterCellObjects(*place, 0, true, scope);
        }
        return;
    }
    bool crushed = false;
    GameObject* object = CellFirstOccupier(*place);
    while (object != nullptr) {
        // Taken before the object may be deleted, since its next link is gone after that.
        GameObject* following = object->next;
        if (object != this && object->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable) &&
            !HousesAllied(owner, object->Owner()) &&
            CoordDistance(object->CenterCoord(), CenterCoord()) < 128) {
            PlaySoundAt(kSquishSound, coord);
            object->RecordKill(this);
            object->RemoveFromMap();
            delete object;
            CreateOverlay(kSquishOverlay, CoordToCell(coord), HouseId::kNone);
            crushed = true;
        }
        object = following;
    }
    if (crushed) Uncloak();
}

// The vehicle must be on a track, because track_control is used as an index without a test. Every
// Lift has to be matched by a Put on each way out, or the vehicle would stay off the map's marks.
void TrackedVehicle::DriveSteps(int32_t units) {
    // Plain steps along the track read no cell, so a drive that meets no cell entry, track end or
    // jump between lifting and putting, and keeps its cell and overlap marks, leaves the cells as they
    // were; those events end the hold first.
    std::optional<FootprintHold> footprint_hold;
    const auto end_holds = [&] { footprint_hold.reset(); };
    if (!(HasCombatFlag(CombatFlag::kTethered) && contact != nullptr)) footprint_hold.emplace();
    MarkOnMap(MarkMode::Lift);
    // The strict comparison leaves 1 to 10 units over: 35 units make three steps and leave 5,
    // while 30 make two and leave 10. DriveAlongTrack counts with (units - 1) / kStepUnits to
    // agree with this.
    while (units > kStepUnits) {
        units -= kStepUnits;
        const TrackControl& control = TrackControls[static_cast<size_t>(track_control)];
        const TrackInfo& track = TrackAt(control.track);
        // Step 0 may have a zero offset of its own, so a zero marks the end from step 1 on.
        if (track_step >= track.count || (track_step > 0 && track.steps[track_step].offset == 0)) {
            end_holds();
            units = 0;
            // Puts the vehicle exactly on the end point before it is marked there and the arrival
            // is handled.
            coord = head_to;
            StopDrive();
            EndTrack();
            MarkOnMap(MarkMode::Put);
            OnCellEntered(true);
            accumulator = 0;
            return;
        }
        const PlacedStep& placed = PlacedStepOf(track_control, track_step);
        coord = PlacedCoord(placed, head_to);
        facing.current = placed.facing;
        facing.desired = placed.facing;
        if (track.cell > 0 && track_step == track.cell) {
            end_holds();
            // The entry is handled with the vehicle on the map. It may not survive it, so IsActive
            // is asked before it is lifted again.
            MarkOnMap(MarkMode::Put);
            OnCellEntered(false);
            if (!IsActive()) return;
            MarkOnMap(MarkMode::Lift);
        }
        if (track.jump > 0 && track_step == track.jump) end_holds();
        if (track.jump > 0 && track_step == track.jump && TypeId() != UnitTypeId::kGunboat && HasPath() &&
            path[0] != (control.final_facing >> 5)) {
            // A control is numbered by direction now times 8 plus direction next. A vehicle on
            // track 3 that ends facing 32 and has 2 next in its path gets control 10, track 6, and
            // joins it at step 16. A path that goes straight on waits for the track's end instead.
            const int32_t next_control = (control.final_facing >> 5) * 8 + path[0];
            const TrackControl& next = TrackControls[static_cast<size_t>(next_control)];
            const TrackInfo& next_track = TrackAt(next.track);
            if (next.track != 0 && next_track.entry > 0) {
                // Counted from head_to, since the vehicle has not reached the end of its present
                // track yet.
                const int32_t cell = PathStepCell(CoordToCell(head_to), path[0]);
                const PassResult result = CellOnMap(cell)
                                              ? CanEnterCell(static_cast<CellNumber>(cell), path[0])
                                              : PassResult::Blocked;
                if (result == PassResult::Free) {
                    // Kept across the stop and restart, so that changing tracks doesn't alter the
                    // vehicle's speed.
                    const int32_t kept_speed = speed;
                    SetTrackedFlag(TrackedFlag::kShortTurn, false);
                    // Releases the old track's cells, which must happen before the control and
                    // step below are replaced.
                    StopDrive();
                    MarkOnMap(MarkMode::Put);
                    OnCellEntered(true);
                    MarkOnMap(MarkMode::Lift);
                    track_control = static_cast<int8_t>(next_control);
                    track_step = static_cast<uint8_t>(next_track.entry);
                    // A track that crosses a cell ends two path steps ahead, so its end is one
                    // step beyond the cell just tested.
                    const int32_t far_cell = (next.flags & TrackFlag::kCrossesCell) && path[1] != kPathEnd
                                                 ? PathStepCell(cell, path[1])
                                                 : cell;
                    if (!CellOnMap(far_cell) || !StartDrive(CellToCoord(static_cast<CellNumber>(far_cell)))) {
                        ClearPath();
                        EndTrack();
                        // Leaves the loop for the Put after it, with the units not yet spent going
                        // to the accumulator.
                        break;
                    }
                    SetSpeed(kept_speed);
                    AdvancePath();
                    if (next.flags & TrackFlag::kCrossesCell) AdvancePath();
                    // Skips the step count below, so that the next round takes the entry step
                    // itself.
                    continue;
                }
                // When the way is not free the vehicle stays on its present track. It uncovers a
                // hidden enemy or asks a parked friend to move, which may clear the way by the
                // time the track ends.
                if (result == PassResult::HiddenEnemy && MapCell(cell) != nullptr) {
                    UncloakCellObjects(*MapCell(cell));
                } else if (result == PassResult::FriendParked &&
                           (TypeId() == UnitTypeId::kHarvester || !HouseIsHuman(owner)) &&
                           MapCell(cell) != nullptr) {
                    Cell* blocker = MapCell(cell);
                    ScatterCellObjects(*blocker, 0, true, ScatterScope::Everyone);
                }
            }
        }
        ++track_step;
    }
    MarkOnMap(MarkMode::Put);
    accumulator = static_cast<uint8_t>(units);
}

void TrackedVehicle::DriveAlongTrack() {
    if (!OnTrack()) return;
    // A vehicle without a turret can't drive while its body rotates.
    if (HasMobileFlag(MobileFlag::kRotating) && !CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kTurret))
        return;
    int32_t type_speed = CombatTypeOf()->speed;
    if (CarriesFlag()) type_speed /= 2;
    // Adding 128 rounds to the nearest unit. Speed 255 with a type speed of 30 gives 30 units, and
    // 5 kept from the last frame make 35: three steps, with 5 left over.
    int32_t units = accumulator + (speed * type_speed + 128) / 256;
    // A drive of plain steps only (no track end, cell entry or jump among them) that ends in the
    // vehicle's cell with its marks kept moves it without a lift and put: the last step's place and
    // facing are where the steps leave it.
    if (units > kStepUnits) {
        const TrackInfo& track = TrackAt(TrackControls[static_cast<size_t>(track_control)].track);
        const int32_t steps = (units - 1) / kStepUnits;
        // The last step taken is track_step + steps - 1, so the sum may equal the first special
        // step. On track 3 at step 18, four steps end at 21 and qualify; a fifth would enter the
        // cell at step 22 and needs DriveSteps.
        if (track_step < track.count && track_step + steps <= track.plain_end[track_step]) {
            const PlacedStep& last = PlacedStepOf(track_control, track_step + steps - 1);
            Facing body = last.facing;
            if (StepWithinCell(PlacedCoord(last, head_to), &body)) {
                track_step = static_cast<uint8_t>(track_step + steps);
                accumulator = static_cast<uint8_t>(units - steps * kStepUnits);
                return;
            }
        }
    }
    if (units > kStepUnits) {
        DriveSteps(units);
    } else {
        // Too little for a step is saved, so that a slow vehicle still moves after some frames.
        accumulator = static_cast<uint8_t>(units);
    }
}

void TrackedVehicle::HandleBlocked(CellNumber cell, PassResult result) {
    // A human's vehicle on a move order settles for where it is when it is blocked less than two
    // cells from its destination.
    if (HouseIsHuman(owner) && GetMission() == Mission::Move && TargetIsSet(destination) &&
        CoordDistance(coord, TargetToCoord(destination)) < 512) {
        destination = kNoTarget;
    }
    Cell* place = MapCell(cell);
    if (result == PassResult::FriendParked && place != nullptr) {
        ScatterCellObjects(*place, 0, true, ScatterScope::Everyone);
    }
    if (result == PassResult::HiddenEnemy && place != nullptr) UncloakCellObjects(*place);
    StopDrive();
    // A moving friend will probably leave the cell, so the path is kept for another try. Any other
    // obstacle calls for a new path.
    if (result != PassResult::FriendMoving) ClearPath();
    if (result == PassResult::Breakable && place != nullptr) {
        GameObject* enemy = CellFirstOccupier(*place);
        // Without an object to shoot at, the cell itself is the target.
        Target aim = enemy != nullptr ? enemy->AsTarget() : CellToTarget(cell);
        OverrideMission(Mission::Attack, aim, destination);
    }
    EndTrack();
}

void TrackedVehicle::NudgeParkedFriend(int32_t cell) {
    if (!CellOnMap(cell) || CanEnterCell(static_cast<CellNumber>(cell), -1) != PassResult::FriendParked)
        return;
    Cell* place = MapCell(cell);
    GameObject* near = place != nullptr ? CellObjectNearPoint(*place, 0, 0) : nullptr;
    if (near != nullptr && HousesAllied(owner, near->Owner())) {
        ScatterCellObjects(*place, 0, true, ScatterScope::Everyone);
    }
}

void TrackedVehicle::StartNextTrack(ScatterScope scope) {
    if (!TargetIsSet(destination) && !HasPath()) {
        SetTrackedFlag(TrackedFlag::kHeadingHome, false);
        StopDrive();
        if (GetMission() == Mission::Move) EnterIdleMode(false);
        return;
    }
    if (HasPath() && TargetIsSet(destination) &&
        (TargetKindOf(destination) == TargetKind::Unit ||
         TargetKindOf(destination) == TargetKind::Infantry)) {
        // A unit or infantry target may move, so the path is cut to the cells now between them and
        // planned anew after that. At a distance of three cells the first three steps stay, and at
        // least one is kept.
        const int32_t cells = CoordDistance(coord, TargetToCoord(destination)) / 256;
        if (cells < kMobilePathLength) {
            for (int32_t i = cells > 0 ? cells : 1; i < kMobilePathLength; ++i) path[i] = kPathEnd;
        }
    }
    if (!HasPath()) {
        // Limits how often a path is planned; until the countdown runs out the vehicle waits.
        if (!path_countdown.RunOut()) return;
        if (!PlanPath()) {
            // More than about two and a half cells away, or on another mission than Move or
            // AreaGuard, a failed plan is tried again until the retries run out. Closer than that,
            // the destination is given up at once.
            if (CoordDistance(coord, TargetToCoord(destination)) > 639 ||
                (GetMission() != Mission::Move && GetMission() != Mission::AreaGuard)) {
                NudgeParkedFriend(PathStepCell(CoordToCell(coord), facing.current >> 5));
                if (--retries <= 0) {
                    destination = kNoTarget;
                    retries = 10;
                }
            } else {
                destination = kNoTarget;
            }
            StopDrive();
            EndTrack();
            SetTrackedFlag(TrackedFlag::kHeadingHome, false);
            return;
        }
        // A path was found, so the failures counted so far are forgotten.
        retries = 10;
        // A friend parked in the first cell of the new path is asked to move.
        NudgeParkedFriend(PathStepCell(CoordToCell(coord), path[0]));
    }
    if ((UnitFlags() & 0x80) || !CombatTypeOf()->HasCombatFlag(CombatTypeFlag::kTurret)) {
        SetTrackedFlag(TrackedFlag::kHeadingHome, true);
    }
    const int32_t first = path[0];
    const int32_t next_cell = PathStepCell(CoordToCell(coord), first);
    // A track starts along its first direction, so the body must face exactly that way. The turn
    // is started here and the drive waits for a later frame.
    if (facing.current != static_cast<Facing>(first << 5)) {
        TurnTo(static_cast<Facing>(first << 5));
        return;
    }
    PassResult result =
        CellOnMap(next_cell) ? CanEnterCell(static_cast<CellNumber>(next_cell), first) : PassResult::Blocked;
    if (result != PassResult::Free) {
        HandleBlocked(static_cast<CellNumber>(next_cell), result);
        return;
    }
    // Speed from the land of the next cell.
    if (Cell* place = MapCell(next_cell)) {
        const int32_t column = Locomotion() >= 0 && Locomotion() < 7 ? Locomotion() : 0;
        int32_t factor = LandRowOf(place->land).speed[column];
        // Land with a speed of 0 would stop the vehicle in a cell it has been allowed to enter, so
        // 128 is used.
        if (factor == 0) factor = 128;
        // A health ratio under 128 costs a quarter of the speed: 200 becomes 150.
        if (HealthRatio() < 128) factor -= factor / 4;
        if (factor != speed) SetSpeed(factor);
    } else if (speed == 0) {
        SetSpeed(255);
    }
    CrushInCell(static_cast<CellNumber>(next_cell), true, scope);
    // At the end of the path the vehicle goes straight on, which takes one cell.
    const int32_t second = path[1] != kPathEnd ? path[1] : first;
    // North then east is 0 * 8 + 2, the quarter turn of track 4 that ends facing 64. Turns sharper
    // than that have track 0, and the path is dropped.
    const int32_t control_index = first * 8 + second;
    const TrackControl& control = TrackControls[static_cast<size_t>(control_index)];
    SetTrackedFlag(TrackedFlag::kShortTurn, false);
    if (control.track == 0) {
        ClearPath();
        EndTrack();
        return;
    }
    int32_t end_cell = next_cell;
    if (control.flags & TrackFlag::kCrossesCell) {
        if (Cell* middle = MapCell(next_cell)) {
            // Taken before the path advances. A result of 0 bars the way, and the cell is handled
            // as blocked.
            if (middle->overlay >= 0 && PickUpCrossedCrate(*middle, this, scope) == 0) {
                HandleBlocked(static_cast<CellNumber>(next_cell), PassResult::Blocked);
                return;
            }
        }
        end_cell = PathStepCell(next_cell, second);
        result = CellOnMap(end_cell) ? CanEnterCell(static_cast<CellNumber>(end_cell), second)
                                     : PassResult::Blocked;
        // Both cells must be free before the path is used up, since the track can't stop in the
        // middle one.
        if (result != PassResult::Free) {
            HandleBlocked(static_cast<CellNumber>(end_cell), result);
            return;
        }
        // The track covers two cells, so two directions are used.
        AdvancePath();
        AdvancePath();
        SetMobileFlag(MobileFlag::kRotating, true);
    } else {
        AdvancePath();
    }
    // Set before StartDrive, which reserves the cells of this control from this step.
    track_control = static_cast<int8_t>(control_index);
    track_step = 0;
    if (!StartDrive(CellToCoord(static_cast<CellNumber>(end_cell)))) {
        EndTrack();
        ClearPath();
        SetSpeed(0);
    }
}

void TrackedVehicle::AI() {
    // The combat level's frame, which steps the animation of everything but a building.
    CombatFrame(true);
    // The combat frame may have ended the vehicle.
    if (!IsActive()) return;
    if (OnTrack()) {
        DriveAlongTrack();
        // The next track begins in the same frame, so a vehicle with further to go doesn't pause
        // between tracks.
        if (IsActive() && !OnTrack() && (TargetIsSet(destination) || HasPath())) {
            StartNextTrack(ScatterScope::ByOptions);
            DriveAlongTrack();
        }
        return;
    }
    const int32_t kind = Locomotion();
    // These kinds turn on the spot, and nothing else happens in the frame until the facing is
    // reached.
    if ((kind == 1 || kind == 5 || kind == 6 || (kind == 3 && !SpecialOptionOn(kSpecialShortTurns))) &&
        facing.current != facing.desired) {
        if (RotateFacing(facing, RateOfTurn())) MarkChanged();
        if (!HasMobileFlag(MobileFlag::kRotating)) OnCellEntered(true);
        return;
    }
    if (GetMission() == Mission::Guard && !TargetIsSet(destination)) return;
    if (TargetIsSet(destination) || HasPath()) {
        StartNextTrack(ScatterScope::ByOptions);
        DriveAlongTrack();
    } else {
        StopDrive();
    }
}

void TrackedVehicle::LandingCraftLeave() {
    if (TypeId() != UnitTypeId::kLandingCraft || TargetIsSet(destination) || GameMap == nullptr) return;
    const CellNumber here = CoordToCell(coord);
    const int32_t column = here & 63;
    const int32_t bottom = GameMap->MapY() + GameMap->MapHeight();
    // Looks down its own column and the one on each side, from its row to the map's lower edge.
    // Any other object there keeps the craft where it is for now.
    for (int32_t row = here >> 6; row < bottom && row < 64; ++row) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t x = column + dx;
            if (x < 0 || x > 63) continue;
            Cell& cell = GameMap->CellAt(static_cast<CellNumber>(row * 64 + x));
            for (GameObject* object = CellFirstOccupier(cell); object != nullptr; object = object->next) {
                if (object != this) return;
            }
        }
    }
    // The row below the map must still be one of the 64 rows of cells, because the destination
    // lies in it.
    if (bottom > 63) return;
    SetTrackedFlag(TrackedFlag::kLeavingMap, true);
    AssignDestination(CellToTarget(static_cast<CellNumber>(bottom * 64 + column)));
}

bool TrackedVehicle::FinishRecord(const RecordReader& reader) {
    const bool lower = MobileUnit::FinishRecord(reader);
    // track_control indexes the control table during a drive, so it is held to that table or to
    // -1, and the load to what CargoFullness takes as full.
    const bool good = lower && reader.Whole() && load <= kHarvesterCapacity && track_control >= -1 &&
                      track_control < kTrackControlCount;
    if (!good) owner = HouseId::kNone;  // see MobileUnit::FinishRecord
    return good;
}
