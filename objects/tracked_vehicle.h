#pragma once

#include <array>
#include <cstdint>

#include "objects/mobile_object.h"
#include "objects/unit_type.h"

// The ground-vehicle level: it moves a vehicle from cell to cell along precomputed tracks (sequences
// of sub-cell positions, each with a body facing) for straight runs, diagonal runs, curves through two
// cells and short turns in place. It also crushes infantry, carries a harvester's load and marks the
// cells a vehicle is about to occupy.

// One step of a track: the offset from the track's end point (x low, y high, signed 1/256 cell) and
// the body facing.
struct TrackStep {
    int32_t offset;
    uint8_t facing;
};

struct TrackInfo {
    const TrackStep* steps;
    int32_t count;
    int32_t jump;   // the step from which the vehicle may switch into the next track, -1 never
    int32_t entry;  // the step at which a vehicle switching into this track starts
    int32_t cell;   // the step at which it crosses into the intermediate cell, -1 none
    // For each step (0 to 63), the first step from it on that is not a plain one (a step that ends no
    // track, enters no cell and may switch into no other track): the count, the end mark's step, the
    // cell step or the jump step.
    const uint8_t* plain_end;
};

// Flags of a track control entry.
namespace TrackFlag {
constexpr uint8_t kSwapXY = 0x01;
constexpr uint8_t kMirrorX = 0x02;
constexpr uint8_t kMirrorY = 0x04;
constexpr uint8_t kCrossesCell = 0x08;  // passes through an intermediate cell
}  // namespace TrackFlag

struct TrackControl {
    uint8_t track;
    uint8_t short_turn;
    uint8_t final_facing;
    uint8_t flags;
};

constexpr int32_t kTrackCount = 14;  // track 0 is none
constexpr int32_t kTrackControlCount = 68;
// Entries used by other classes with StartTrack.
constexpr int32_t kTrackLandingRun = 64;
constexpr int32_t kNoTrackControl = 67;

// Track n, 1 to 13; track 0 and ids outside the table give an empty track.
const TrackInfo& TrackAt(int32_t track);
extern const std::array<TrackControl, kTrackControlCount> TrackControls;

// Bits of the tracked flag byte.
namespace TrackedFlag {
constexpr uint8_t kLeavingMap = 0x02;
constexpr uint8_t kHeadingHome = 0x04;  // moving toward its destination
constexpr uint8_t kShortTurn = 0x08;    // on a short-turn track
}  // namespace TrackedFlag

constexpr int32_t kHarvesterCapacity = 28;
constexpr int32_t kBaleWorthHuman = 25;
constexpr int32_t kBaleWorthComputer = 708;
constexpr int32_t kSquishOverlay = 19;

// What the concrete vehicle classes answer of their type.
class TrackedVehicle : public MobileUnit {
  public:
    explicit TrackedVehicle(HouseId owner_house);
    explicit TrackedVehicle(NoInit tag) : MobileUnit(tag) {}

    // The type's movement class (land speed column), rate of turn, own flag byte and crushing.
    virtual int32_t Locomotion() const = 0;
    virtual int32_t RateOfTurn() const = 0;
    virtual uint8_t UnitFlags() const = 0;
    virtual bool Crushes() const = 0;

    void AI() override;
    virtual void TurnTo(Facing facing);
    void StartTrack(int32_t control, Coordinate where);
    // Crushes (or, warned, scatters as far as `scope` lets it) the infantry in the cell.
    void CrushInCell(CellNumber cell, bool warn, ScatterScope scope);
    virtual int32_t IsTracked() const { return 1; }
    int32_t CargoFullness() const override;
    int32_t OffloadBale() override;
    bool ApproachTarget() override;
    void AssignDestination(Target where) override;
    // The same, for a scatter: the track it starts asks those in the way to scatter as `scope` says.
    void AssignDestination(Target where, ScatterScope scope);
    using MobileUnit::OnCellEntered;
    void OnCellEntered(bool arrived) override;
    bool StartDrive(Coordinate where) override;
    bool StopDrive() override;
    // Marks (or clears) the cells the vehicle is about to occupy.
    void ReserveTrackCells(Coordinate where, bool set);
    void LandingCraftLeave();

    // The position and facing of a track step under the present control entry's flags.
    void TrackStepCoord(const TrackStep& step, Coordinate& where, Facing& body) const;
    // TrackStepCoord of the step of the vehicle's track, 0 to 63, from a table of every control's steps.
    void StepCoordAt(int32_t step, Coordinate& where, Facing& body) const;
    // The frame's drive at the vehicle's speed: a drive of plain steps within the cell here, the rest
    // handed to DriveSteps.
    void DriveAlongTrack();
    // Starts the next track of the path (planning one first where there is none); those in the way
    // are warned to scatter as `scope` says.
    void StartNextTrack(ScatterScope scope);

    bool HasTrackedFlag(uint8_t flag) const { return (tracked_flags & flag) != 0; }
    void SetTrackedFlag(uint8_t flag, bool on) {
        tracked_flags =
            on ? static_cast<uint8_t>(tracked_flags | flag) : static_cast<uint8_t>(tracked_flags & ~flag);
    }
    bool OnTrack() const { return track_control >= 0; }

    // The record through this level: the mobile levels' fields, then this level's.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        MobileUnit::RecordFields(io, self);
        io.U8(self.load);
        io.U8(self.tracked_flags);
        io.U8(self.accumulator);
        io.U8(self.track_control);
        io.U8(self.track_step);
    }
    // False when a field is out of range.
    bool FinishRecord(const RecordReader& reader);
    int32_t TypeId() const { return CombatTypeOf()->id; }

    uint8_t load = 0;
    uint8_t tracked_flags = 0;
    uint8_t accumulator = 0;
    int8_t track_control = -1;
    uint8_t track_step = 0;

  private:
    // The drive of `units` (more than one step's) that meets a cell entry, track end or jump, or leaves
    // the cell.
    void DriveSteps(int32_t units);
    void EndTrack();
    // The blocked-cell handling shared by the first and second cell of a move.
    void HandleBlocked(CellNumber cell, PassResult result);
    // Asks the occupiers of the cell to move when an allied object is parked there.
    void NudgeParkedFriend(int32_t cell);
};

// The record bytes up to this level.
constexpr uint32_t kTrackedVehicleRecordSize = kMobileUnitRecordSize + 5;
