#include "objects/damage.h"

#include <gtest/gtest.h>

#include "objects/weapons.h"

namespace {

TEST(ScaleDamage, ArmourModifierDistanceAndSaturation) {
    struct Case {
        int32_t damage;
        int warhead, armor;
        int32_t distance;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 0, 1, 0, 50},            // (100 × 128 + 128) >> 8
        {100, 1, 0, 0, 88},            // (100 × 224 + 128) >> 8, no falloff at the point of impact
        {100, 1, 0, 200, 11},          // 200 >> 6 = 3, so 88 >> 3
        {100, 1, 0, 63, 88},           // 63 >> 6 = 0
        {100, 1, 0, 64, 44},           // one step of falloff
        {100, 9, 0, 1000000, 100},     // spread 255 shifts the distance by 31: no falloff
        {100, 9, 2, 0, 0},             // (100 + 128) >> 8 of almost nothing
        {300, 9, 4, 0, 1},             // (300 + 128) >> 8
        {30000, 4, 0, 0x7FFFFFFF, 0},  // the shift stops at 16: 29883 >> 16
        {0x7FFFFF, 4, 2, 0x7FFFFFFF, 0},
        {100000, 4, 2, 0, 65535},              // 25,500,128 saturates at 0xFFFFFF before the shift
        {100000, 4, 2, 4 << 16, 65535 >> 16},  // saturated, then the shift of 16
        {65793, 4, 0, 0, 65535},               // exactly at the 24-bit edge after rounding
        {1, 6, 3, 0, 0},                       // (16 + 128) >> 8: a weak hit rounds away
        {1, 6, 3, 1 << 20, 0},                 // d is 0, the distance is not looked at
        {100, 0, 0, -500, 100},                // a negative shift clamps to no falloff
        {0, 4, 0, 0, 0},                       // no damage
        {100, kNoWarhead, 0, 0, 0},            // no warhead
        {100, 255, 0, 0, 0},                   // no warhead, as a byte
        {100, 12, 0, 0, 0},                    // past the table
        {100, 0, 5, 0, 0},                     // armour class past the table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleDamage(c.damage, c.warhead, c.armor, c.distance), c.expected)
            << c.damage << " warhead " << c.warhead << " armour " << c.armor << " at " << c.distance;
    }
}

TEST(ScaleDamage, EveryWarheadAndArmourFollowsItsModifier) {
    // At distance 0, 256 points of damage come through as (256 × m + 128) >> 8 = m.
    for (int w = 0; w < kWarheadCount; ++w) {
        for (int a = 0; a < kArmorClassCount; ++a) {
            EXPECT_EQ(ScaleDamage(256, w, a, 0), WarheadTable[w].modifier[a]) << w << "/" << a;
        }
    }
}

}  // namespace
