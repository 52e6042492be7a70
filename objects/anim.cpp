/*
 * Runs animations on the map from creation to removal. CreateAnim takes a pool slot, and the
 * constructor places the animation and calls Start unless there is a delay; after that AI, once
 * per logic step, counts delay and frames, burns the attached object, calls Middle at the key
 * frame, and then loops, hands over to the next type or deletes. Middle does the blasts and
 * scorching and may create further animations from the same pool. Attaching turns coord from a map
 * point into an offset from the object's centre, so code that wants the place must ask
 * CenterCoord.
 */
#include "objects/anim.h"

#include <strings.h>

#include <array>

#include "core/keyframe_shape.h"
#include "core/random.h"
#include "objects/combat_type.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/smudge.h"

namespace {

// Type ids are counted separately for each kind of object: this one is compared with units, the
// next two with buildings.
constexpr int32_t kBoatType = 15;
constexpr int32_t kTempleType = 20;
constexpr int32_t kEyeType = 21;
constexpr int32_t kFireWarhead = 3;
constexpr int32_t kIonWarhead = 5;
constexpr int8_t kCraterSmudge = 0;
constexpr int8_t kFirstScorch = 6;
constexpr int8_t kLastScorch = 11;

// A short name keeps the table below readable. Rows with fewer cells are padded with it, so each
// row ends in at least one end marker.
constexpr int16_t E = kCellListEnd;
// The cells a flame or chemical spray touches, by its eight-way direction.
constexpr std::array<std::array<int16_t, 8>, 8> kSprayCells = {{
    {0, -64, -65, -63, -128, -127, -129, E},
    {0, 1, -64, -63, -62, -126, -127, E},
    {0, 1, 2, -63, -62, E, E, E},
    {0, 1, 64, 65, 66, 130, 129, E},
    {0, 63, 64, 65, 129, 128, 127, E},
    {0, -1, 64, 63, 62, 126, 127, E},
    {0, -1, -2, -65, -66, E, E, E},
    {0, -1, -64, -65, -66, -130, -129, E},
}};

// The ion blast: three cells across in each of the eight rows from 7 above down to its own.
constexpr std::array<int16_t, 25> kIonCells = [] {
    // Eight rows of three cells make 24, plus the end marker. The offsets run from -7 * 64 - 1 =
    // -449 up to 1.
    std::array<int16_t, 25> cells{};
    size_t n = 0;
    for (int16_t row = -7; row <= 0; ++row) {
        for (int16_t column = -1; column <= 1; ++column) cells[n++] = static_cast<int16_t>(row * 64 + column);
    }
    cells[n] = E;
    return cells;
}();

// The nuclear blast: rows -2 to +2, columns -1 to +1.
constexpr std::array<int16_t, 16> kAtomCells = [] {
    // Five rows of three cells plus the end marker, with offsets from -129 to 129.
    std::array<int16_t, 16> cells{};
    size_t n = 0;
    for (int16_t row = -2; row <= 2; ++row) {
        for (int16_t column = -1; column <= 1; ++column) cells[n++] = static_cast<int16_t>(row * 64 + column);
    }
    cells[n] = E;
    return cells;
}();

constexpr int16_t kNoCells[] = {E};

void RandomScorch(Coordinate coord) {
    PlaceSmudge(static_cast<int8_t>(RandomBetween(kFirstScorch, kLastScorch)), coord, HouseId::kNone);
}

// Each axis is added on its own in 16 bits, so a negative offset works by wrapping and no carry
// spills from one axis into the other. An offset of -10 is stored as 65526, and 100 + 65526 comes
// out as 90.
Coordinate AddOffset(Coordinate base, Coordinate offset) {
    return MakeCoord(static_cast<uint16_t>(CoordX(base) + CoordX(offset)),
                     static_cast<uint16_t>(CoordY(base) + CoordY(offset)));
}

// The point brought to a free infantry spot of its cell; 0 when it lies off the map.
Coordinate FreeSpotNear(Coordinate coord) {
    // Each axis of a map point is below 0x4000, so either of its top two bits means it is outside.
    // A negative axis such as -100, stored as 0xFF9C, is caught the same way.
    if ((coord & 0xC000C000u) != 0 || GameMap == nullptr) return 0;
    const CellNumber cell = CoordToCell(coord);
    if (!CellOnMap(cell)) return 0;
    return CellFreeSpot(GameMap->CellAt(cell), false, coord);
}

// A point off the map counts as blocked, so nothing is created there. GameMap must exist: callers
// test the point for 0 first, and FreeSpotNear answers 0 when there is no map.
bool TerrainStandsAt(Coordinate coord) {
    const CellNumber cell = CoordToCell(coord);
    return !CellOnMap(cell) || CellTerrainOccupier(GameMap->CellAt(cell)) != nullptr;
}

int32_t TypeIdOf(const GameObject& object) {
    // The cast below holds just for combat objects; the others get -1, which matches none of the
    // ids compared here.
    if (!object.IsCombatObject()) return -1;
    return static_cast<const CombatType*>(object.TypeOf())->id;
}

}  // namespace

