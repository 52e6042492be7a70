#pragma once

#include <cstdint>

#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "objects/saved_record.h"
#include "objects/turret_vehicle.h"
#include "objects/unit_type.h"

// Ground vehicles on the map: tanks, the harvester, the base vehicle, the carrier, the landing craft,
// the gunboat, the radar vehicle and the creatures. This level holds what depends on the vehicle
// type: carrying a side's flag, boarding, the special cases of damage and death, passability, the
// voices, the drawing, the scenario section that places vehicles, and the type-specific missions
// (harvesting, unloading passengers, deploying into a base).

constexpr int32_t kUnitPoolCapacity = 300;

namespace TrackedFlag {
constexpr uint8_t kHarvesting = 0x01;  // harvesting where it stands
}  // namespace TrackedFlag
constexpr HouseIdByte kNoFlag = HouseId::kNone;

// The unloading points of a landing craft's passengers, from the corner of its cell.
constexpr Coordinate kShoreUnloadPoints[4] = {0x800080, 0x400040, 0x4000C0, 0xC00040};

class Unit final : public TargetingVehicle {
  public:
    Unit(int32_t type_id, HouseId house);
    explicit Unit(NoInit tag);
    ~Unit() override;

    const UnitType& Type() const { return *type_; }
    int32_t TypeIdOf() const { return type_->id; }

    // The roots and the combat level.
    ObjectKind Kind() const override { return ObjectKind::Unit; }
    const ObjectType* TypeOf() const override { return type_; }
    Target AsTarget() const override;
    Coordinate TargetCoord() const override { return CenterCoord(); }
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;
    void AI() override;
    MouseAction::Code ActionOnObject(GameObject* object) const override;
    MouseAction::Code ActionOnCell(CellNumber cell) const override;
    bool IsPlayerControllable() const override;
    Coordinate SortCoord() const override;
    bool RemoveFromMap() override;
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    const int16_t* OverlapCellList() const override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    void LookAround() override;
    void CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) override;
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    void Scatter(Coordinate threat, bool forced, ScatterScope scope) override;
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    int32_t CrewType() const override;
    int32_t PickFreeAdjacentCell(GameObject* object, CellNumber& cell) override;
    int32_t PipCount() const override;
    void VoiceSelect() override;
    void VoiceMove() override;
    void VoiceAttack() override;
    void StopEverything() override;
    FireResult CanFireAt(Target target, int32_t weapon) const override;
    const uint8_t* RemapTable() const override;
    bool CarriesFlag() const override { return carried_flag != kNoFlag; }
    void EnterIdleMode(bool initial) override;
    // The missions.
    int32_t MissionHarvest() override;
    int32_t MissionUnload() override;
    int32_t MissionGuard() override;
    int32_t MissionMove() override;
    int32_t MissionAttack() override;
    int32_t MissionHunt() override;
    // The lower levels.
    int32_t Locomotion() const override { return type_->movement; }
    int32_t RateOfTurn() const override { return type_->rate_of_turn; }
    uint8_t UnitFlags() const override { return static_cast<uint8_t>(type_->own_flags); }
    bool Crushes() const override { return type_->HasOwnFlag(UnitOwnFlag::kCrusher); }
    bool StartDrive(Coordinate coord) override;
    bool StopDrive() override;
    using TrackedVehicle::OnCellEntered;
    void OnCellEntered(bool arrived) override;

    // Destroys the vehicle and gives its slot back; nothing when it is gone already.
    void Delete();
    static void operator delete(void* element);

    // The flag of a side: taken when nothing is carried, and given up.
    void AttachFlag(HouseId house);
    void DetachFlag();

    // The harvester's search and work; the doors; the landing craft's beach and shore; deployment.
    bool FindMineral();
    bool HarvestStep();
    void OpenDoor();
    void CloseDoor();
    void HeadForBeach();
    bool UnloadAtShore();
    bool FindDeploySpot();
    bool Deploy();
    // Whether the construction yard this vehicle deploys into fits with the vehicle at `cell`: its
    // top-left cell north-west of it, on the map and not wrapping round the map's right edge; the
    // vehicle itself, lifted or not, stands in nobody's way.
    bool YardFitsFrom(int32_t cell) const;

    // The body frame the drawing uses now (the creatures' frames by their own rule).
    int32_t BodyFrame() const;
    // The turret frame, or -1 for a type that draws none.
    int32_t TurretFrame() const;
    // The pixel shift of the body and of the turret.
    void BodyShift(int32_t& dx, int32_t& dy) const;
    void TurretShift(int32_t& dx, int32_t& dy) const;

    // Saved games: the record, the turret levels' fields and then this level's, padded to kRecordSize.
    // FinishRecord refuses a type or flag out of range and then leaves the type unset.
    static constexpr uint32_t kRecordSize = 172;
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        TargetingVehicle::RecordFields(io, self);
        io.U32(self.type_, TypeIdField<UnitTypeAt, kUnitTypeCount>{});
        io.U8(self.carried_flag);
        io.PadTo(kRecordSize);
    }
    bool FinishRecord(const RecordReader& reader);

    HouseIdByte carried_flag = kNoFlag;

  private:
    bool IsType(int32_t id) const { return type_->id == id; }
    bool InTeam() const;
    bool HarvestingInPlace() const;
    void Speak(const int8_t* effects, int32_t count);

    const UnitType* type_ = nullptr;
};

inline TypedPool<Unit>& UnitPool = TheObjects.units;

// A new vehicle of the type for the house, off the map; null when the pool is full or the type is
// unknown.
Unit* CreateUnit(int32_t type_id, HouseId house);
// Still in its pool slot: false once the vehicle has deleted itself. Only the pointer's value is read,
// so it may be asked of a vehicle that is gone.
inline bool UnitIsLive(const Unit* unit) {
    const int32_t index = UnitPool.PoolIndexOf(static_cast<const void*>(unit));
    return index >= 0 && UnitPool.SlotInUse(static_cast<uint32_t>(index));
}
// The scenario's UNITS section: "label=house,type,strength,cell,facing,mission,trigger" lines in the
// section's order, each creating and placing one vehicle.
void ReadUnits(const char* scenario_text);
// The soldier of the crew of `house`'s vehicle destroyed at `where`, of the infantry type given and
// named a survivor when `survivor`: with a random strength of up to half its type's, placed there,
// scattered, on guard for a human side and hunting for a computer's, and selected when `select`;
// deleted when it cannot be placed. Made with the infantry (objects/infantry.cpp).
void LetOutCrewSoldier(int32_t type_id, HouseId house, bool survivor, Coordinate where, bool select);
// Starts the voice generator again (voices draw from a generator of their own, apart from the game
// logic's).
void SeedUnitVoices(uint32_t seed);
// LookUpTarget as a vehicle's frame makes it: vehicles and aircraft read through their own pools
// (LookUpTargetIn).
AimedTarget LookUpTargetOfVehicle(Target target);

// Pixel offsets by the 32-step facing index.
struct PixelOffset {
    int8_t x;
    int8_t y;
};
extern const PixelOffset kRecoilOffsets[32];
extern const PixelOffset kMountOffsets[32];
