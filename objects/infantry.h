#pragma once

#include <cstdint>

#include "objects/infantry_type.h"
#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"

// Soldiers and civilians on the map: movers that stand on one of five spots of a cell, draw from an
// animation chosen by their current action, go prone under fire, panic, fight hand to hand, and die
// with an animation chosen by the warhead that killed them.

constexpr int32_t kInfantryPoolCapacity = 300;

// The infantry's own flag bits.
namespace InfantryState {
constexpr uint32_t kSurvivor = 0x01;   // named by text 650 instead of its type
constexpr uint32_t kTaunt = 0x02;      // a taunt is pending
constexpr uint32_t kProne = 0x04;      //
constexpr uint32_t kFistFight = 0x08;  //
// An order was acknowledged by voice this frame: a move given up at once scolds the player.
constexpr uint32_t kAcknowledged = 0x10;
}  // namespace InfantryState

// The animation actions with a role in the code.
namespace InfantryAction {
constexpr int8_t kNone = -1;
constexpr int8_t kStand = 0;
constexpr int8_t kProne = 2;
constexpr int8_t kWalk = 3;
constexpr int8_t kFire = 4;
constexpr int8_t kLieDown = 5;
constexpr int8_t kCrawl = 6;
constexpr int8_t kGetUp = 7;
constexpr int8_t kFireProne = 8;
constexpr int8_t kIdle1 = 9;
constexpr int8_t kIdle2 = 10;
constexpr int8_t kAcceptFight = 11;
constexpr int8_t kPunchDeath = 17;
constexpr int8_t kKickDeath = 20;
constexpr int8_t kFightOver = 21;
constexpr int8_t kGunDeath = 22;
constexpr int8_t kExplosionDeath = 23;
constexpr int8_t kDeath = 24;
constexpr int8_t kShellDeath = 25;
constexpr int8_t kFireDeath = 26;
constexpr int8_t kGesture1 = 27;
constexpr int8_t kGesture2 = 28;
constexpr int8_t kGesture3 = 29;
constexpr int8_t kGesture4 = 30;
}  // namespace InfantryAction

// One row of the action table: whether another action may interrupt it, and the frames per
// animation frame (0: the pose does not advance).
struct InfantryActionRow {
    bool interruptible;
    uint8_t delay;
};
extern const InfantryActionRow InfantryActionControl[kInfantryActionCount];

class Infantry final : public MobileUnit {
  public:
    static constexpr uint32_t kRecordSize = 167;

    Infantry(int32_t type_id, HouseId house);
    explicit Infantry(NoInit tag);
    ~Infantry() override;

    // The roots and the combat level.
    ObjectKind Kind() const override { return ObjectKind::Infantry; }
    bool IsInfantry() const override { return true; }
    const ObjectType* TypeOf() const override { return type_; }
    int32_t FullName() const override;
    Target AsTarget() const override;
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;
    void AI() override;
    bool RemoveFromMap() override;
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    void DetachTarget(Target target, bool all) override;
    void LookAround() override;
    const int16_t* OverlapCellList() const override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    void Scatter(Coordinate threat, bool forced, ScatterScope scope) override;
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    void AssignMission(Mission next) override;
    void AssignTarget(Target target) override;
    Target FindTarget(uint32_t flags) override;
    GameObject* FireAt(Target target, int32_t weapon) override;
    FireResult CanFireAt(Target target, int32_t weapon) const override;
    Coordinate FiringCoord() const override;
    // The answer of CanFireAt for the primary weapon where the frame acts on it (Ok, Cloaked);
    // OutOfRange, without the rest of the checks, for a target out of range.
    FireResult CanFireAtRangeFirst(const AimedTarget& aim) const;
    MouseAction::Code ActionOnObject(GameObject* object) const override;
    void CommandOnObject(MouseAction::Code action, GameObject* object, VoiceReply reply) override;
    void AssignDestination(Target destination) override;
    void EnterIdleMode(bool initial) override;
    void RandomIdleAction() override;
    void CreditKill() override;
    void VoiceSelect() override;
    void VoiceMove() override;
    void VoiceAttack() override;
    int32_t MissionAttack() override;
    // The mobile level.
    bool StartDrive(Coordinate coord) override;
    bool StopDrive() override;
    using MobileUnit::OnCellEntered;
    void OnCellEntered(bool arrived) override;

    // Starts an animation action; false when it is refused (the same action, or an uninterruptible
    // one runs and the start is not forced).
    virtual bool DoAction(int32_t action, bool forced);

