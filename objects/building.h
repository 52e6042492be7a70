#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "world/game_state.h"

struct Factory;

// Bits of the building's own flag byte.
namespace BuildingFlag {
constexpr uint8_t kAnimDone = 0x01;     // the last frame of the loop was shown
constexpr uint8_t kRepairing = 0x02;    //
constexpr uint8_t kRepairBlink = 0x04;  //
constexpr uint8_t kCharge = 0x08;       // a demolition charge is set
constexpr uint8_t kNoSurvivors = 0x10;  //
constexpr uint8_t kCharging = 0x20;     // the obelisk's laser
constexpr uint8_t kCharged = 0x40;      //
constexpr uint8_t kForeign = 0x80;      // captured, or a factory built for another side's designs
}  // namespace BuildingFlag

// A structure on the map.
class Building final : public CombatObject {
  public:
    static constexpr uint32_t kRecordSize = 134;

    Building(int32_t type_id, HouseId house);
    // For loading: the fields come from the record; without a type the destructor does nothing.
    explicit Building(NoInit tag)
        : CombatObject(tag),
          type(nullptr),
          design_side(HouseId::kGoodGuy),
          countdown{0, 0},
          last_attacker(0),
          exit_countdown{0, 0} {}
    ~Building() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* element);

    const BuildingType* Type() const { return type; }
    // Still in its pool slot: false once the building has deleted itself (a wall that became an
    // overlay, a sold or destroyed building).
    bool IsLive() const;
    const ObjectType* TypeOf() const override { return type; }
    ObjectKind Kind() const override { return ObjectKind::Building; }
    Target AsTarget() const override;
    int32_t Layer() const override { return 0; }
    bool IsPlayerControllable() const override { return false; }

    Coordinate CenterCoord() const override;
    Coordinate TargetCoord() const override { return CenterCoord(); }
    Coordinate DockingCoord() const override;
    Coordinate SortCoord() const override;
    Coordinate FiringCoord() const override;
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;

    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    bool MarkOnMap(MarkMode mode) override;
    bool RemoveFromMap() override;
    void AI() override;
    void EnterIdleMode(bool initial) override;
    int32_t MissionConstruction() override;
    void LookAround() override;
    bool MarkDiscoveredBy(HouseId house) override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    void FireOut() override {}

    // Production and power.
    int32_t ExitObject(GameObject* product) override;
    CellNumber DockingCell(const GameObject* object) const override;
    bool TogglePrimary();
    // Offers the player's sidebar every type of this factory's kind that the house may build.
    void UpdateBuildables();
    void OnConstructed(bool captured);
    int32_t PowerOutput() const;
    int32_t PipCount() const override;
    MouseAction::Code ActionOnObject(GameObject* object) const override;
    MouseAction::Code ActionOnCell(CellNumber cell) const override;
    void CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) override;
    void CommandOnCell(MouseAction::Code action, CellNumber cell, VoiceReply reply) override;

    // Damage, repair, sale and capture.
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    void Repair(int32_t control) override;
    void Sell(int32_t control) override;
    bool CanSell() const override;
    int32_t RefundAmount() const override;
    int32_t CrewType() const override;
    bool CaptureBy(HouseId house) override;
    void DetachAll(bool all) override;
    void DetachTarget(Target target, bool all) override;
    int32_t MissionSelling() override;
    void RespondToAttack(GameObject*) override {}

    // Missions, radio and weapons.
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    int32_t MissionGuard() override;
    int32_t MissionAttack() override;
    int32_t MissionHarvest() override;
    int32_t MissionRepair() override;
    int32_t MissionUnload() override;
    int32_t MissionMissile() override;
    Target FindTarget(uint32_t flags) override;
    void AssignTarget(Target target) override;
    FireResult CanFireAt(Target target, int32_t weapon) const override;
    Facing FiringFacing() const override;
    GameObject* FireAt(Target target, int32_t weapon) override;

    void SetAnimState(BuildingAnimState state);
    const BuildingAnimControl& AnimControl() const { return type->Anim(static_cast<int32_t>(anim_state)); }
    bool HasBuildingFlag(uint8_t flag) const { return (building_flags & flag) != 0; }
    void SetBuildingFlag(uint8_t flag, bool on) {
        building_flags =
            on ? static_cast<uint8_t>(building_flags | flag) : static_cast<uint8_t>(building_flags & ~flag);
    }
    CellNumber Cell() const { return CoordToCell(coord); }
    // The cell south-west of the centre cell, where refineries and weapons factories let units out.
    CellNumber ExitApronCell() const;
    // The frame the drawing would show now.
    int32_t DrawFrame() const;

    // Saved games: the factory as its pool index plus 1 (0 none), and the record: the combat levels'
    // fields, then this level's, padded to kRecordSize. FinishRecord refuses a type, factory number,
    // state, side or target out of range, and then leaves the type unset.
    void EncodePointers() override;
    void DecodePointers() override;
    // The factory number in 32 bits: one past the pool refuses the record.
    struct FactoryNumberField {
        static uint32_t Save(uint16_t number) { return number; }
        static bool Load(uint32_t raw, uint16_t& number);
    };
    // An animation state as its byte: a state outside the table (other than none) refuses the record.
    struct AnimStateField {
        static uint32_t Save(BuildingAnimState state) { return static_cast<uint32_t>(state); }
        static bool Load(uint32_t raw, BuildingAnimState& state);
    };
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        CombatObject::RecordFields(io, self);
        io.U32(self.type, TypeIdField<BuildingTypeAt, kBuildingTypeCount>{});
        io.CodedAs(self.coded_factory, self.factory, FactoryNumberField{});
        io.U8(self.design_side);
        io.U8(self.building_flags);
        CountdownFields(io, self.countdown);
        io.U8(self.anim_state, AnimStateField{});
        io.U8(self.queued_state, AnimStateField{});
        io.U8(self.last_attacker);
        io.U16(self.demolisher);
        io.U32(self.last_strength);
        CountdownFields(io, self.exit_countdown);
        io.PadTo(kRecordSize);
    }
    bool FinishRecord(const RecordReader& reader);

    const BuildingType* type;
    Factory* factory = nullptr;
    HouseIdByte design_side;  // whose designs it builds and whose owner-mask bit it uses
    uint8_t building_flags = 0;
    FrameCountdown countdown;
    BuildingAnimState anim_state = BuildingAnimState::None;
    BuildingAnimState queued_state = BuildingAnimState::None;
    uint8_t last_attacker;
    Target demolisher = kNoTarget;
    uint32_t last_strength = 0;
    FrameCountdown exit_countdown;
    // The factory number while pointers are coded for a saved game.
    uint16_t coded_factory = 0;

  private:
    void LoadStage(BuildingAnimState state);
    // `slot` is the building's pool slot, which tells whether its life ended during the step.
    void StepAnimation(int32_t slot);
    void StepPower();
    void StepObelisk();
    void StepRepair();
    void StepProduct();
    void StepComputerDecisions();
    void StepDemolition();
    void StepTurret();
    void ReleaseFactory(bool abandon);
    void SpawnSurvivors(GameObject* demolisher_object);
    int32_t SamAttack();
    void Redraw() { MarkOnMap(MarkMode::Changed); }
    // The player's power or buildings changed: the power bar and the map are drawn again.
    void PowerBarAndMapChanged();
    bool AnswersRoger(RadioMessage message, int32_t* parameter = nullptr);
};

inline TypedPool<Building>& BuildingPool = TheObjects.buildings;

// The object as a combat object, null when it is none.
inline CombatObject* BuildingAsCombat(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

// Whether a building placed with its top-left cell at `cell` would touch its owner's base (a cell
// owned by the house, or one of its buildings, next to the footprint). Computer houses need not;
// the builds before 1.19 do not ask.
bool PlacementTouchesBase(const Building& building, CellNumber cell,
                          GameVersion build = GameBuild::Version());
// Makes room for a building about to be placed from a base plan: friends standing in its footprint
// are scattered, enemies draw defenders. True when any footprint cell held an object.
bool ClearCellsForPlacement(Building& factory, CellNumber cell, const Building& building);

// Places the buildings of a scenario's STRUCTURES section.
void ReadStructures(const char* scenario_text);
