#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/special_options.h"
#include "objects/damage.h"
#include "tests/objects/combat_fixture.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/overlay.h"

namespace {

class ExplosionTest : public CombatTest {
  protected:
    FakeCombatType soldier_{ObjectKind::Infantry, 1, 2};
    FakeCombatType tank_{ObjectKind::Unit, 2, 9};
    FakeCombatType plane_{ObjectKind::Aircraft, 1, 0};
    FakeCombatType hall_{ObjectKind::Building, 4, kNoWeapon};

    // The cell (column, row) with an object of the type placed at an offset from its top-left corner.
    Combatant* At(const FakeCombatType& type, int32_t column, int32_t row, int32_t dx = 128,
                  int32_t dy = 128) {
        Combatant* o = Make(type, HouseId::kBadGuy);
        ++ForcedPlacement;
        EXPECT_TRUE(o->PlaceOnMap(MakeCoord(column * 256 + dx, row * 256 + dy), 0));
        --ForcedPlacement;
        return o;
    }

    static constexpr Coordinate kCentre = MakeCoord(20 * 256 + 128, 20 * 256 + 128);
};

TEST_F(ExplosionTest, HitsTheCentreThenTheNeighboursInFacingOrderUpToThirtyTwo) {
    // Five soldiers in each of the nine cells, each placed toward the centre so that all are in reach.
    // Collection order: the centre cell, then north, north-east ... north-west; within a cell the
    // occupier list (the last one placed first).
    const int32_t offsets[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                   {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    std::vector<int32_t> expected_order;
    int32_t index = 0;
    for (const auto& [dx, dy] : offsets) {
        std::vector<int32_t> cell_order;
        for (int32_t n = 0; n < 5; ++n) {
            At(soldier_, 20 + dx, 20 + dy, dx > 0 ? 8 : dx < 0 ? 248 : 128, dy > 0 ? 8 : dy < 0 ? 248 : 128);
            cell_order.insert(cell_order.begin(), index++);
        }
        expected_order.insert(expected_order.end(), cell_order.begin(), cell_order.end());
    }
    ExplosionDamage(kCentre, 10, nullptr, 4);
    ASSERT_EQ(Hits().size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(Hits()[i].substr(0, Hits()[i].find(' ', 4)), "hit " + std::to_string(expected_order[i]))
            << i;
    }
    EXPECT_EQ(Hits()[0], "hit 4 distance 0 damage 10");
    EXPECT_EQ(infantry_.LiveObjectAt(40)->strength, 200);  // the 33rd collected and beyond are spared
}

TEST_F(ExplosionTest, DistanceReachSourceAndAircraft) {
    Combatant* inside = At(tank_, 20, 19);          // 256 away
    Combatant* corner = At(tank_, 21, 21);          // 384 away: out of reach
    Combatant* source = At(tank_, 21, 20, 8, 128);  // the firer is never hit
    Combatant* plane = At(plane_, 19, 20, 248, 128);
    (void)corner;
    ExplosionDamage(kCentre, 100, source, 1);
    // Collection order: north (inside), east (source, skipped), south-east (corner), west (plane).
    EXPECT_EQ(Hits(),
              (std::vector<std::string>{"hit 0 distance 256 damage 100", "hit 0 distance 136 damage 200"}));
    EXPECT_LT(inside->strength, 200);
    EXPECT_LT(plane->strength, 200);
    EXPECT_EQ(source->strength, 200);
}

TEST_F(ExplosionTest, ABuildingFirstInTheCentreCellIsHitAtDistanceZero) {
    Combatant* hall = At(hall_, 20, 20, 0, 0);  // its centre stands 192 away
    Combatant* soldier = At(soldier_, 20, 20, 0, 0);
    (void)hall;
    (void)soldier;
    // The soldier, placed last, heads the list: the building is not the first occupier.
    ExplosionDamage(kCentre, 50, nullptr, 4);
    EXPECT_EQ(Hits(),
              (std::vector<std::string>{"hit 0 distance 192 damage 50", "hit 0 distance 192 damage 50"}));

    TearDown();
    SetUp();
    At(soldier_, 20, 20, 0, 0);
    At(hall_, 20, 20, 0, 0);
    ExplosionDamage(kCentre, 50, nullptr, 4);
    EXPECT_EQ(Hits(),
              (std::vector<std::string>{"hit 0 distance 0 damage 50", "hit 0 distance 192 damage 50"}));
}

TEST_F(ExplosionTest, NothingHappensWithoutDamageWarheadOrMap) {
    At(tank_, 20, 20);
    ExplosionDamage(kCentre, 0, nullptr, 4);
    ExplosionDamage(kCentre, 100, nullptr, kNoWarhead);
    ExplosionDamage(kCentre, 100, nullptr, 255);
    ExplosionDamage(MakeCoord(20 * 256, 64 * 256), 100, nullptr, 4);  // cell 4096 and above
    SpecialOptions = kSpecialNoDamage;
    ExplosionDamage(kCentre, 100, nullptr, 4);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(ExplosionTest, MineralAndWallsOfTheCentreCell) {
    Cell& cell = GameMap->CellAt(20 * 64 + 20);
    cell.overlay = kOverlayFirstMineral;
    cell.overlayData = 11;
    cell.land = LandType::Mineral;
    ExplosionDamage(kCentre, 50, nullptr, 4);
    EXPECT_EQ(cell.overlayData, 6);  // 50 / 10 stages taken

    struct Case {
        int8_t wall;
        int32_t warhead;
        bool broken;
    };
    // SBAG (strength 20, one stage) and WOOD (wooden); warhead 1 breaks walls, warhead 3 wooden ones.
    for (const Case& c : {Case{1, 1, true}, Case{1, 3, false}, Case{5, 3, true}, Case{5, 0, false}}) {
        cell.overlay = c.wall;
        cell.overlayData = 0;
        cell.land = LandType::Wall;
        ExplosionDamage(kCentre, 100, nullptr, c.warhead);
        EXPECT_EQ(cell.overlay, c.broken ? kNoOverlay : c.wall) << int(c.wall) << " by " << c.warhead;
    }
}

}  // namespace
