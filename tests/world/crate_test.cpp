#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "tests/world/map_fixture.h"
#include "world/crate.h"
#include "world/game_state.h"
#include "world/map_hooks.h"
#include "world/overlay.h"

namespace {

struct Record {
    std::vector<int32_t> anims;
    std::vector<int32_t> credits;
    int nukePieces = 0;
    bool mapRevealed = false;
    bool timerStarted = false;
    int32_t buildings = 0;
};

Record& Seen() {
    static Record record;
    return record;
}

class CrateTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        Seen() = Record{};
        CrateHooks = CrateServices{};
        MapHooks.playAnim = [](int32_t anim, Coordinate) { Seen().anims.push_back(anim); };
        CrateHooks.giveCredits = [](int8_t, int32_t amount) { Seen().credits.push_back(amount); };
        CrateHooks.gainNukePiece = [](int8_t) { ++Seen().nukePieces; };
        CrateHooks.mapRevealed = [](int8_t) { return Seen().mapRevealed; };
        CrateHooks.buildingCount = [](int8_t) { return Seen().buildings; };
        CrateHooks.startCrateTimer = [] { Seen().timerStarted = true; };
    }
    void TearDown() override {
        CrateHooks = CrateServices{};
        MapTest::TearDown();
    }

    Cell& CrateAt(int8_t crate) {
        Cell& cell = At(20, 20);
        cell.overlay = crate;
        cell.overlayData = 0;
        return cell;
    }
};

}  // namespace

TEST_F(CrateTest, SteelCrateGivesOnlyTheSecondFactionANuclearPiece) {
    TestObject first(ObjectKind::Unit, true, 0);
    Cell& cell = CrateAt(kOverlaySteelCrate);
    EXPECT_EQ(CellPickUpCrate(cell, &first), 1);
    EXPECT_EQ(cell.overlay, kNoOverlay);
    EXPECT_EQ(Seen().nukePieces, 0);
    EXPECT_TRUE(Seen().anims.empty());

    TestObject second(ObjectKind::Unit, true, 1);
    EXPECT_EQ(CellPickUpCrate(CrateAt(kOverlaySteelCrate), &second), 1);
    EXPECT_EQ(Seen().nukePieces, 1);
    EXPECT_EQ(Seen().anims, std::vector<int32_t>{64});
    EXPECT_EQ(CellPickUpCrate(At(21, 21), &second), 1);  // no crate: nothing
}

TEST_F(CrateTest, WoodenCrateGivesMoneyInSinglePlayAndByDrawInMultiplayer) {
    TestObject taker(ObjectKind::Unit, true, 0);
    CrateCount = 1;
    EXPECT_EQ(CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker), 1);
    EXPECT_EQ(Seen().credits, std::vector<int32_t>{2000});
    EXPECT_EQ(Seen().anims, std::vector<int32_t>{62});
    EXPECT_FALSE(Seen().timerStarted);  // only in multiplayer

    // A house owning buildings gets money on the first coin: 100 × (1 + 0..19).
    GameType = GameMode::Ipx;
    Seen().buildings = 1;
    int moneyCrates = 0;
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SeedRandomNumbers(seed);
        Seen().credits.clear();
        CrateCount = 1;
        CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker);
        EXPECT_TRUE(Seen().timerStarted);
        if (Seen().credits.empty()) continue;
        ++moneyCrates;
        EXPECT_EQ(Seen().credits[0] % 100, 0);
        EXPECT_GE(Seen().credits[0], 100);
        EXPECT_LE(Seen().credits[0], 2000);
    }
    EXPECT_GT(moneyCrates, 15);
    EXPECT_LT(moneyCrates, 59);
}

TEST_F(CrateTest, RevealIsRefusedOnceTheMapIsRevealed) {
    GameType = GameMode::Ipx;
    TestObject taker(ObjectKind::Unit, true, 0);
    Seen().mapRevealed = true;
    for (uint32_t seed = 1; seed < 200; ++seed) {
        SeedRandomNumbers(seed);
        EXPECT_NE(ChooseCrateOutcome(0, &taker), CrateOutcome::Reveal) << seed;
    }
    Seen().mapRevealed = false;
    bool revealed = false;
    for (uint32_t seed = 1; seed < 200 && !revealed; ++seed) {
        SeedRandomNumbers(seed);
        revealed = ChooseCrateOutcome(0, &taker) == CrateOutcome::Reveal;
    }
    EXPECT_TRUE(revealed);
}

TEST_F(CrateTest, FreeUnitForATakerNoUnitTypeFitsIsMoney) {
    GameType = GameMode::Ipx;
    TestObject taker(ObjectKind::Unit, true, 0);
    // No unit type lists house 0 among its owners.
    CrateHooks.unitType = [](int32_t) { return UnitTypeFacts{true, 1, 0x02, 0}; };
    int units = 0;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        SeedRandomNumbers(seed);
        if (ChooseCrateOutcome(0, &taker) != CrateOutcome::Unit) continue;
        ++units;
        SeedRandomNumbers(seed);
        Seen().credits.clear();
        CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker);
        ASSERT_EQ(Seen().credits.size(), 1u) << seed;
    }
    EXPECT_GT(units, 0);
}