const uint8_t* DarkeningTable() { return nullptr; }

Anim* CreateAnim(int32_t type_id, Coordinate coord, uint8_t delay, uint8_t loops, bool dark) {
    // Checked before a slot is taken, so an unknown type costs no slot and the constructor can
    // rely on type_ being set.
    if (AnimTypeAt(type_id) == nullptr) return nullptr;
    void* slot = AnimPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Anim(type_id, coord, delay, loops, dark);
}

Anim::Anim(int32_t type_id, Coordinate place, uint8_t delay, uint8_t loops, bool dark)
    : type_(AnimTypeAt(type_id)), delay_(delay) {
    // AI compares frame_ with these counts, so they must be filled before the first frame step.
    type_->CompleteFrameCounts();
    SetRate();
    if (type_->id == AnimId::kAtomDoor) place = MakeCoord(CoordX(place) - 10, CoordY(place) - 384);
    PlaceOnMap(place, 0);
    if (type_->id == AnimId::kSmokeLand) RevealAroundForPlayer(CoordToCell(place), 4);
    // The caller's loops multiply the type's own: 2 times 3 gives 6 runs. The product is cut to a
    // byte, and a result of 0 is raised to 1 so that the animation plays at least once.
    const uint32_t runs = static_cast<uint8_t>((loops > 1 ? loops : 1) * type_->loops);
    loops_left_ = static_cast<uint8_t>(runs > 0 ? runs : 1);
    state_ = AnimState::kJustCreated | (dark ? AnimState::kDark : 0);
    if (delay_ == 0) Start();
}

// Used at creation and again when AI moves on to the next type. Both fields are set, so the first
// frame of the new type is held for its full time.
void Anim::SetRate() {
    uint8_t steps = type_->steps;
    if (type_->HasAnimFlag(AnimFlag::kSpeedScaled))
        steps = static_cast<uint8_t>(FrontEnd().speed_scaled_delay(steps));
    rate_ = steps;
    countdown_ = steps;
}

Anim::~Anim() {
    if (GameRunning && attached_ != nullptr) {
        // Let go of the object: the last animation attached to it clears its flag and puts its fire
        // out; while another one still burns on it the object stays alight.
        GameObject* object = attached_;
        // Cleared while the object is being updated, then put back below, because Layer and
        // CenterCoord answer by attached_ and the animation still has to be taken off the map.
        attached_ = nullptr;
        bool other = false;
        for (int32_t i = 0; i < AnimPool.LiveCount() && !other; ++i) {
            const Anim* anim = AnimPool.LiveObjectAt(i);
            other = anim != this && anim->attached_ == object && anim->IsActive();
        }
        if (!other) {
            // The overlap is lifted before the flag changes and put back after it, so it is lifted
            // under the same flags it was put down with.
            object->MarkOnMap(MarkMode::LiftOverlap);
            object->flags &= static_cast<uint8_t>(~ObjectFlag::kAnimAttached);
            object->MarkOnMap(MarkMode::PutOverlap);
            object->FireOut();
        }
        attached_ = object;
    }
    // A refused record has no type (see FinishRecord), and OverlapCellList would read through the
    // null pointer.
    if (type_ != nullptr) RemoveFromMap();
    attached_ = nullptr;
}

