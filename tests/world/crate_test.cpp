#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/anim_type.h"
#include "tests/world/map_fixture.h"
#include "world/crate.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/scenario.h"

namespace {

// The type ids of the animations on the map.
std::vector<int32_t> Anims() {
    std::vector<int32_t> anims;
    for (int32_t i = 0; i < AnimPool.LiveCount(); ++i)
        anims.push_back(static_cast<const AnimType*>(AnimPool.LiveObjectAt(i)->TypeOf())->id);
    return anims;
}

// Crates taken on a cleared map by stand-in objects (not combat objects, so never cloakable) of three
// real sides: 0, 1 and the neutral side, whose type no unit type lists among its owners. The
// animations stay on the map.
class CrateTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
        ResetHouseState();
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral}) {
            House* side = AllocateHouse(id);
            ASSERT_NE(side, nullptr);
            side->Set(HouseFlag::kNukePieces, false);  // the build may hand them out at the start
        }
        CrateDrops = CrateTimer{};
        MultiplayerBases = false;
    }
    void TearDown() override {
        CrateDrops = CrateTimer{};
        ResetHouseState();
        MapTest::TearDown();
    }

    Cell& CrateAt(int8_t crate) {
        Cell& cell = At(20, 20);
        cell.overlay = crate;
        cell.overlayData = 0;
        return cell;
    }
    static House& Side(HouseId id) { return *HouseAt(id); }
    static int32_t NukePieces(HouseId id) {
        const uint32_t pieces = Side(id).Flags() & HouseFlag::kNukePieces;
        return static_cast<int32_t>(std::popcount(pieces));
    }
};

}  // namespace

TEST_F(CrateTest, SteelCrateGivesOnlyTheSecondFactionANuclearPiece) {
    TestObject first(ObjectKind::Unit, false, HouseId::kGoodGuy);
    Cell& cell = CrateAt(kOverlaySteelCrate);
    EXPECT_EQ(CellPickUpCrate(cell, &first), 1);
    EXPECT_EQ(cell.overlay, kNoOverlay);
    EXPECT_EQ(NukePieces(HouseId::kGoodGuy), 0);
    EXPECT_TRUE(Anims().empty());

    TestObject second(ObjectKind::Unit, false, HouseId::kBadGuy);
    EXPECT_EQ(CellPickUpCrate(CrateAt(kOverlaySteelCrate), &second), 1);
    EXPECT_EQ(NukePieces(HouseId::kBadGuy), 1);
    EXPECT_TRUE(Side(HouseId::kBadGuy).Has(HouseFlag::kNukePiece3));  // the missing pieces from the last
    EXPECT_EQ(Anims(), std::vector<int32_t>{64});
    EXPECT_EQ(CellPickUpCrate(At(21, 21), &second), 1);  // no crate: nothing
}

TEST_F(CrateTest, WoodenCrateGivesMoneyInSinglePlayAndByDrawInMultiplayer) {
    TestObject taker(ObjectKind::Unit, false, HouseId::kGoodGuy);
    CrateCount = 1;
    EXPECT_EQ(CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker), 1);
    EXPECT_EQ(Side(HouseId::kGoodGuy).Credits(), 2000);
    EXPECT_EQ(Anims(), std::vector<int32_t>{62});
    EXPECT_FALSE(CrateDrops.running);  // only in multiplayer

    // A house owning buildings gets money on the first coin: 100 × (1 + 0..19).
    GameType = GameMode::Ipx;
    Side(HouseId::kGoodGuy).SetLiveBuildings(1);
    int moneyCrates = 0;
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SeedRandomNumbers(seed);
        Side(HouseId::kGoodGuy).SetCredits(0);
        CrateDrops = CrateTimer{};
        CrateCount = 1;
        CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker);
        EXPECT_TRUE(CrateDrops.running);
        const int32_t credits = Side(HouseId::kGoodGuy).Credits();
        if (credits == 0) continue;
        ++moneyCrates;
        EXPECT_EQ(credits % 100, 0);
        EXPECT_GE(credits, 100);
        EXPECT_LE(credits, 2000);
    }
    EXPECT_GT(moneyCrates, 15);
    EXPECT_LT(moneyCrates, 59);
}

TEST_F(CrateTest, RevealIsRefusedOnceTheMapIsRevealed) {
    GameType = GameMode::Ipx;
    TestObject taker(ObjectKind::Unit, false, HouseId::kGoodGuy);
    Side(HouseId::kGoodGuy).Set(HouseFlag::kMapRevealed, true);
    for (uint32_t seed = 1; seed < 200; ++seed) {
        SeedRandomNumbers(seed);
        EXPECT_NE(ChooseCrateOutcome(HouseId::kGoodGuy, &taker), CrateOutcome::Reveal) << seed;
    }
    Side(HouseId::kGoodGuy).Set(HouseFlag::kMapRevealed, false);
    bool revealed = false;
    for (uint32_t seed = 1; seed < 200 && !revealed; ++seed) {
        SeedRandomNumbers(seed);
        revealed = ChooseCrateOutcome(HouseId::kGoodGuy, &taker) == CrateOutcome::Reveal;
    }
    EXPECT_TRUE(revealed);
}

TEST_F(CrateTest, FreeUnitForATakerNoUnitTypeFitsIsMoney) {
    GameType = GameMode::Ipx;
    // No unit type that a crate may give lists the neutral side among its owners.
    TestObject taker(ObjectKind::Unit, false, HouseId::kNeutral);
    int units = 0;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        SeedRandomNumbers(seed);
        if (ChooseCrateOutcome(HouseId::kNeutral, &taker) != CrateOutcome::Unit) continue;
        ++units;
        SeedRandomNumbers(seed);
        Side(HouseId::kNeutral).SetCredits(0);
        CellPickUpCrate(CrateAt(kOverlayWoodCrate), &taker);
        ASSERT_GT(Side(HouseId::kNeutral).Credits(), 0) << seed;
    }
    EXPECT_GT(units, 0);
}
