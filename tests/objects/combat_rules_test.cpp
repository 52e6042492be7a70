/*
 * Pins down the arithmetic and the visiting order behind combat: build times, refunds, muzzle
 * animations, target values, ring searches over map cells, cloak levels, stage timing and the
 * choice of defenders. Most tests run a table of inputs through one function and sit on the values
 * where the result changes. The ring tests pass callbacks that record or filter cells, so they fix
 * the order of visits as well as the set. The timer and roster tests depend on the sequence of
 * calls, since each call changes the state the next one sees.
 */
#include "objects/combat_rules.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "objects/cell_rings.h"
#include "objects/cloak.h"
#include "objects/help_roster.h"
#include "objects/stage_timer.h"

namespace {

TEST(CombatRules, BuildTime) {
    struct Case {
        int32_t cost;
        bool building, vehicle;
        // A bit mask; the vehicle rows differ in bit 0 alone as far as the result goes: 1018 has
        // it clear and costs a quarter less time, 1017 has it set and pays in full.
        uint16_t owners;
        bool single;
        uint32_t options;
        bool local;
        int32_t expected;
    };
    // The longer building time needs single play and a side that is not the local player's;
    // changing either one brings 1500 back to 1000. The vehicle reduction also holds in
    // multiplayer, where 1001 / 4 = 250 is rounded down before it is subtracted.
    const Case cases[] = {
        {1000, true, false, 0xFFFF, true, 0, false, 1500},                       // computer side
        {1000, true, false, 0xFFFF, true, kSpecialGentleComputer, false, 2500},  //
        {1000, true, false, 0xFFFF, true, kOptionEvenBuildTimes, false, 1000},   //
        {1000, true, false, 0xFFFF, true, 0, true, 1000},                        // the local player
        {1000, true, false, 0xFFFF, false, 0, false, 1000},                      // multiplayer
        {1001, true, false, 0xFFFF, true, 0, false, 1500},                       // 3001 / 2
        {1000, false, true, 1018, true, 0, false, 750},                          // bit 0 clear
        {1000, false, true, 1017, true, 0, false, 1000},                         //
        {1001, false, true, 1018, false, 0, false, 751},                         // 1001 - 250
        {1000, false, false, 1018, true, 0, false, 1000},                        // infantry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildTimeFor(c.cost, c.building, c.vehicle, c.owners, c.single, c.options, c.local),
                  c.expected)
            << c.cost << " " << c.owners;
    }
}

TEST(CombatRules, RefundHalvesTheLoadAndAgainForAHumanSide) {
    // The load of 256 counts as 700, half the cost, and that is halved again to 350 before it is
    // added.
    EXPECT_EQ(RefundFor(1400, 256, false), 1750);  // 1400 + ((256 × 700 + 128) >> 8) / 2
    EXPECT_EQ(RefundFor(1400, 256, true), 875);
    EXPECT_EQ(RefundFor(1400, 0, false), 1400);
    EXPECT_EQ(RefundFor(1401, 0, true), 700);
    // 30000 × 700 = 21,000,000 exceeds the 24-bit limit of 16,777,215, which shifted right by 8
    // gives 0xFFFF.
    EXPECT_EQ(RefundFor(0, 30000, false), 0xFFFF / 2);  // the load's product saturates at 24 bits
}

TEST(CombatRules, MuzzleAnimationByFacing) {
    struct Case {
        uint8_t muzzle, facing;
        int expected;
    };
    // Directional muzzles add one of eight steps, (facing + 16) / 32 modulo 8, to their first
    // animation. Facing 239 gives 7, so 14 + 7 = 21, while 240 wraps round to step 0. The gunfire
    // and empty muzzles come back unchanged whatever the facing.
    const Case cases[] = {
        {kMuzzleFlameN, 0, 14},    {kMuzzleFlameN, 100, 17},    {kMuzzleFlameN, 240, 14},
        {kMuzzleFlameN, 239, 21},  {kMuzzleFlameN, 15, 14},     {kMuzzleFlameN, 16, 15},
        {kMuzzleChemN, 128, 26},   {kMuzzleMinigun, 255, 50},   {kMuzzleMinigun, 64, 52},
        {kMuzzleGunfire, 100, 34}, {kNoMuzzle, 100, kNoMuzzle},
    };
    for (const Case& c : cases) EXPECT_EQ(MuzzleAnimFor(c.muzzle, c.facing), c.expected) << int(c.facing);
}

