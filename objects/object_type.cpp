/*
 * Fills the shared base of the type records: a bounded copy of the name, the traits packed into
 * one flag byte, and the default cell lists.
 */
#include "objects/object_type.h"

#include <cstring>

namespace {

constexpr int16_t kOwnCellList[] = {0, kCellListEnd};
constexpr int16_t kEmptyCellList[] = {kCellListEnd};

}  // namespace

RootType::RootType(int32_t full_name_text, const char* name) : full_name(full_name_text) {
    std::memset(ini_name, 0, sizeof ini_name);
    if (name != nullptr) std::strncpy(ini_name, name, sizeof ini_name);
    // strncpy writes no terminator when the name fills all nine bytes, so the last one is forced
    // to zero.
    ini_name[8] = '\0';
}

// Each trait is shifted to its ObjectTypeFlag bit: selectable and targetable alone give 0x04 |
// 0x08 = 0x0C.
ObjectType::ObjectType(int32_t full_name_text, const char* name, const ObjectTypeTraits& traits,
                       uint16_t max_strength_value, uint8_t armour_class)
    : RootType(full_name_text, name),
      flags(static_cast<uint8_t>(traits.runs_ai << 7 | traits.flammable << 6 | traits.crushable << 0 |
                                 traits.stored_bit1 << 1 | traits.selectable << 2 | traits.targetable << 3 |
                                 traits.stored_bit4 << 4 | traits.indestructible << 5)),
      armour(armour_class),
      max_strength(max_strength_value) {}

const int16_t* ObjectType::OccupyCellList(bool /*placement*/) const { return kOwnCellList; }

const int16_t* ObjectType::OverlapCellList() const { return kEmptyCellList; }
