#pragma once

#include <cstdint>

#include "objects/combat_object.h"
#include "objects/path_find.h"
#include "world/cell_map.h"
#include "world/footprint_keep.h"

// The level of the object tree shared by everything that moves: ground vehicles, infantry and
// aircraft. It adds a destination, a short path of facings, the point it drives to now with a speed,
// team membership and a remembered home target; it plans paths, starts and stops the drive, and
// answers the missions, orders, damage and radio calls every mover shares. The levels above do the
// driving itself.

class MobileUnit;
class Team;

// Bits of the mobile flag byte.
namespace MobileFlag {
constexpr uint8_t kFullLook = 0x04;   // the next look round reveals fully
constexpr uint8_t kDeploying = 0x08;  //
constexpr uint8_t kBiting = 0x10;     // a bite in progress
constexpr uint8_t kRotating = 0x20;   // the turret still turns
constexpr uint8_t kDriving = 0x40;    //
constexpr uint8_t kUnloading = 0x80;  // being put ashore by a landing craft; sorts one cell lower
}  // namespace MobileFlag

// The facings an object keeps of a planned path.
constexpr int32_t kMobilePathLength = 9;
// Frames between two path searches of one object.
constexpr int32_t kPathSearchPause = 15;
// The buffer a path search fills.
constexpr int32_t kPathSearchBuffer = 200;

// The record bytes up to this level.
constexpr uint32_t kMobileUnitRecordSize = kCombatObjectRecordSize + 50;

class MobileUnit : public CombatObject {
  public:
    explicit MobileUnit(HouseId owner_house);
    // For loading and resetting pools: a missing side is tolerated.
    explicit MobileUnit(NoInit tag);
    ~MobileUnit() override;

    // New operations of this level.
    // The point driven to now, or the target point when not driving.
    virtual Coordinate HeadToCoord() const;
    virtual bool StartDrive(Coordinate coord);
    virtual bool StopDrive();
    // Harvesters hand over a bale; nothing here.
    virtual int32_t OffloadBale() { return 0; }
    // Heads for a spot from which the target can be fired at; true when that is in hand.
    virtual bool ApproachTarget();
    // May put a turning manoeuvre in front of a fresh path.
    virtual void PrependTurnManeuver(PathRecord& /*record*/) {}
    virtual int32_t SetSpeed(int32_t fraction);

