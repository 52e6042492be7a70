/*
 * Checks the weapon and warhead lookups against fixed results, including the ids that stand for no
 * weapon or no warhead.
 */
#include "objects/weapons.h"

#include <gtest/gtest.h>

namespace {

TEST(WeaponTable, ThreatOfEveryWeapon) {
    // (range >> 4) × damage / rearm, by weapon id.
    const int32_t expected[kWeaponCount] = {275, 32, 4,   24, 32,  22,  32,  36,  43,  26, 45, 38, 64,
                                            75,  90, 221, 32, 205, 156, 360, 266, 120, 80, 80, 124};
    for (int w = 0; w < kWeaponCount; ++w) EXPECT_EQ(WeaponThreat(w), expected[w]) << w;
    EXPECT_EQ(WeaponThreat(kNoWeapon), 0);
    // The count is one past the last valid id and gives zero, just as no weapon does.
    EXPECT_EQ(WeaponThreat(kWeaponCount), 0);
}

TEST(WeaponTable, RangeDoublesOnlyForTheLongMissileInSinglePlay) {
    EXPECT_EQ(WeaponRangeOf(21, true), 3840);
    EXPECT_EQ(WeaponRangeOf(21, false), 1920);
    for (int w = 0; w < kWeaponCount; ++w) {
        // Its range depends on the flag, 3840 against 1920, so it can't match a single table value
        // both times.
        if (w == kWeaponLongMissile) continue;
        EXPECT_EQ(WeaponRangeOf(w, true), WeaponTable[w].range) << w;
        EXPECT_EQ(WeaponRangeOf(w, false), WeaponTable[w].range) << w;
    }
    EXPECT_EQ(WeaponRangeOf(kNoWeapon, true), 0);
}

TEST(WarheadTable, WallBreaking) {
    struct Case {
        int warhead;
        bool wooden, breaks;
    };
    // Warhead 3 breaks only wooden walls, 1 and 5 break walls that aren't wooden, and 0 breaks
    // neither.
    const Case cases[] = {
        {0, false, false}, {0, true, false}, {1, false, true}, {3, false, false},
        {3, true, true},   {5, false, true}, {9, true, false}, {kNoWarhead, true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(WarheadBreaksWall(c.warhead, c.wooden), c.breaks) << c.warhead;
}

}  // namespace