// The slot may be reused once this returns, so the caller must not touch the animation again; AI
// returns right after each call.
void Anim::Delete() {
    this->~Anim();
    active &= static_cast<uint8_t>(~1u);
    AnimPool.FreeToPool(this);
}

Coordinate Anim::CenterCoord() const {
    if (attached_ != nullptr) return AddOffset(attached_->CenterCoord(), coord);
    return coord;
}

// The answer changes with attached_, so an animation must leave its layer before that pointer
// changes and join again afterwards, as Attach does.
int32_t Anim::Layer() const {
    return (attached_ != nullptr || (type_ != nullptr && type_->HasAnimFlag(AnimFlag::kGround))) ? 0 : 1;
}

Coordinate Anim::SortCoord() const {
    if (attached_ != nullptr) {
        const Coordinate sort = attached_->SortCoord();
        // One unit further down than the object, so the two sort next to each other with the
        // animation behind it in y order.
        return MakeCoord(CoordX(sort), CoordY(sort) + 1);
    }
    const Coordinate centre = CenterCoord();
    if (type_->id == AnimId::kMoveFlash) return MakeCoord(CoordX(centre), CoordY(centre) - 256);
    if (type_->id == AnimId::kSmokeLand) return MakeCoord(CoordX(centre), CoordY(centre) + 149);
    return coord;
}

Target Anim::AsTarget() const { return TargetOfPoolElement(TargetKind::Animation, this); }

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void Anim::DetachTarget(Target target, bool all) {
    // With `all` false the animation stays attached.
    if (attached_ == nullptr || !all || attached_->AsTarget() != target) return;
    // Must come before attached_ is cleared, or Layer could name a different layer from the one it
    // is in.
    if (!IsOffMap()) RemoveFromDisplayLayer(Layer(), *this);
    attached_ = nullptr;
    // The slot is given back by the next AI call rather than here, so the pool does not change
    // under the caller.
    state_ |= AnimState::kFinished;
}

// Keeps the animation where it is on screen while tying it to the object. The offset is its own
// centre minus the object's: 1000 against 1010 gives -10, which CenterCoord adds back as the
// object moves.
void Anim::Attach(GameObject* object) {
    if (object == nullptr) return;
    object->MarkOnMap(MarkMode::LiftOverlap);
    object->flags |= ObjectFlag::kAnimAttached;
    object->MarkOnMap(MarkMode::PutOverlap);
    if (!IsOffMap()) RemoveFromDisplayLayer(Layer(), *this);
    const Coordinate centre = object->CenterCoord();
    // Read before attached_ is set, because from then on CenterCoord takes coord as an offset.
    const Coordinate own = CenterCoord();
    attached_ = object;
    // coord still holds the old value here, which does no harm: SortCoord of an attached animation
    // looks at the object alone.
    if (!IsOffMap()) SubmitToDisplayLayer(Layer(), *this);
    coord = MakeCoord(static_cast<uint16_t>(CoordX(own) - CoordX(centre)),
                      static_cast<uint16_t>(CoordY(own) - CoordY(centre)));
}

void AttachAnimTo(Anim* anim, GameObject* object) {
    if (anim != nullptr) anim->Attach(object);
}

namespace {
void (*AttachedAnimRecorder)(const AttachedAnimCall& call) = nullptr;
}

Anim* CreateAttachedAnim(int32_t type_id, Coordinate coord, GameObject* to, uint8_t delay) {
    if (AttachedAnimRecorder != nullptr) AttachedAnimRecorder(AttachedAnimCall{type_id, coord, to, delay});
    Anim* anim = CreateAnim(type_id, coord, delay);
    // With no delay the constructor has already run Start, so the start and any work at key frame
    // 0 happen before the attachment.
    AttachAnimTo(anim, to);
    return anim;
}