TEST(CombatRules, TargetWorth) {
    // At distance 0 the value comes back undivided, so there is no division by zero.
    EXPECT_EQ(TargetWorth(100, 0, 0, 0), 100);
    EXPECT_EQ(TargetWorth(100, 4, 520, 0), 0 + 2);          // 104 / 520 = 0, raised to 2
    // The limit of 2048 is 8 cells of 256, which shrinks the distance to 512 / 8 = 64 and the
    // worth to 15.
    EXPECT_EQ(TargetWorth(1000, 0, 512, 2048), 1000 / 64);  // 512 / 8
    EXPECT_EQ(TargetWorth(1000, 0, 100, 200), 10);          // a limit below a cell does not scale
    EXPECT_EQ(TargetWorth(0, 1, 1000, -1), 0);              // no value: no floor
    EXPECT_EQ(TargetWorth(0, 0, 0, -1), 0);
}

TEST(CellRings, OrderAndMapEdges) {
    std::vector<int32_t> cells;
    // Cells are numbered row × 64 + column, so 650 is row 10, column 10. The ring goes left to
    // right in pairs of top and bottom cell, then down the sides in pairs of left and right.
    ForEachRingCell(65 * 10, 1, [&](int32_t c) { cells.push_back(c); });
    const int32_t m = 650;
    EXPECT_EQ(cells, (std::vector<int32_t>{m - 65, m + 63, m - 64, m + 64, m - 63, m + 65, m - 1, m + 1}));

    cells.clear();
    // Only numbers outside 0 to 4095 are dropped. Cell 63 is the lower left neighbour wrapped to
    // the far end of row 0, yet it is still visited, so a callback that cares about the map's
    // sides must check for itself.
    ForEachRingCell(0, 1, [&](int32_t c) { cells.push_back(c); });
    // Above row 0 is off the map; left of column 0 wraps to the end of the row above, which is off too.
    EXPECT_EQ(cells, (std::vector<int32_t>{63, 64, 65, 1}));

    cells.clear();
    ForEachRingCell(4095, 2, [&](int32_t c) { cells.push_back(c); });
    // The bottom row and the cells right of the last column fall off the map (the right column wraps).
    EXPECT_EQ(cells, (std::vector<int32_t>{3965, 3966, 3967, 3968, 3969, 4029, 4033, 4093}));

    cells.clear();
    // At radius 0 all edges coincide, and the centre must still be visited just once.
    ForEachRingCell(100, 0, [&](int32_t c) { cells.push_back(c); });
    EXPECT_EQ(cells, std::vector<int32_t>{100});
}

TEST(CellRings, NearestCellTakesTheLastClearOfTheFirstRingThatHasOne) {
    const int32_t centre = 20 * 64 + 20;
    EXPECT_EQ(NearestCellWhere(centre, [&](int32_t c) { return c == centre; }), centre);
    // In ring 1 the right column comes last; the top-left corner first.
    EXPECT_EQ(NearestCellWhere(centre, [&](int32_t c) { return c != centre; }), centre + 1);
    // Both cells match, and the later one in ring order wins: a match does not end the ring, it is
    // overwritten by the next.
    EXPECT_EQ(NearestCellWhere(centre, [&](int32_t c) { return c == centre - 65 || c == centre + 63; }),
              centre + 63);
    // Ring 2 is reached only when ring 1 has none.
    EXPECT_EQ(NearestCellWhere(centre, [&](int32_t c) { return c == centre + 130; }), centre + 130);
    // Failure returns 0, which is also the number of the top left cell, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(NearestCellWhere(centre, [](int32_t) { return false; }), 0);
}

