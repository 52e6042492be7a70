#pragma once

#include <cstdint>
#include <type_traits>

// A side's HouseType id: which of the ten kinds of side it is (world/house_type.h). The objects name
// their owner by it, the build rules and the alliances read it, and the sides are looked up by it
// with HouseAt. kNone names no side. The number itself is seen only where it is stored or read (the
// saved records, the scenario's text, the events' bytes) and where a table is indexed by it; a field
// one byte wide holds it as a HouseIdByte.
enum class HouseId : int32_t {
    kNone = -1,
    kGoodGuy = 0,
    kBadGuy = 1,
    kNeutral = 2,
    kSpecial = 3,
    kMulti1 = 4,
    kMulti2 = 5,
    kMulti3 = 6,
    kMulti4 = 7,
    kMulti5 = 8,
    kMulti6 = 9,
};

// The id's number, for a table indexed by id, a bit of a mask by id, and the stored forms.
constexpr int32_t IndexOf(HouseId id) { return static_cast<int32_t>(id); }
// The id of a number, unchecked (a number outside 0..9 other than -1 names no side HouseAt finds).
constexpr HouseId HouseIdOf(int32_t number) { return static_cast<HouseId>(number); }

// The ten side types in id order, for a walk over them.
constexpr HouseId kHouseIds[] = {HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral, HouseId::kSpecial,
                                 HouseId::kMulti1,  HouseId::kMulti2, HouseId::kMulti3,  HouseId::kMulti4,
                                 HouseId::kMulti5,  HouseId::kMulti6};

// A side's id in one byte, as the byte-wide fields of the cells, the animations and the scenario's
// player sides hold it. It converts to and from HouseId, so such a field compares with HouseId::k...
// and goes where a HouseId is asked; a HouseId is stored by its low byte (kNone as 0xFF) and a byte
// reads back sign-extended, so kNone comes back as kNone. Like the byte it stands for, it has no
// default of its own: a cleared one is kGoodGuy, and a field that starts as no side says so.
class HouseIdByte {
  public:
    HouseIdByte() = default;
    constexpr HouseIdByte(HouseId id) : number_(static_cast<int8_t>(id)) {}
    constexpr operator HouseId() const { return static_cast<HouseId>(number_); }

    // The byte a record or a save holds, and the id such a byte names.
    constexpr uint8_t Byte() const { return static_cast<uint8_t>(number_); }
    static constexpr HouseIdByte FromByte(uint8_t byte) { return HouseIdOf(static_cast<int8_t>(byte)); }

    friend constexpr bool operator==(HouseIdByte, HouseIdByte) = default;
    friend constexpr bool operator==(HouseIdByte a, HouseId b) { return static_cast<HouseId>(a) == b; }

  private:
    int8_t number_;
};
static_assert(sizeof(HouseIdByte) == 1 && std::is_trivially_copyable_v<HouseIdByte>,
              "a side's id in a byte-wide field copies as that byte");
static_assert(std::has_unique_object_representations_v<HouseIdByte>, "its byte is its value");
static_assert(HouseIdByte::FromByte(HouseIdByte(HouseId::kNone).Byte()) == HouseId::kNone &&
                  HouseIdByte(HouseId::kNone).Byte() == 0xFF,
              "no side is the byte 0xFF both ways");
