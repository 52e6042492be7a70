#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/object_kind.h"
#include "world/house_id.h"

class Building;
class GameObject;

// The roots of the type tree: the static records that describe each kind of thing on the map. They
// are built once before the main function runs and never change.

// The root of every type record with virtual operations (object types, overlay, smudge, terrain and
// template types, team types).
class RootType {
  public:
    // Copies at most nine bytes of the name and forces the ninth to zero.
    RootType(int32_t full_name, const char* ini_name);
    virtual ~RootType() = default;

    virtual ObjectKind Kind() const { return ObjectKind::RootType; }
    // The coordinate an object of this type is placed at; classes that occupy whole cells snap it.
    virtual Coordinate FixupCoord(Coordinate coord) const { return coord; }
    // The text number of the display name.
    virtual int32_t FullName() const { return full_name; }
    // One bit per side allowed to own it.
    virtual uint32_t OwnerMask() const { return 0xFFFF; }

    const char* IniName() const { return ini_name; }

    char ini_name[9];
    int32_t full_name;
};

// The flag bits of an object type.
namespace ObjectTypeFlag {
constexpr uint8_t kCrushable = 0x01;       // tracked vehicles may drive over it and crush it
constexpr uint8_t kStoredBit1 = 0x02;      // stored only
constexpr uint8_t kSelectable = 0x04;      // the player can select such objects
constexpr uint8_t kTargetable = 0x08;      // it may be chosen as a target
constexpr uint8_t kStoredBit4 = 0x10;      // stored only
constexpr uint8_t kIndestructible = 0x20;  // TakeDamage never damages such objects
constexpr uint8_t kFlammable = 0x40;       // terrain of this type can catch fire
constexpr uint8_t kRunsAI = 0x80;          // objects of this type join the logic list when placed
}  // namespace ObjectTypeFlag

// The flags of an object type one by one, in the order of their bits; each type gives those it sets
// by name (`{.selectable = true, .targetable = true}`).
struct ObjectTypeTraits {
    bool crushable = false;
    bool stored_bit1 = false;
    bool selectable = false;
    bool targetable = false;
    bool stored_bit4 = false;
    bool indestructible = false;
    bool flammable = false;
    bool runs_ai = false;
};

// The abstract type of every map object class.
class ObjectType : public RootType {
  public:
    // The traits are packed into `flags`.
    ObjectType(int32_t full_name, const char* ini_name, const ObjectTypeTraits& traits, uint16_t max_strength,
               uint8_t armour);

    virtual int32_t MaxPips() const { return 0; }
    // The size in pixels.
    virtual void Dimensions(int32_t& width, int32_t& height) const {
        width = 10;
        height = 10;
    }
    virtual bool CreateAndPlace(HouseId house, CellNumber cell) const = 0;
    virtual int32_t Cost() const { return 0; }
    virtual int32_t BuildTime(HouseId /*house*/) const { return 0; }
    virtual GameObject* CreateObject(HouseId house) const = 0;
    // Cell-offset lists ended by kCellListEnd: the cells an object occupies (its own by default) and
    // the cells its picture reaches into (none by default).
    virtual const int16_t* OccupyCellList(bool placement) const;
    virtual const int16_t* OverlapCellList() const;
    virtual Building* FindFactory(HouseId /*house*/) const { return nullptr; }
    virtual const void* IconShape() const { return nullptr; }
    // True when objects of the type go to the head of the selection list; the combat types answer
    // from their flags.
    virtual bool SelectsFirst() const { return false; }

    bool HasFlag(uint8_t flag) const { return (flags & flag) != 0; }

    uint8_t flags;
    uint8_t armour;  // 0 to 4: the column of the warhead table
    uint16_t max_strength;
    const void* shape_data = nullptr;
    const void* radar_icon = nullptr;
};
