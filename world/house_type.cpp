/*
 * Keeps the record of each side type and the 256-entry colour remaps the records point to, and
 * finds them by id, INI name or scheme. The remaps are built at compile time and stay fixed; the
 * records are built from a constant table at start-up, can be changed through HouseTypeAt, and
 * return to their table values with ResetHouseTypes.
 */
#include "world/house_type.h"

#include <strings.h>

#include <array>

namespace {

using RemapTable = std::array<uint8_t, 256>;

// Row by scheme, column by position in the range 176..191: scheme 1 turns 176 into 127 and 191
// into 120. Row 0 maps the range to itself, so scheme 0 changes nothing.
constexpr uint8_t kSchemeRange[kColorSchemeCount][kRemapLength] = {
    {176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191},
    {127, 126, 125, 124, 122, 46, 120, 47, 125, 124, 123, 122, 42, 121, 120, 120},
    {2, 119, 118, 135, 136, 138, 112, 12, 118, 135, 136, 137, 138, 139, 114, 112},
    {24, 25, 26, 27, 29, 31, 46, 47, 26, 27, 28, 29, 30, 31, 43, 47},
    {5, 165, 166, 167, 159, 142, 140, 199, 166, 167, 157, 3, 159, 143, 142, 141},
    {161, 200, 201, 202, 204, 205, 206, 12, 201, 202, 203, 204, 205, 115, 198, 114},
};

constexpr RemapTable MakeRemap(const uint8_t* range) {
    RemapTable table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    if (range != nullptr) {
        for (int i = 0; i < kRemapLength; ++i) table[kRemapFirst + i] = range[i];
    }
    return table;
}

constexpr RemapTable kRemaps[kColorSchemeCount] = {
    MakeRemap(kSchemeRange[0]), MakeRemap(kSchemeRange[1]), MakeRemap(kSchemeRange[2]),
    MakeRemap(kSchemeRange[3]), MakeRemap(kSchemeRange[4]), MakeRemap(kSchemeRange[5]),
};
constexpr RemapTable kNeutralRemap = MakeRemap(nullptr);

HouseType TableRow(int32_t id) {
    struct Row {
        const char* name;
        int32_t text;
        const char* tag;
        uint8_t color1, color2, scheme;
        char letter;
    };
    // The rows stand in the order of the HouseId numbers, since the row is taken by id without a
    // range check.
    static constexpr Row kRows[kHouseTypeCount] = {
        {"GoodGuy", 33, "KEL", 180, 176, 0, 'G'}, {"BadGuy", 34, "ZUR", 123, 127, 5, 'B'},
        {"Neutral", 35, "CIV", 205, 202, 0, 'C'}, {"Special", 36, "JP", 205, 202, 0, 'J'},
        {"Multi1", 35, "MP1", 205, 202, 2, 'M'},  {"Multi2", 35, "MP2", 205, 202, 3, 'M'},
        {"Multi3", 35, "MP3", 205, 202, 4, 'M'},  {"Multi4", 35, "MP4", 205, 202, 5, 'M'},
        {"Multi5", 35, "MP5", 205, 202, 0, 'M'},  {"Multi6", 35, "MP6", 205, 202, 1, 'M'},
    };
    const Row& row = kRows[id];
    HouseType type{};
    type.id = static_cast<uint8_t>(id);
    type.ini_name = row.name;
    type.full_name = row.text;
    // At most three letters go into the zeroed record, so the fourth byte still ends the text;
    // "JP" leaves two zeros.
    for (int i = 0; i < 3 && row.tag[i] != 0; ++i) type.tag[i] = row.tag[i];
    type.color1 = row.color1;
    type.color2 = row.color2;
    type.scheme = row.scheme;
    // These two sides get the identity table whatever scheme their row holds.
    type.remap = (HouseIdOf(id) == HouseId::kNeutral || HouseIdOf(id) == HouseId::kSpecial)
                     ? kNeutralRemap.data()
                     : kRemaps[row.scheme].data();
    type.letter = row.letter;
    return type;
}

std::array<HouseType, kHouseTypeCount> MakeHouseTypes() {
    std::array<HouseType, kHouseTypeCount> types{};
    for (int32_t id = 0; id < kHouseTypeCount; ++id) types[id] = TableRow(id);
    return types;
}

std::array<HouseType, kHouseTypeCount> TheHouseTypes = MakeHouseTypes();

}  // namespace

const SchemeColors kSchemeColors[kColorSchemeCount] = {{157, 5}, {123, 127}, {135, 2},
                                                       {26, 24}, {167, 159}, {203, 201}};

// A scheme outside 0..5 gives the identity table, not null.
const uint8_t* SchemeRemap(int32_t scheme) {
    return (scheme >= 0 && scheme < kColorSchemeCount) ? kRemaps[scheme].data() : kNeutralRemap.data();
}
const uint8_t* NeutralRemap() { return kNeutralRemap.data(); }

HouseType& HouseTypeAt(HouseId id) { return TheHouseTypes[static_cast<size_t>(IndexOf(id))]; }

HouseId HouseTypeFromName(const char* name) {
    if (name == nullptr) return HouseId::kNone;
    for (HouseId id : kHouseIds) {
        if (strcasecmp(TheHouseTypes[IndexOf(id)].ini_name, name) == 0) return id;
    }
    return HouseId::kNone;
}

void RecolorSpecialHouse(uint32_t special_options, bool bonus_mission_mode) {
    if ((special_options & (1u << 24)) == 0 || !bonus_mission_mode) return;
    // Only the colour pair changes, to the one scheme 1 has in kSchemeColors; the record's remap
    // and scheme stay as they were.
    HouseTypeAt(HouseId::kSpecial).color1 = 123;
    HouseTypeAt(HouseId::kSpecial).color2 = 127;
}

// Assigns into the same array, so references taken from HouseTypeAt stay valid and see the table
// values again.
void ResetHouseTypes() { TheHouseTypes = MakeHouseTypes(); }
