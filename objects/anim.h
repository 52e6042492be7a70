#pragma once

#include <cstdint>

#include "objects/anim_type.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "world/house_id.h"

// Animations on the map: each plays one AnimType, counts frames at the type's rate, loops, sounds
// when it starts, does the type's work at its key frame, may follow (and burn) an object it is
// attached to, hands over to the type that follows it, and deletes itself at the end.

constexpr int32_t kAnimPoolCapacity = 50;

// The state flags of an animation.
namespace AnimState {
constexpr uint8_t kFinished = 0x01;     // deleted at the next logic step
constexpr uint8_t kJustCreated = 0x02;  // the first logic step is skipped
constexpr uint8_t kDark = 0x04;         // drawn through the tactical map's darkening table
constexpr uint8_t kHidden = 0x08;       // not drawn on this machine
}  // namespace AnimState

// The tactical map's darkening table, through which dark animations are drawn. No such table is
// built yet, so this is null and a dark animation draws plainly.
const uint8_t* DarkeningTable();

class Anim final : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 46;

    // Puts the animation on the map at the coordinate; it starts at once when there is no delay.
    Anim(int32_t type_id, Coordinate coord, uint8_t delay = 0, uint8_t loops = 1, bool dark = false);
    explicit Anim(NoInit tag) : GameObject(tag) {}
    ~Anim() override;

    Coordinate CenterCoord() const override;
    void AI() override;
    ObjectKind Kind() const override { return ObjectKind::Anim; }
    int32_t Layer() const override;
    const ObjectType* TypeOf() const override { return type_; }
    Coordinate SortCoord() const override;
    void DetachTarget(Target target, bool all) override;
    bool Render(bool forced) override;
    const int16_t* OverlapCellList() const override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    bool MarkOnMap(MarkMode mode) override;
    Target AsTarget() const override;
    void EncodePointers() override;
    void DecodePointers() override;
    virtual bool IsAnimation() const { return true; }
    virtual const int16_t* AnimCellList() const;

    // The record: the object levels' fields, then this class's; kRecordSize bytes in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        GameObject::RecordFields(io, self);
        io.U16(self.frame_);
        io.U8(self.countdown_);
        io.U8(self.rate_);
        io.Coded(self.coded_attached_, self.attached_);
        io.U8(self.owner);
        io.U8(self.loops_left_);
        io.U8(self.state_);
        io.U32(self.type_, TypeIdField<AnimTypeAt, kAnimTypeCount>{});
        io.U8(self.delay_);
        io.U8(self.damage_fraction_);
    }
    // Refuses a record of no known type, and leaves it without one.
    bool FinishRecord(const RecordReader& reader);

    // Destroys the animation and gives its slot back.
    void Delete();
    void Start();
    // The key-frame work.
    void Middle();
    void Attach(GameObject* object);
    // No further runs: the animation ends (or hands over) at the end of the current one.
    void EndAfterRun() { loops_left_ = 0; }

    const AnimType& Type() const { return *type_; }
    GameObject* Attached() const { return attached_; }
    uint16_t Frame() const { return frame_; }
    uint8_t Rate() const { return rate_; }
    uint8_t LoopsLeft() const { return loops_left_; }
    uint8_t Delay() const { return delay_; }
    uint8_t State() const { return state_; }
    uint8_t DamageFraction() const { return damage_fraction_; }

    HouseIdByte owner = HouseId::kNone;  // the house that caused it; the blasts credit their damage to it
    uint8_t state_ = 0;

  private:
    void SetRate();
    void SpreadFlame();
    void SpreadNapalm();
    GameObject* BlastSource(int32_t preferred_building, bool on_map_only) const;

    uint16_t frame_ = 0;
    uint8_t countdown_ = 0;
    uint8_t rate_ = 0;
    GameObject* attached_ = nullptr;
    uint8_t loops_left_ = 0;
    AnimType* type_ = nullptr;
    uint8_t delay_ = 0;
    uint8_t damage_fraction_ = 0;
    Target coded_attached_ = 0;
};

inline TypedPool<Anim>& AnimPool = TheObjects.anims;

// A new animation from the pool; null when the pool is full or the type unknown.
Anim* CreateAnim(int32_t type_id, Coordinate coord, uint8_t delay = 0, uint8_t loops = 1, bool dark = false);
// Sticks the animation to the object (nothing for null either way).
void AttachAnimTo(Anim* anim, GameObject* object);
// A new animation of a type at a place, started after `delay` frames and stuck to an object (none: it
// stands alone); null when the pool is full or the type unknown.
Anim* CreateAttachedAnim(int32_t type_id, Coordinate coord, GameObject* to, uint8_t delay = 0);
// What the objects asked to animate, for a test that does not run the animations: every
// CreateAttachedAnim reaches the recorder (when one is set) before the animation is made.
struct AttachedAnimCall {
    int32_t type_id;
    Coordinate coord;
    GameObject* to;
    int32_t delay;
};
// Null stops recording.
void RecordAttachedAnims(void (*recorder)(const AttachedAnimCall& call));
// The type id of an animation name (any letter case), -1 when no type has it.
int32_t AnimTypeFromName(const char* name);
// A new animation of the named type (any letter case) at a place, after `delay` frames and for
// `loops` runs, stuck to an object when one is given; null when the name is unknown or the pool full.
Anim* CreateNamedAnim(const char* name, Coordinate coord, int32_t delay, int32_t loops, GameObject* to);
// Every live animation attached to the object ends at the end of its current run.
void DetachAnimsFrom(GameObject* object);
// Marks an animation as not drawn on this machine.
void HideAnimFromPlayer(Anim* anim);
