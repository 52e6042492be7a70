#pragma once

#include <cstdint>

#include "objects/cargo_hold.h"
#include "objects/cloak.h"
#include "objects/combat_type.h"
#include "objects/door_animator.h"
#include "objects/flash_flight_fuse.h"
#include "objects/mouse_action.h"
#include "objects/radio_object.h"
#include "objects/saved_record.h"
#include "objects/stage_timer.h"
#include "world/game_state.h"

// The level of the object tree shared by everything that has an owner and can fight or be fought:
// vehicles, infantry, aircraft and buildings. It adds the owner, the weapon target, rearming and
// ammunition, the firing facing, cloaking, kill counting, discovery by the sides and the selection
// overlay; it fires the type's weapons, decides whether a shot is possible, answers the combat radio
// messages, and chooses targets.

// Why a weapon cannot fire now (0: it can).
enum class FireResult : int32_t {
    Ok = 0,
    NoAmmo = 1,
    MustFace = 2,  // the body or turret must turn toward the target first
    Rearming = 3,
    Rotating = 4,  // the turret is still turning
    NoTarget = 5,
    Illegal = 6,  // cloaked target, empty weapon slot, or an airborne aircraft out of the projectile's reach
    Moving = 7,   // the firer is moving and may not fire on the move
    OutOfRange = 8,
    Cloaked = 9,    // the firer itself is not fully visible
    NotReady = 10,  // a charge or a bite that is not ready
};

// Bits of the combat flag byte.
namespace CombatFlag {
constexpr uint8_t kAttacked = 0x01;     // damaged by a side it is not allied with
constexpr uint8_t kCloakable = 0x02;    //
constexpr uint8_t kPrimary = 0x04;      // the primary factory of its kind (set by buildings)
constexpr uint8_t kArriving = 0x08;     // still being delivered onto the map; cannot be selected
constexpr uint8_t kPlaced = 0x10;       // inside the map bounds; range tests fail while clear
constexpr uint8_t kJustFired = 0x20;    // the drawing shows the firing frame
constexpr uint8_t kTethered = 0x40;     // bound in radio contact
constexpr uint8_t kPlayerOwned = 0x80;  // the owner is the local player's side
}  // namespace CombatFlag

// Bits of the second flag byte.
namespace DiscoveryFlag {
constexpr uint8_t kByPlayer = 0x01;
constexpr uint8_t kByComputer = 0x02;
constexpr uint8_t kDoubleShot = 0x08;  // the next shot rearms fully
}  // namespace DiscoveryFlag

// Target scan flags (FindTarget). Bits 0 and 1 are the scan mode.
namespace ScanFlag {
constexpr uint32_t kInRange = 0x001;  // only targets within weapon range
constexpr uint32_t kNearby = 0x002;   // within twice the longer weapon range
constexpr uint32_t kAircraft = 0x004;
constexpr uint32_t kInfantry = 0x008;
constexpr uint32_t kVehicles = 0x010;
constexpr uint32_t kBuildings = 0x020;
constexpr uint32_t kEconomy = 0x040;          // only harvesters and buildings with storage
constexpr uint32_t kSpecialVehicles = 0x080;  // vehicle types 5 and 6 may be chosen too
constexpr uint32_t kSideTwoOnly = 0x100;      // only objects of side type 2
constexpr uint32_t kChosenBuildings = 0x200;  // only buildings whose type has flag bit 5
}  // namespace ScanFlag


// Frames for which nobody calls for help again against the same attacker.
constexpr int32_t kHelpCallPause = 225;
// The sound of cloaking and uncloaking.
constexpr int32_t kCloakSound = 74;

struct AimedTarget;
struct Cell;

class CombatObject : public RadioObject {
  public:
    explicit CombatObject(HouseId owner_house);
    // For loading: the fields come from the record.
    explicit CombatObject(NoInit tag) : RadioObject(tag) {}

