#pragma once

#include <cstdint>

#include "world/house_id.h"

// The ten kinds of side a scenario may hold, with their names, tags, colours and colour remaps. A
// multiplayer setup changes the colours of the side types it hands out, so the records are not const.

constexpr int32_t kHouseTypeCount = 10;
// Whether an id names one of the ten (not kNone, nor a number read from outside them).
constexpr bool IsHouseType(HouseId id) {
    return static_cast<uint32_t>(IndexOf(id)) < static_cast<uint32_t>(kHouseTypeCount);
}

struct HouseType {
    uint8_t id;
    const char* ini_name;
    int32_t full_name;  // text number
    char tag[4];
    int32_t reserved;
    uint8_t color1;
    uint8_t color2;
    const uint8_t* remap;
    uint8_t scheme;
    char letter;  // of the scenario file name
};

// The six colour schemes' remap tables (identity except the side-colour range 176..191) and the
// neutral one (identity).
constexpr int32_t kColorSchemeCount = 6;
constexpr int32_t kRemapFirst = 176;
constexpr int32_t kRemapLength = 16;
const uint8_t* SchemeRemap(int32_t scheme);
const uint8_t* NeutralRemap();
// The colour pair AssignHouseColors gives a scheme.
struct SchemeColors {
    uint8_t color1;
    uint8_t color2;
};
extern const SchemeColors kSchemeColors[kColorSchemeCount];

// No range check: callers pass a side type, not kNone.
HouseType& HouseTypeAt(HouseId id);
// The id whose INI name equals the text ignoring case; kNone for an unknown or null name.
HouseId HouseTypeFromName(const char* name);
// The bonus-mission look of the "Special" side when option bit 24 and the mode are both set.
void RecolorSpecialHouse(uint32_t special_options, bool bonus_mission_mode);
// Puts the ten records back to their table values (a new game, and tests).
void ResetHouseTypes();