void RecordAttachedAnims(void (*recorder)(const AttachedAnimCall& call)) { AttachedAnimRecorder = recorder; }

// The animations stay attached until their run is over; only the remaining loops are cancelled.
void DetachAnimsFrom(GameObject* object) {
    for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) {
        Anim* anim = AnimPool.LiveObjectAt(i);
        if (anim->Attached() == object && object != nullptr) anim->EndAfterRun();
    }
}

// Only Draw looks at this flag. AI and Middle go on as usual, so hiding an animation on one
// machine leaves its effects on the game the same.
void HideAnimFromPlayer(Anim* anim) {
    if (anim != nullptr) anim->state_ |= AnimState::kHidden;
}

void Anim::Start() {
    MarkOnMap(MarkMode::Changed);
    if (type_->sound != kAnimNone) PlaySoundAt(type_->sound, coord);
    // AI tests the key frame after raising frame_, so it would miss a key frame of 0; that work is
    // done here instead.
    if (type_->key_frame == 0) Middle();
    if (attached_ == nullptr && type_->HasAnimFlag(AnimFlag::kSticksToBoat) && GameMap != nullptr) {
        const CellNumber cell = CoordToCell(coord);
        if (CellOnMap(cell) && GameMap->InMapBounds(cell)) {
            GameObject* unit = CellUnitOccupier(GameMap->CellAt(cell));
            if (unit != nullptr && TypeIdOf(*unit) == kBoatType) Attach(unit);
        }
    }
}

// The checks run from ending to waiting to playing: a finished animation goes first, a new one
// skips one step, a delayed one counts down, and only then do frames advance. With rate 3 and no
// delay the first call is skipped and frame 1 comes on the fourth.
void Anim::AI() {
    // 1.
    if (type_->HasAnimFlag(AnimFlag::kGround) && delay_ == 0 && GameMap != nullptr) {
        const CellNumber cell = CoordToCell(CenterCoord());
        if (CellOnMap(cell)) GameMap->RefreshCells(cell, OverlapCellList());
    }
    // 2.
    if (type_->id == AnimId::kSmokeLand && GameMap != nullptr) {
        const CellNumber cell = CoordToCell(CenterCoord());
        // Landing smoke stops as soon as a building stands in its cell.
        if (CellOnMap(cell) && CellBuildingOccupier(GameMap->CellAt(cell)) != nullptr) {
            state_ |= AnimState::kFinished;
        }
    }
    // 3.
    if (state_ & AnimState::kFinished) {
        Delete();
        return;
    }
    if (state_ & AnimState::kJustCreated) {
        state_ &= static_cast<uint8_t>(~AnimState::kJustCreated);
        return;
    }
    if (delay_ != 0) {
        if (--delay_ == 0) Start();
        return;
    }
    // 4.
    MarkOnMap(MarkMode::Changed);
    // A rate of 0 holds the frame for good: such an animation does no burning and ends only when
    // it is marked finished or deleted from elsewhere.
    if (rate_ == 0) return;
    if (countdown_ > 0) --countdown_;
    if (countdown_ != 0) return;
    ++frame_;
    countdown_ = rate_;
    // 5. Fire damage, carried in 1/256 points.
    if (attached_ != nullptr && type_->damage != 0) {
        // The remainder is kept between frames, so small damage adds up. A type damage of 100
        // gives sums of 100, 200 and 300; the third takes 1 point and carries 44.
        const int32_t sum = type_->damage + damage_fraction_;
        damage_fraction_ = static_cast<uint8_t>(sum & 0xFF);
        if (sum > 255) {
            int32_t points = sum / 256;
            if (attached_->TakeDamage(points, 0, kFireWarhead, nullptr) == DamageResult::Destroyed) {
                // If the object's destruction detached this animation, that merely marked it
                // finished, so the slot is still its own to give back.
                Delete();
                return;
            }
        }
    }
    // 6.
    if (type_->start_frame + frame_ == type_->key_frame) Middle();
    // 7.
    const bool ended =
        loops_left_ <= 1 ? frame_ >= type_->frames : frame_ >= type_->loop_end - type_->start_frame;
    // Earlier runs turn back at loop_end, while the last plays on through all frames. With start
    // frame 0, loop_end 10 and 15 frames, the last run alone shows frames 10 to 14.
    if (!ended) return;
    // EndAfterRun may have set this to 0 already, and lowering it again would wrap the byte to 255
    // runs.
    if (loops_left_ > 0) --loops_left_;
    if (loops_left_ > 0) {
        frame_ = static_cast<uint16_t>(type_->loop_start);
        return;
    }
    // The next type takes over the same slot, owner and attachment. loops_left_ is 0 here and
    // stays so, which gives it a single run, and Start is not called again, so its start sound is
    // not played.
    if (type_->next != kAnimNone) {
        type_ = AnimTypeAt(type_->next);
        type_->CompleteFrameCounts();
        SetRate();
        frame_ = static_cast<uint16_t>(type_->start_frame);
        return;
    }
    Delete();
}

