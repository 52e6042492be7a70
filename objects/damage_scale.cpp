#include "objects/damage_scale.h"

#include <algorithm>

#include "core/special_options.h"
#include "objects/weapons.h"

int32_t ScaleDamage(int32_t damage, int warhead, int armor, int32_t distance) {
    const WarheadInfo* info = WarheadAt(warhead);
    if (damage == 0 || info == nullptr || armor < 0 || armor >= kArmorClassCount) return 0;
    // The product is formed in 32 bits and saturates at 24 bits before the division by 256.
    const uint32_t product = static_cast<uint32_t>(damage) * info->modifier[armor] + 128u;
    uint32_t d = std::min<uint32_t>(product, 0xFFFFFFu) >> 8;
    if (d != 0) {
        // Only the low five bits of the spread count, so a spread of 255 shifts by 31: no falloff.
        const int32_t shift = std::clamp<int32_t>(distance >> (info->spread & 31), 0, 16);
        d >>= shift;
    }
    return static_cast<int32_t>(d);
}

int32_t ModifyDamage(int32_t damage, int32_t warhead, int32_t armor, int32_t distance) {
    if (SpecialOptionOn(kSpecialNoDamage)) return 0;
    return ScaleDamage(damage, warhead, armor, distance);
}