    // What this level answers of the roots.
    HouseId Owner() const override { return owner; }
    void AI() override;
    MouseAction::Code ActionOnObject(GameObject* object) const override;
    MouseAction::Code ActionOnCell(CellNumber cell) const override;
    bool IsCombatObject() const override { return true; }
    uint8_t OwnerMaskByte() const override { return static_cast<uint8_t>(CombatTypeOf()->owners); }
    bool CanRepair() const override;
    bool CanOrderAttack() const override;
    bool IsPlayerControllable() const override { return owner == LocalPlayerHouseId(); }
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    void DetachTarget(Target target, bool all) override;
    void RecordKill(GameObject* killer) override;
    void Shimmer() override;
    int32_t ExitObject(GameObject* /*object*/) override { return 0; }
    void Draw(int32_t x, int32_t y, int32_t window) override;
    void ClearDiscovered() override;
    bool MarkOnMap(MarkMode mode) override;
    void Flash(int32_t count) override;
    bool Select(VoiceReply reply) override;
    bool InRangeOfCoord(Coordinate coord, int32_t weapon) const override;
    // Final, so that the range tests of this level call it directly.
    int32_t WeaponRange(int32_t weapon) const final;
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    void Scatter(Coordinate /*threat*/, bool /*forced*/, ScatterScope /*scope*/) override {}
    int32_t Value() const override;
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    bool MarkDiscoveredBy(HouseId house) override;
    void OverrideMission(Mission mission, Target target, Target destination) override;
    bool RestoreMission() override;
    void EncodePointers() override;
    void DecodePointers() override;
    int32_t ThreatValue() const override { return CombatTypeOf()->threat; }
    bool IsArriving() const override { return HasCombatFlag(CombatFlag::kArriving); }

    // The slots of this level.
    virtual int32_t RefundAmount() const;
    // The cell that an object leaving this one steps into; the base gives the cell of the docking point.
    virtual CellNumber DockingCell(const GameObject* /*object*/) const { return CoordToCell(DockingCoord()); }
    virtual CombatObject* FindDockBuilding(int32_t building_type, bool allied);
    virtual int32_t ScanRange(int32_t mode) const;
    virtual int32_t CrewType() const;
    virtual bool IsArmed() const { return CombatTypeOf()->HasPrimaryWeapon(); }
    virtual int32_t RearmTime(bool full) const;
    virtual int32_t CargoFullness() const { return 0; }
    virtual int32_t PickFreeAdjacentCell(GameObject* /*object*/, CellNumber& cell) {
        cell = 0;
        return 0;
    }
    virtual int32_t PipCount() const { return 0; }
    virtual Facing FiringFacing() const { return facing.current; }
    virtual void VoiceSelect() {}
    virtual void VoiceMove() {}
    virtual void VoiceAttack() {}
    // Queues the order as the player's event, acknowledged aloud when `reply` is Spoken.
    virtual bool OrderMission(Mission mission, Target target, Target destination, VoiceReply reply);
    virtual bool TargetSomethingNearby(uint32_t mode);
    virtual void StopEverything();
    // CanFireAt makes this test through InRangeOfLookedUp, without the virtual call.
    virtual bool InRangeOfTarget(Target target, int32_t weapon) const;
    virtual bool InRangeOfObject(const GameObject* object, int32_t weapon) const;
    virtual void RespondToAttack(GameObject* attacker) = 0;
    virtual FireResult CanFireAt(Target target, int32_t weapon) const;
    // This level's CanFireAt and InRangeOfTarget for a target already looked up, so that a class whose
    // CanFireAt adds checks of its own looks its target up once for all of them.
    // The fire checks are named for what they answer: CanFireAt... the whole answer, InRangeOf... the
    // range test alone. ...LookedUp takes the target looked up (LookUpTarget); ...RangeFirst answers
    // OutOfRange on the range test before any other check, for the frames, which act on no answer for a
    // target out of range; ...FromCentre is given the shooter's type and its centre's distance from the
    // target. A Soldier... or Vehicle... check is that class's own form of the check named after it.
    FireResult CanFireAtLookedUp(const AimedTarget& aim, int32_t weapon) const;
    bool InRangeOfLookedUp(const AimedTarget& aim, int32_t weapon) const;
    virtual Target FindTarget(uint32_t flags);
    virtual void AssignTarget(Target target);
    virtual GameObject* FireAt(Target target, int32_t weapon);
    virtual bool CaptureBy(HouseId house);
    virtual const uint8_t* RemapTable() const;
    virtual void DrawPips(int32_t x, int32_t y, int32_t window);
    virtual void Uncloak();
    virtual void Cloak();
    virtual void RandomIdleAction() {}
    virtual void AssignDestination(Target /*destination*/) {}
    virtual void OnCellEntered();
    virtual void EnterIdleMode(bool /*initial*/) {}