// Picks the object credited with a blast: the owner's preferred building as soon as one is met,
// else the last of the owner's combat objects in the logic list, else null.
GameObject* Anim::BlastSource(int32_t preferred_building, bool on_map_only) const {
    if (owner == HouseId::kNone) return nullptr;
    GameObject* found = nullptr;
    const int32_t count = ObjectLogicList.Count();
    for (int32_t i = 0; i < count; ++i) {
        GameObject* object = ObjectLogicList[i];
        if (object == nullptr || !object->IsCombatObject() || object->Owner() != owner) continue;
        if (on_map_only && object->IsOffMap()) continue;
        if (object->Kind() == ObjectKind::Building && TypeIdOf(*object) == preferred_building) return object;
        found = object;
    }
    return found;
}

void Anim::Middle() {
    const Coordinate centre = CenterCoord();
    const CellNumber cell = CoordToCell(centre);
    // Off the map, or without one, the key frame has no effect at all.
    if (GameMap == nullptr || !CellOnMap(cell)) return;
    const int32_t id = type_->id;
    // 1. The nuclear blast.
    if (id == AnimId::kAtomBlast) {
        GameObject* source = BlastSource(kTempleType, false);
        const bool single = GameType == GameMode::Single;
        const int32_t radius = single ? 4 : 3;
        // Integer division throughout: a single game gives 1000 / (4 / 2 + 1) = 333 for each of up
        // to 81 cells, other modes 200 / (3 / 2 + 1) = 100 for each of up to 49.
        const int32_t damage = (single ? 1000 : 200) / (radius / 2 + 1);
        if (single) FrontEnd().fade_palette(PaletteFade::ToWhite, 30);
        const int32_t cx = cell % 64;
        const int32_t cy = cell / 64;
        for (int32_t y = cy - radius; y <= cy + radius; ++y) {
            for (int32_t x = cx - radius; x <= cx + radius; ++x) {
                // Without this test the cell number would run on into the next row: x 64 in row 5
                // gives 384, which is column 0 of row 6.
                if (x < 0 || y < 0 || x >= 64 || y >= 64) continue;
                const CellNumber target = static_cast<CellNumber>(y * 64 + x);
                if (!CellOnMap(target) || !GameMap->InMapBounds(target)) continue;
                const Coordinate at = CellToCoord(target);
                ExplosionDamage(at, damage, source, kFireWarhead);
                RandomScorch(at);
            }
        }
        FrontEnd().display_changed({DisplayPart::Shake, 3});
        if (single) FrontEnd().fade_palette(PaletteFade::Back, 15);
    }
    // 2.
    if (type_->HasAnimFlag(AnimFlag::kScorch)) RandomScorch(centre);
    // 3.
    if (type_->HasAnimFlag(AnimFlag::kCrater)) {
        CellHarvest(GameMap->CellAt(cell), 6);
        PlaceSmudge(kCraterSmudge, centre, HouseId::kNone);
    }
    // 4.
    if (type_->HasAnimFlag(AnimFlag::kFlame)) SpreadFlame();
    // 5.
    if (id == AnimId::kNapalm1 || id == AnimId::kNapalm2 || id == AnimId::kNapalm3) SpreadNapalm();
    // 6.
    if (id == AnimId::kFire2 || id == AnimId::kFire1) {
        Anim* fire = CreateAnim(AnimId::kFire3, centre, 0, static_cast<uint8_t>(RandomBetween(1, 2)));
        // The new fire is created at the map centre and then attached, so Attach can work out its
        // offset. When this animation ends, its destructor finds the new fire on the object and
        // leaves it alight.
        if (fire != nullptr && attached_ != nullptr) fire->Attach(attached_);
    }
    // 7.
    if (id == AnimId::kIonBlast) ExplosionDamage(centre, 600, BlastSource(kEyeType, true), kIonWarhead);
}