TEST(CloakLevel, ThroughACloakAndAnUncloak) {
    struct Case {
        CloakState state;
        uint16_t stage;
        bool owner;
        int expected;
    };
    // The level rises with each quarter of 38 stages, at 9.5, 19 and 28.5: stage 9 is still level
    // 1 and stage 10 is level 2. Uncloaking runs the same scale backwards from 5. For the owner
    // the level stops at 3, even when fully cloaked.
    const Case cases[] = {
        {CloakState::Visible, 20, false, 0},    {CloakState::Cloaked, 0, false, 5},
        {CloakState::Cloaked, 0, true, 3},      {CloakState::Cloaking, 0, false, 0},
        {CloakState::Cloaking, 1, false, 1},    {CloakState::Cloaking, 9, false, 1},
        {CloakState::Cloaking, 10, false, 2},   {CloakState::Cloaking, 18, false, 2},
        {CloakState::Cloaking, 19, false, 3},   {CloakState::Cloaking, 28, false, 3},
        {CloakState::Cloaking, 29, false, 4},   {CloakState::Cloaking, 37, false, 4},
        {CloakState::Cloaking, 37, true, 3},    {CloakState::Cloaking, 38, false, 5},
        {CloakState::Cloaking, 38, true, 3},    {CloakState::Uncloaking, 0, false, 5},
        {CloakState::Uncloaking, 1, false, 4},  {CloakState::Uncloaking, 38, false, 0},
        {CloakState::Uncloaking, 40, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CloakLevelOf(c.state, c.stage, c.owner), c.expected)
            << int(c.state) << " stage " << c.stage << " owner " << c.owner;
    }
}

TEST(StageTimer, AdvancesEveryRateFramesAndStopsAtRateZero) {
    StageTimer t;
    // A new timer has rate 0 and so never moves until it is set.
    EXPECT_FALSE(t.Advance());
    t.Set(0, 3);
    std::vector<bool> changes;
    for (int i = 0; i < 7; ++i) changes.push_back(t.Advance());
    // With rate 3 the stage grows on the third and sixth calls; the seventh starts the next count.
    EXPECT_EQ(changes, (std::vector<bool>{false, false, true, false, false, true, false}));
    EXPECT_EQ(t.stage, 2);
}

TEST(StageTimer, AdvancesAsCountingDownThenTestingDoes) {
    // Every countdown and rate, the countdown as a saved game or a direct write may leave it: counted
    // down unless already 0, then the stage grows when it reads 0.
    for (int countdown = 0; countdown < 256; ++countdown) {
        for (int rate = 0; rate < 256; ++rate) {
            // The fields are stage, countdown and rate, in that order.
            StageTimer t{7, static_cast<uint8_t>(countdown), static_cast<uint8_t>(rate)};
            StageTimer full = t;
            // Three calls reach past the reload for short rates: countdown 0 with rate 2 changes
            // on the first and third.
            for (int i = 0; i < 3; ++i) {
                bool changed = false;
                if (full.rate != 0) {
                    // Without this test a countdown of 0 would wrap to 255 and delay the change
                    // instead of causing it at once.
                    if (full.countdown != 0) --full.countdown;
                    if (full.countdown == 0) {
                        ++full.stage;
                        full.countdown = full.rate;
                        changed = true;
                    }
                }
                ASSERT_EQ(t.Advance(), changed) << countdown << " " << rate;
                ASSERT_EQ(t.stage, full.stage) << countdown << " " << rate;
                ASSERT_EQ(t.countdown, full.countdown) << countdown << " " << rate;
            }
        }
    }
}

}  // namespace