    // What the levels below the concrete classes ask of them; the defaults fit a ground object that
    // does not move.
    // An aircraft's height above the ground (0 landed).
    virtual int32_t Altitude() const { return 0; }
    // The mobile level: the object is driving.
    virtual bool IsDriving() const { return false; }
    // A vehicle carrying a flag.
    virtual bool CarriesFlag() const { return false; }
    // The pips frame that shows this object as a passenger (infantry choose theirs).
    virtual int32_t PassengerPip() const;
    // Credits a kill to this object (infantry count theirs their own way).
    virtual void CreditKill();
    // Whether the object's loss counts in its owner's losses (a building record may say no).
    virtual bool CountsAsLoss() const { return true; }
    // The mobile level: the countdown that keeps defenders from being called again against this
    // attacker, null where there is none; and how willing this object is to fight the threat
    // (0 not at all, negative: it is fighting it already).
    virtual FrameCountdown* HelpCountdown() { return nullptr; }
    virtual int32_t ReactionValue(Target /*threat*/) const { return 0; }

    // The object's type at this level.
    const CombatType* CombatTypeOf() const { return static_cast<const CombatType*>(TypeOf()); }
    bool HasCombatFlag(uint8_t flag) const { return (combat_flags & flag) != 0; }
    void SetCombatFlag(uint8_t flag, bool on) {
        combat_flags =
            on ? static_cast<uint8_t>(combat_flags | flag) : static_cast<uint8_t>(combat_flags & ~flag);
    }
    // MarkOnMap(MarkMode::Changed), not asked of an object already marked for redrawing: that request
    // changes nothing at any level of any class.
    void MarkChanged() {
        if (!HasFlag(ObjectFlag::kRedraw)) MarkOnMap(MarkMode::Changed);
    }
    bool IsDiscoveredByPlayer() const { return (discovery & DiscoveryFlag::kByPlayer) != 0; }
    bool IsOwnedByPlayer() const { return HasCombatFlag(CombatFlag::kPlayerOwned); }
    // How much of the object shows, 0 to 5; with `ignore_ownership` as everyone but its owner sees it.
    int32_t CloakLevel(bool ignore_ownership) const;

    // Target choice, by candidate and by cell.
    bool EvaluateTarget(int32_t& worth, CombatObject* candidate, int32_t range_limit, uint32_t kind_mask,
                        uint32_t flags) const;
    bool EvaluateTargetCell(int32_t& worth, CombatObject*& candidate, int32_t range_limit, CellNumber cell,
                            uint32_t kind_mask, uint32_t flags) const;
    // The same for a cell already known to be on the map and inside its bounds.
    bool EvaluateCellInBounds(int32_t& worth, CombatObject*& candidate, int32_t range_limit, Cell& cell,
                              uint32_t kind_mask, uint32_t flags) const;