void Anim::SpreadFlame() {
    const Coordinate centre = CenterCoord();
    // Eight directions share a circle of 256, so each type id is a step of 32: the third,
    // kFlameNorth + 2, gives 64, which is east.
    const Facing facing = static_cast<Facing>((type_->id - AnimId::kFlameNorth) * 32);
    const Coordinate near_point = FreeSpotNear(MoveCoord(224, facing, centre));
    const Coordinate far_point = FreeSpotNear(MoveCoord(320, facing, centre));
    for (const Coordinate point : {far_point, near_point}) {
        // The random draw stands first, so it is made even when the point is unusable and the
        // number of draws here does not depend on the ground.
        if (RandomBetween(0, 1) != 0 && point != 0 && !TerrainStandsAt(point)) {
            CreateAnim(AnimId::kFire3, point, 0, 2);
        }
    }
    if (near_point != 0) PlaceSmudge(kFirstScorch, near_point, HouseId::kNone);
    if (RandomBetween(0, 1) != 0 && far_point != 0 && !TerrainStandsAt(far_point)) {
        CreateAnim(AnimId::kSmoke, far_point, 0, 1);
    }
}

// One fire is tried close by, then two more at other distances with an even chance each. A
// scattered point that yields no free spot simply leaves that fire out.
void Anim::SpreadNapalm() {
    const Coordinate centre = CenterCoord();
    auto fire_near = [centre](int32_t anim, int32_t distance, uint8_t loops) {
        const Coordinate point = FreeSpotNear(ScatterCoord(false, distance, centre));
        if (point != 0) CreateAnim(anim, point, 0, loops);
    };
    fire_near(AnimId::kFire3, 64, static_cast<uint8_t>(RandomBetween(1, 2)));
    if (RandomBetween(0, 1) != 0) fire_near(AnimId::kFire3, 160, 1);
    if (RandomBetween(0, 1) != 0) fire_near(AnimId::kFire2, 112, 1);
}

const int16_t* Anim::OverlapCellList() const {
    const int32_t id = type_->id;
    // Two sets of eight directions share the spray table: kFlameNorth + 10 uses row 2, as
    // kFlameNorth + 2 does.
    if (id >= AnimId::kFlameNorth && id < AnimId::kFlameNorth + 16) {
        return kSprayCells[static_cast<size_t>((id - AnimId::kFlameNorth) % 8)].data();
    }
    if (id == AnimId::kIonBlast) return kIonCells.data();
    if (id == AnimId::kAtomBlast) return kAtomCells.data();
    return OverlapList(type_->size, CenterCoord());
}

// A list holding just the end marker lets callers walk it like the others instead of testing for
// null.
const int16_t* Anim::AnimCellList() const { return kNoCells; }