    // Overrides.
    PassResult CanEnterCell(CellNumber /*cell*/, int32_t /*facing*/) const override {
        return PassResult::Free;
    }
    bool CanSell() const override;
    Coordinate SortCoord() const override;
    bool RemoveFromMap() override;
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    void DetachTarget(Target target, bool all) override;
    void DetachAll(bool all) override;
    // Leaves the team, on the map or off it; the destructors of the classes above call it, so that a
    // passenger or a docked object that ends its life off the map leaves no team pointing at it.
    void LeaveTeam();
    bool MarkOnMap(MarkMode mode) override;
    // Moves the object to `to` without lifting and putting its whole footprint, where that lift and put
    // (by this class's MarkOnMap, which a class using this keeps) would give its occupied cells back as
    // they were: the object marked on the map and not bound in radio contact, `to` in its cell, the
    // cells keeping what it occupies (KeepFootprint, which does what remains, its overlap marks
    // included), and its threat taken from and added back to the same region. False, with nothing
    // changed, otherwise. `body`, where given, is the body facing the step turns the object to, current
    // and desired.
    bool StepWithinCell(Coordinate to, const Facing* body = nullptr);
    void CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) override;
    void CommandOnCell(MouseAction::Code action, CellNumber cell, VoiceReply reply) override;
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    void Sell(int32_t confirm) override;
    void AssignMission(Mission next) override;
    int32_t MissionAttack() override;
    int32_t MissionCapture() override;
    int32_t MissionGuard() override;
    int32_t MissionAreaGuard() override;
    int32_t MissionHunt() override;
    int32_t MissionTimedHunt() override;
    int32_t MissionMove() override;
    int32_t MissionEnter() override;
    void OverrideMission(Mission mission, Target target, Target destination) override;
    bool RestoreMission() override;
    void StopEverything() override;
    void RespondToAttack(GameObject* attacker) override;
    // A civilian who is not a survivor, whose death is announced as a civilian's: only infantry can be
    // one.
    virtual bool IsCivilianEvacuee() const { return false; }
    Target FindTarget(uint32_t flags) override;
    void AssignDestination(Target destination) override;
    using CombatObject::OnCellEntered;
    // After each cell change: `arrived` is false when crossing into a new cell during a drive step and
    // true when a drive step has ended.
    virtual void OnCellEntered(bool arrived);
    bool IsDriving() const override { return (mobile_flags & MobileFlag::kDriving) != 0; }
    int32_t ReactionValue(Target threat) const override;
    void EncodePointers() override;
    void DecodePointers() override;

    // The record through this level: the combat levels' fields, then this level's;
    // kMobileUnitRecordSize bytes in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        CombatObject::RecordFields(io, self);
        io.U8(self.mobile_flags);
        io.U8(self.speed);
        io.U16(self.home_target);
        io.U16(self.destination);
        io.U16(self.suspended_destination);
        io.CodedWhole(self.coded_team, self.team);
        io.U8(self.spare_byte);
        io.U32(self.spare_word);
        io.Bytes(self.path);
        CountdownFields(io, self.path_countdown);
        io.U32(self.retries);
        CountdownFields(io, self.second_countdown);
        io.U32(self.head_to);
    }
    // False when a field read is out of its range; a refused object is left without an owner.
    bool FinishRecord(const RecordReader& reader);

    // Plans a path to the destination into `path`; true when the object now has one.
    bool PlanPath();
    // The distance from the object's centre to the target's point, less 64 for each cell of a
    // building target's width plus height, never below 0.
    int32_t TargetDistance(Target target) const;

    bool HasMobileFlag(uint8_t flag) const { return (mobile_flags & flag) != 0; }
    void SetMobileFlag(uint8_t flag, bool on) {
        mobile_flags =
            on ? static_cast<uint8_t>(mobile_flags | flag) : static_cast<uint8_t>(mobile_flags & ~flag);
    }
    void ClearPath();
    bool HasPath() const { return path[0] != kPathEnd; }
    // Drops the first facing of the path.
    void AdvancePath();

    uint8_t mobile_flags = 0;
    uint8_t speed = 0;
    Target home_target = kNoTarget;
    Target destination = kNoTarget;
    Target suspended_destination = kNoTarget;
    Team* team = nullptr;
    uint8_t spare_byte = 255;
    // 0 in play; while pointers are coded for a saved game, the team link (the next member's Target and bit
    // 16 the joined mark).
    int32_t spare_word = 0;
    uint8_t path[kMobilePathLength] = {kPathEnd, kPathEnd, kPathEnd, kPathEnd, kPathEnd,
                                       kPathEnd, kPathEnd, kPathEnd, kPathEnd};
    FrameCountdown path_countdown{0, 0};
    int32_t retries = 10;
    FrameCountdown second_countdown{0, 0};
    Coordinate head_to = 0;
    // The team as a Target while pointers are coded for a saved game.
    Target coded_team = 0;

  protected:
    // The longer of the two weapon ranges.
    int32_t LongerWeaponRange() const;
    bool IsGunboat() const;
    // True when the owner is a human side.
    bool OwnerIsHuman() const;
    bool AlliedWith(const GameObject* other) const;
};

// Deletes a passenger taken out of a hold by its own class's rule: a vehicle only while it is still in
// its pool slot (as Unit::Delete does), anything else at once.
void DeletePassenger(GameObject* passenger);

// Defined here so that a caller of a final class (a soldier) reaches its own occupied list without a
// call through a pointer, and a step, taken by every walking soldier every frame, costs no call of its
// own.
inline bool MobileUnit::StepWithinCell(Coordinate to, const Facing* body) {
    if (GameMap == nullptr || IsOffMap() || !IsActive() || !IsMarked()) return false;
    if (HasCombatFlag(CombatFlag::kTethered) && contact != nullptr) return false;
    const CellNumber cell = CoordToCell(coord);
    // A cell number is made of the high bytes of the coordinate's x and y alone.
    if (((coord ^ to) & 0xFF00FF00u) != 0 && CoordToCell(to) != cell) return false;
    // The occupied offsets a lift here would take: a soldier's or vehicle's list is its type's own
    // constant table, which the move leaves as it is.
    const int16_t* lifted = OccupyCellList(false);
    const Coordinate from = coord;
    const FacingPair turned_from = facing;
    coord = to;
    if (body != nullptr) facing = {*body, *body};
    if (KeepFootprint(*GameMap, this, cell, lifted)) return true;
    coord = from;
    facing = turned_from;
    return false;
}