    // Destroys the object and gives its slot back.
    void Delete();
    // A `delete` through any base pointer (a crushed or unplaceable infantry) gives the slot back to the
    // pool as well.
    static void operator delete(void* element);

    // Saved games: the record, the mobile levels' fields and then this level's, padded to kRecordSize.
    // FinishRecord refuses a type or action out of range and then leaves the type unset.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        MobileUnit::RecordFields(io, self);
        io.U32(self.type_, TypeIdField<InfantryTypeAt, kInfantryTypeCount>{});
        io.U8(self.action);
        CountdownFields(io, self.action_timer);
        io.U32(self.infantry_flags);
        io.U8(self.fear);
        io.PadTo(kRecordSize);
    }
    bool FinishRecord(const RecordReader& reader);

    const InfantryType& Type() const { return *type_; }
    bool IsProne() const { return (infantry_flags & InfantryState::kProne) != 0; }
    bool IsFearful() const { return type_->HasInfantryFlag(InfantryFlag::kFearful); }
    // A civilian who is not a survivor: his death is announced as a civilian's, and his evacuation
    // counts for his side.
    bool IsCivilianEvacuee() const override {
        return type_->HasInfantryFlag(InfantryFlag::kCivilianVoice) &&
               (infantry_flags & InfantryState::kSurvivor) == 0;
    }
    // Being put down by a transport: some cells are open to it that are not otherwise.
    bool IsLeavingTransport() const { return HasMobileFlag(MobileFlag::kUnloading); }

    int8_t action = InfantryAction::kNone;
    FrameCountdown action_timer{0, 0};
    uint32_t infantry_flags = 0;
    uint8_t fear = 0;

  private:
    bool CanBeInterrupted() const;
    // A soldier stepped out of the barracks that trained it (or whose walk out is over) lets the
    // barracks go, which then is free to let out the next.
    void LetGoOfFactory();
    // CanFireAt for a target already looked up: the soldier's checks, then the combat level's.
    FireResult SoldierCanFireAtLookedUp(const AimedTarget& aimed, int32_t weapon) const;
    // InRangeOfLookedUp for the primary weapon, through the soldier's own type and firing point.
    bool SoldierInRangeOfLookedUp(const AimedTarget& aim) const;
    // CanFireAtRangeFirst, inline in the frame.
    FireResult SoldierCanFireAtRangeFirst(const AimedTarget& aim) const;
    // May this unarmed capturer head for the building on its own (single play spares the later
    // scenarios)?
    bool MayHeadForCapture(const GameObject& building) const;
    // One frame's work toward the destination while standing: keep, plan or drop the path, deal with
    // a blocked next cell, or start the drive into it.
    void StepTowardDestination();
    // The scolding of a move given up, once, when the order was acknowledged by voice.
    void SayScold();
    // The neighbour the first step of the path leads into.
    CellNumber NextPathCell() const;
    void TakeSpot(Coordinate at);
    void FreeSpot(Coordinate at);
    void Scream(bool burning);
    // One of the voices of a reply: the commando's, a civilian's (female or male) or a soldier's.
    void Speak(const int8_t* commando, int32_t commando_count, const int8_t* soldier, int32_t soldier_count,
               bool attack);
    // Plays a reply centred, as the soldier's voice (the mixer tells speakers apart by pool slot).
    void Reply(int32_t effect);
    bool FiringNow() const { return HasCombatFlag(CombatFlag::kJustFired); }
    void SetFiring(bool on) { SetCombatFlag(CombatFlag::kJustFired, on); }

    const InfantryType* type_ = nullptr;
};

inline TypedPool<Infantry>& InfantryPool = TheObjects.infantry;

// A new infantry of the type for the house, off the map; null when the pool is full or the type
// unknown.
Infantry* CreateInfantry(int32_t type_id, HouseId house);
// LookUpTarget as a soldier's frame makes it: vehicles, aircraft and soldiers read through their own
// pools (LookUpTargetIn).
AimedTarget LookUpTargetOfSoldier(Target target);

// A saboteur's charge set in `building`, a building object: it flashes, goes off when its countdown
// runs out and names `saboteur` as the building's demolisher. Defined with the buildings' damage
// (objects/building_damage.cpp).
void SetDemolitionCharge(GameObject& building, Target saboteur);

// The scenario's INFANTRY section: "label=house,type,strength,cell,spot,mission,facing,trigger" lines
// in the section's order, each creating and placing one infantry.
void ReadInfantrySection(const char* scenario_text);