bool Anim::MarkOnMap(MarkMode mode) {
    // When the base class refuses the mark, no cells are refreshed and the refusal is passed on.
    if (!GameObject::MarkOnMap(mode)) return false;
    if (GameMap != nullptr) {
        const CellNumber cell = CoordToCell(CenterCoord());
        if (CellOnMap(cell)) GameMap->RefreshCells(cell, OverlapCellList());
    }
    return true;
}

bool Anim::Render(bool forced) {
    // A delayed animation is already on the map but stays unseen until Start.
    if (delay_ != 0) return false;
    flags |= ObjectFlag::kRedraw;
    return GameObject::Render(forced);
}

void Anim::Draw(int32_t x, int32_t y, int32_t window) {
    if ((state_ & AnimState::kHidden) || type_->shape_data == nullptr) return;
    const auto* shape = static_cast<const uint8_t*>(type_->shape_data);
    const int32_t frame = type_->start_frame + frame_;
    const int32_t id = type_->id;
    // Moves the wide ion picture left of its point: a width of 48 turns x 100 into 88.
    if (id == AnimId::kIonBlast) x = x - KeyframeWidth(shape) / 2 + 12;
    const char* table = nullptr;
    // The first match wins, so the atom blast and the dinosaur deaths use their table whatever
    // flags their type carries.
    if (id == AnimId::kAtomBlast || (id >= AnimId::kFirstDinosaurDeath && id <= AnimId::kLastDinosaurDeath)) {
        table = "UNITS";
    } else if (type_->HasAnimFlag(AnimFlag::kWhite)) {
        table = "WHITE";
    } else if (type_->HasAnimFlag(AnimFlag::kTranslucent)) {
        table = "TRANS";
    }
    const uint8_t* ghost = table != nullptr ? FrontEnd().fade_table(table) : nullptr;
    const uint8_t* fade = (state_ & AnimState::kDark) ? DarkeningTable() : nullptr;
    // The drawer centres the frame on the point; ghost and fade flags follow the tables given.
    uint32_t draw_flags = 0x0100 * (fade != nullptr) + 0x0200 * (ghost != nullptr);
    FrontEnd().draw_shape(shape, frame, x, y, window, draw_flags, fade, ghost);
}

void Anim::EncodePointers() {
    GameObject::EncodePointers();
    // A pointer would mean nothing after loading, so the object is saved as a target. attached_
    // itself is left alone, and play can go on after a save.
    coded_attached_ = attached_ != nullptr ? attached_->AsTarget() : kNoTarget;
}

void Anim::DecodePointers() {
    GameObject::DecodePointers();
    // The objects must be back in their pools by now for the target to be turned into a pointer.
    attached_ = TargetToObject(coded_attached_);
}

bool Anim::FinishRecord(const RecordReader& reader) {
    if (!reader.Whole()) {
        // Without a type the destructor skips the map removal, so the refused animation can be
        // destroyed.
        type_ = nullptr;
        return false;
    }
    // A game loaded into a fresh program may bring back animations of a type no animation of this
    // run has played yet: its counts are filled from the shape here, as the first created one fills
    // them, or the loaded animation would end at its next frame step.
    type_->CompleteFrameCounts();
    return true;
}

int32_t AnimTypeFromName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t id = 0; id < kAnimTypeCount; ++id) {
        const AnimType* type = AnimTypeAt(id);
        if (type != nullptr && type->IniName() != nullptr && strcasecmp(type->IniName(), name) == 0)
            return id;
    }
    return -1;
}

Anim* CreateNamedAnim(const char* name, Coordinate coord, int32_t delay, int32_t loops, GameObject* to) {
    const int32_t id = AnimTypeFromName(name);
    if (id < 0) return nullptr;
    // Both numbers are cut to a byte: a delay of 300 becomes 44.
    Anim* anim = CreateAnim(id, coord, static_cast<uint8_t>(delay), static_cast<uint8_t>(loops));
    if (to != nullptr) AttachAnimTo(anim, to);
    return anim;
}