namespace {

TEST(CellRings, TargetScanStopsAfterAQuarterOrHalfOnceSomethingIsHeld) {
    const int32_t centre = 32 * 64 + 32;
    // 5 rings (a weapon of range 1024 in its own range): rings 1 to 4; n / 4 = 1 and n / 2 = 2.
    for (const auto& [ring_with_find, last_ring] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 4}, {0, 4}}) {
        const int found_in_ring = ring_with_find;
        int last = 0;
        bool found = false;
        ScanTargetRings(
            centre, 5, [](int32_t) { return true; },
            [&](int32_t cell) {
                // The ring number is the larger of the column and row distances from the centre at
                // column 32, row 32.
                const int r = std::max(std::abs(cell % 64 - 32), std::abs(cell / 64 - 32));
                last = std::max(last, r);
                if (r == found_in_ring) found = true;
            },
            [&] { return found; });
        // A find in ring 3 comes after both stopping points, so the scan runs on to ring 4, just
        // as it does with no find.
        EXPECT_EQ(last, last_ring) << "found in ring " << found_in_ring;
    }
    // The centre is not part of the scan; the bounds test filters cells.
    int offered = 0;
    ScanTargetRings(
        centre, 3, [&](int32_t cell) { return cell != centre - 65; },
        [&](int32_t cell) {
            EXPECT_NE(cell, centre);
            ++offered;
        },
        [] { return false; });
    // A count of 3 means rings 1 and 2, with 8 and 16 cells, less the one the bounds test refuses.
    EXPECT_EQ(offered, 8 + 16 - 1);
}

TEST(HelpRoster, KeepsSixThenReplacesAtTheThreshold) {
    HelpRoster<char> roster;
    const std::pair<char, int32_t> offers[] = {{'a', 5},
                                               {'b', 3},
                                               {'c', 9},
                                               {'d', 3},
                                               {'e', 7},
                                               {'f', 4},
                                               // the seventh only sets the threshold: min(3..9, 6) = 3
                                               {'g', 6},
                                               // above 3: replaces both b and d; threshold min(4, ...) = 4
                                               {'h', 8},
                                               // 4 is not above the threshold 4
                                               {'i', 4},
                                               // above 4: replaces f
                                               {'j', 10}};
    // The order of offers matters: g is not stored although 6 is above the lowest value held,
    // because that call only sets the threshold.
    for (const auto& [who, value] : offers) roster.Offer(who, value);
    std::array<HelpRoster<char>::Entry, 6> sorted{};
    ASSERT_EQ(roster.SortedByValue(sorted), 6);
    std::string order;
    for (const auto& e : sorted) order += e.defender;
    // The values behind this are 10, 9, 8, 8, 7 and 5. One offer can fill several slots, so h
    // appears twice and code that walks the roster may meet the same defender again.
    EXPECT_EQ(order, "jchhea");
}

TEST(CloakPasses, ByLevel) {
    // Indexed by cloak level, from fully visible to no drawing at all. The order inside each row
    // is the drawing order and is compared too.
    const std::vector<std::vector<uint16_t>> expected = {
        {kCloakBodyFlags},
        {kCloakBodyFlags, kCloakShimmerFlags},
        {kCloakBodyFlags, kCloakTintFlags, kCloakShimmerFlags},
        {kCloakTintFlags, kCloakShimmerFlags},
        {kCloakShimmerFlags},
        {},
    };
    for (int level = 0; level <= 5; ++level) {
        // Level 2 needs all three slots.
        CloakPass passes[3]{};
        const int n = CloakPassesFor(level, passes);
        std::vector<uint16_t> flags;
        for (int i = 0; i < n; ++i) flags.push_back(passes[i].flags);
        EXPECT_EQ(flags, expected[level]) << level;
        // The tint pass has the same flags at levels 2 and 3 but a different fade, which the
        // comparison of flags cannot show.
        if (level == 2) {
            EXPECT_EQ(passes[1].fade, CloakFade::OwnerRemap);
        }
        if (level == 3) {
            EXPECT_EQ(passes[0].fade, CloakFade::None);
        }
    }
}

}  // namespace
