#pragma once

#include <cstdint>

#include "objects/aircraft_type.h"
#include "objects/flash_flight_fuse.h"
#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"

// Flying units on the map. They never follow paths: each flies straight along its flight facing at a
// fraction of its type's speed, climbs and descends between the ground (altitude 0) and flight height
// (24), lands on pads and free cells, carries passengers through a ramp, and the fixed-wing types make
// attack runs and leave the map when they are done. The body that is drawn keeps a facing of its own.

constexpr int32_t kAircraftPoolCapacity = 30;
constexpr int32_t kFlightHeight = 24;
// The altitude at which an aircraft changes between the ground and the air layer.
constexpr int32_t kLayerChangeAltitude = 15;
// Frames between two looks round of a flying player aircraft.
constexpr int32_t kAircraftSightPause = 15;

// The flight flag bits.
namespace FlightFlag {
constexpr uint8_t kLanding = 0x01;    // descending
constexpr uint8_t kTakingOff = 0x02;  // climbing
constexpr uint8_t kAttackRun = 0x04;  // the bomber is on its run toward the target
}  // namespace FlightFlag

// Building types the aircraft look for.
namespace AircraftDock {
constexpr int32_t kHelipad = 9;
constexpr int32_t kAirfield = 11;
constexpr int32_t kRepairFacility = 17;
}  // namespace AircraftDock

class Aircraft final : public MobileUnit {
  public:
    static constexpr uint32_t kRecordSize = 178;

    Aircraft(int32_t type_id, HouseId house);
    explicit Aircraft(NoInit tag);
    ~Aircraft() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* element);

    // The roots and the combat level.
    ObjectKind Kind() const override { return ObjectKind::Aircraft; }
    const ObjectType* TypeOf() const override { return type_; }
    Target AsTarget() const override;
    // Raised by the altitude.
    Coordinate TargetCoord() const override;
    Coordinate SortCoord() const override;
    Coordinate FiringCoord() const override;
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;
    void AI() override;
    int32_t Layer() const override;
    MouseAction::Code ActionOnObject(GameObject* object) const override;
    MouseAction::Code ActionOnCell(CellNumber cell) const override;
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    int32_t ExitObject(GameObject* passenger) override;
    const int16_t* OverlapCellList() const override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    bool MarkOnMap(MarkMode mode) override;
    void CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) override;
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    void Scatter(Coordinate threat, bool forced, ScatterScope scope) override;
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    int32_t ScanRange(int32_t mode) const override;
    int32_t RearmTime(bool full) const override { return CombatObject::RearmTime(full) / 2; }
    int32_t PickFreeAdjacentCell(GameObject* object, CellNumber& cell) override;
    int32_t PipCount() const override;
    Facing FiringFacing() const override { return body.current; }
    GameObject* FireAt(Target target, int32_t weapon) override;
    void VoiceSelect() override;
    void VoiceMove() override;
    void VoiceAttack() override;
    void EnterIdleMode(bool initial) override;
    int32_t Altitude() const override { return altitude; }
    int32_t SetSpeed(int32_t fraction) override;

    // The missions.
    int32_t MissionAttack() override;
    int32_t MissionGuard() override;
    int32_t MissionAreaGuard() override;
    int32_t MissionHunt() override;
    int32_t MissionMove() override;
    int32_t MissionRetreat() override;
    int32_t MissionUnload() override;
    int32_t MissionEnter() override;

    // The flight steps the missions call once a frame: true when airborne or landed.
    bool TakeOffStep();
    bool LandingStep();
    // The target's cell may take this aircraft: on the map, and empty and clear, or holding only this
    // aircraft or its radio contact.
    bool IsLandingSpot(Target spot) const;
    // No other aircraft on the map stands on the cell or has it as its destination (nor this one
    // when `count_self`).
    bool CellFreeOfAircraft(CellNumber cell, bool count_self) const;
    // The target when it is a free landing spot; else the first free spot in rings of up to 15 cells
    // around it, in eight directions from a random start; the target itself when none is free.
    Target FindLandingSpot(Target spot) const;
    // Turns the flight toward the destination's point and, when `adjust`, sets the speed by the
    // distance to it (stopping within 15); the distance.
    int32_t FlyTowardDestination(bool adjust);
    Facing LandingFacing() const { return type_->id == AircraftId::kTransport ? 0 : 32; }
    // The cell from which a helicopter attacks the target, 0 when none is free.
    CellNumber AttackPosition(Target aim) const;
    // The cell of the house's building nearest to this aircraft (helipads count a quarter of their
    // distance); its own cell when the house has none.
    CellNumber NearestLandingZone() const;

    const AircraftType& Type() const { return *type_; }
    bool IsFixedWing() const { return type_->IsFixedWing(); }
    bool HasFlightFlag(uint8_t flag) const { return (flight_flags & flag) != 0; }
    void SetFlightFlag(uint8_t flag, bool on) {
        flight_flags =
            on ? static_cast<uint8_t>(flight_flags | flag) : static_cast<uint8_t>(flight_flags & ~flag);
    }
    bool IsLanding() const { return HasFlightFlag(FlightFlag::kLanding); }
    bool IsTakingOff() const { return HasFlightFlag(FlightFlag::kTakingOff); }
    bool InTransit() const { return HasCombatFlag(CombatFlag::kArriving); }
    // Deletes the object and gives its slot back.
    void Delete() { delete this; }

    // Saved games: the record, the mobile levels' fields and then this level's, padded to kRecordSize.
    // FinishRecord refuses a type, altitude or flight flag out of range and then leaves the type unset.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        MobileUnit::RecordFields(io, self);
        FlightPhysics::RecordFields(io, self.flight);
        io.U32(self.type_, TypeIdField<AircraftTypeAt, kAircraftTypeCount>{});
        FacingFields(io, self.body);
        io.U8(self.flight_flags);
        io.U8(self.hover);
        io.U32(self.altitude);
        CountdownFields(io, self.sight_countdown);
        io.U8(self.reloads);
        io.PadTo(kRecordSize);
    }
    bool FinishRecord(const RecordReader& reader);

    FlightPhysics flight{};
    FacingPair body{0, 0};  // the drawn facing; the combat level's facing is the flight direction
    uint8_t flight_flags = 0;
    uint8_t hover = 0;
    int32_t altitude = kFlightHeight;
    FrameCountdown sight_countdown{0, 0};
    uint8_t reloads = 3;

  private:
    // The steps of one frame.
    void TurnAndFly();
    void ClimbOrDescend();
    void ChangeLayer(int32_t from, int32_t to);
    bool LeaveAtMapEdge();
    // Sends 3 "Over and out." when the contact is a building this aircraft stood on.
    void SignOffFromPad();
    void Voice(const int8_t* effects, int32_t count);
    // Helpers of the missions.
    int32_t MissionHuntFixedWing();
    int32_t MissionMoveCargoPlane();
    int32_t MissionUnloadCargoPlane();
    int32_t MissionUnloadTransport();
    void AssignAndStart(Mission next);
    bool EnterDock(int32_t building_type, bool allied);

    const AircraftType* type_ = nullptr;
};

inline TypedPool<Aircraft>& AircraftPool = TheObjects.aircraft;

// A new aircraft of the type for the house, off the map at flight height; null when the pool is full
// or the type unknown.
Aircraft* CreateAircraft(int32_t type_id, HouseId house);
// The object as an aircraft when it lives in the aircraft pool, else null: also the test whether an
// aircraft that may have deleted itself (shot down, or gone off the map) is still there.
Aircraft* AsAircraft(GameObject* object);
