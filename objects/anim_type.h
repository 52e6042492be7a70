#pragma once

#include <cstdint>

#include "objects/object_type.h"

// The static records of the short visual effects on the map: explosions, hits, fires and smoke, the
// flames of flame weapons, muzzle flashes, crate icons, the nuclear and ion blasts and dinosaur
// deaths. Each says which shape it shows, which frames, how fast, how often it loops, what it does at
// its key frame, which sound it makes and which animation follows it. Animations are created by id.

constexpr int32_t kAnimTypeCount = 78;
constexpr uint8_t kAnimNone = 255;  // no sound, no follow-up

// The flag byte of an animation type.
namespace AnimFlag {
constexpr uint8_t kSpeedScaled = 0x01;   // the frame rate follows the game speed setting
constexpr uint8_t kGround = 0x02;        // drawn in the ground layer; its cells are refreshed each step
constexpr uint8_t kTranslucent = 0x04;   // drawn through the theater's TRANS table
constexpr uint8_t kWhite = 0x08;         // drawn through the WHITE table
constexpr uint8_t kFlame = 0x10;         // spreads fire along its direction at the key frame
constexpr uint8_t kScorch = 0x20;        // leaves a scorch mark at the key frame
constexpr uint8_t kCrater = 0x40;        // leaves a crater (and burns off mineral) at the key frame
constexpr uint8_t kSticksToBoat = 0x80;  // at its start sticks to a boat standing in its cell
}  // namespace AnimFlag

// The ids with a role of their own.
namespace AnimId {
constexpr int32_t kArtilleryExplosion = 7;
constexpr int32_t kNapalm1 = 8;
constexpr int32_t kNapalm2 = 9;
constexpr int32_t kNapalm3 = 10;
constexpr int32_t kSmokey = 11;
constexpr int32_t kFlameNorth = 14;
constexpr int32_t kChemNorth = 22;
constexpr int32_t kFire3 = 30;
constexpr int32_t kFire2 = 31;
constexpr int32_t kFire1 = 32;
constexpr int32_t kSmoke = 35;
constexpr int32_t kBurnSmall = 36;
constexpr int32_t kBurnMedium = 37;
constexpr int32_t kBurnLarge = 38;
constexpr int32_t kSmokeLand = 58;
constexpr int32_t kIonBlast = 59;
constexpr int32_t kAtomBlast = 60;
constexpr int32_t kAtomDoor = 70;
constexpr int32_t kMoveFlash = 71;
constexpr int32_t kFirstDinosaurDeath = 73;
constexpr int32_t kLastDinosaurDeath = 76;
constexpr int32_t kChemBall = 77;
}  // namespace AnimId

// One row of the type table; -1 for loop end and frames means "the shape's frame count", filled in
// by the first animation of the type.
struct AnimTypeRow {
    const char* name;
    int32_t size;
    int32_t key_frame;
    uint8_t flags;
    int32_t damage;
    uint8_t steps;
    int32_t start;
    int32_t loop_start;
    int32_t loop_end;
    int32_t frames;
    uint8_t loops;
    uint8_t sound;
    uint8_t next;
};

class AnimType : public ObjectType {
  public:
    AnimType(int8_t id, const AnimTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::AnimType; }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }

    bool HasAnimFlag(uint8_t flag) const { return (anim_flags & flag) != 0; }
    // Fills frames (and then loop end) from the shape's frame count where they are still -1.
    void CompleteFrameCounts();

    uint8_t anim_flags;
    int8_t id;
    int32_t size;
    int32_t key_frame;
    int32_t damage;  // fire damage a frame step to the attached object, in 1/256 points
    uint8_t steps;   // logic steps each frame is shown
    int32_t start_frame;
    int32_t loop_start;
    int32_t loop_end;
    int32_t frames;
    uint8_t loops;
    uint8_t sound;
    uint8_t next;
};

// The type of an id read as a signed byte; null outside the table.
AnimType* AnimTypeAt(int32_t id);
// A shape file by name: a loose file read whole into memory (kept for the run) when one can be opened,
// else the data held in the memory archives; null when neither has it.
const void* LoadLooseOrArchivedShape(const char* name);
// Gives every type its shape: "<name>.SHP" from a loose file when one can be opened, else from the
// archives held in memory.
void LoadAnimShapes();
