#pragma once

#include <cstdint>

// A side's HouseType id: which of the ten kinds of side it is (world/house_type.h). The objects name
// their owner by it, the build rules and the alliances read it, and the sides are looked up by it
// with HouseAt. kNone names no side. The number itself is seen only where it is stored or read (the
// saved records, the scenario's text, the events' bytes) and where a table is indexed by it.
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