    // The record through this level: the radio levels' fields, then this level's;
    // kCombatObjectRecordSize bytes in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        RadioObject::RecordFields(io, self);
        io.U8(self.flash.value);
        StageFields(io, self.anim_stage);
        io.U8(self.cargo.count);
        io.Coded(self.coded_cargo, self.cargo.first);
        StageFields(io, self.door);
        io.U8(self.door.last_stage);
        io.U8(self.door.state);
        io.U8(self.door.flags);
        io.U16(self.kill_count);
        io.U8(self.combat_flags);
        io.U8(self.discovery);
        io.U32(self.owner);
        io.U8(self.cloak, CloakStateField{});
        StageFields(io, self.cloak_stage);
        io.U16(self.target);
        io.U16(self.suspended_target);
        FacingFields(io, self.facing);
        io.U8(self.rearm);
        io.U32(self.ammo);
        io.U32(self.purchase_price);
    }

    // The cargo's first object as a Target while pointers are coded for a saved game.
    Target coded_cargo = 0;

    FlashCounter flash{};
    StageTimer anim_stage;
    CargoHold cargo;
    DoorAnimator door;
    uint16_t kill_count = 0;
    uint8_t combat_flags = 0;
    uint8_t discovery = 0;
    HouseId owner = HouseId::kNone;
    CloakState cloak = CloakState::Visible;
    StageTimer cloak_stage;
    Target target = kNoTarget;
    Target suspended_target = kNoTarget;
    FacingPair facing = {0, 0};
    uint8_t rearm = 0;
    int32_t ammo = -1;
    int32_t purchase_price = 0;

  protected:
    static HouseId LocalPlayerHouseId();
    // The frame of this level (AI), for a class that knows whether it steps its animation here: every
    // kind but the buildings, which step theirs themselves.
    void CombatFrame(bool steps_animation);
    // WeaponRange of an object of the type, for a class that holds its type.
    static int32_t WeaponRangeOfType(const CombatType& type, int32_t weapon) {
        if (weapon != 0 && weapon != 1) return 0;
        return WeaponRangeOf(weapon == 0 ? type.primary : type.secondary, GameType == GameMode::Single);
    }
    // What a target's size adds to every range toward it (a building's footprint), for a target and
    // the object it names. Only a building target names a building: each pool holds one class and
    // answers for its own kind.
    static int32_t RangeBonusOf(Target target, const GameObject* object) {
        return TargetKindOf(target) == TargetKind::Building ? BuildingRangeBonusOf(object) : 0;
    }
    // The footprint bonus of a range test against an object: 64 per cell of a building's width plus
    // height, 0 for any other object.
    static int32_t BuildingRangeBonusOf(const GameObject* object);

  private:
    void StepCloak();
    void FireBetrays(Target target);
    static bool KeyHeld(int32_t left, int32_t right);
};

// Every combat object's frame, in the header so that a final class's frame takes it in with its
// redraw calls made direct.
[[gnu::always_inline]] inline void CombatObject::CombatFrame(bool steps_animation) {
    RadioObject::AI();
    if (!IsActive()) return;
    door.Update();
    if (HasCombatFlag(CombatFlag::kCloakable)) StepCloak();
    if (rearm != 0) --rearm;
    if (steps_animation) {
        if (anim_stage.Advance() || door.Changed()) MarkChanged();
    }
    if (flash.Step()) MarkChanged();
}

// The record bytes up to this level.
constexpr uint32_t kCombatObjectRecordSize = kRadioObjectRecordSize + 45;

// Kind bits of the target scan: one bit per ObjectKind.
uint32_t ScanKindMask(uint32_t flags);

// The unarmed computer object `victim` calls defenders against `attacker`.
void CallForHelp(CombatObject& victim, CombatObject& attacker);
// The clear cell nearest the object's cell inside the playable area, 0 when none within 31 rings.
CellNumber NearestClearCell(const GameObject& object);
// Every passenger is taken out, credited to the killer and deleted.
void KillPassengers(CombatObject& object, GameObject* killer);
// Draws a frame of a shape as the object's cloak level shows it.
void DrawCloaked(const CombatObject& object, const uint8_t* shape, int32_t frame, int32_t x, int32_t y,
                 int32_t window);

// The fields of the object, mission, radio and combat levels of a record just read that index
// something later: the owner, the coordinate of an object on the map (a cell of the map), the
// missions, the targets and the coded pointers (the next link, the trigger, the radio contact, the
// first passenger). The coded pointers are protected members of the levels, so the derived reader
// passes them in.
bool CombatLevelsInRange(const CombatObject& object, Target coded_next, Target coded_trigger,
                         Target coded_contact);
