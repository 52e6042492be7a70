/*
 * Checks the building type table and the rules derived from it: lookup by id and name, prices,
 * sizes, display names, occupied cells, placement and shape loading. The expected numbers are
 * written out, so a change to the table or to a rule shows up here. Several tests switch global
 * options, the game mode or the shape loader partway through, and the checks that follow depend on
 * that state, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/game_build.h"
#include "core/special_options.h"
#include "objects/building.h"
#include "tests/objects/building_fixture.h"
#include "world/cell.h"
#include "world/scenario.h"

namespace {

// Copies the offsets up to the end marker, which is left out, so that two lists can be compared by
// value. The list must be terminated, or the loop runs past its end.
std::vector<int16_t> ListOf(const int16_t* list) {
    std::vector<int16_t> cells;
    for (const int16_t* p = list; *p != kCellListEnd; ++p) cells.push_back(*p);
    return cells;
}

// Cell offsets count 64 cells to a row, so one row down and two columns across is 1 * 64 + 2 = 66.
int16_t Off(int32_t column, int32_t row) { return static_cast<int16_t>(row * 64 + column); }

}  // namespace

using BuildingTypeTest = BuildingTest;

TEST_F(BuildingTypeTest, TableLooksUpByIdAndName) {
    // The lookup ignores case but needs the whole name: "weap" is found, while "WEAPX" is not.
    // Empty and null names give -1 like unknown ones.
    EXPECT_EQ(BuildingTypeFromName("weap"), 0);
    EXPECT_EQ(BuildingTypeFromName("v37"), BuildingId::kV37);
    EXPECT_EQ(BuildingTypeFromName("WOOD"), BuildingId::kWood);
    EXPECT_EQ(BuildingTypeFromName(""), -1);
    EXPECT_EQ(BuildingTypeFromName("WEAPX"), -1);
    EXPECT_EQ(BuildingTypeFromName(nullptr), -1);
    EXPECT_EQ(BuildingTypeAt(65), nullptr);
    EXPECT_EQ(BuildingTypeAt(-1), nullptr);
    // A type's id must equal its place in the table, because the id is used directly as the index.
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) {
        ASSERT_NE(BuildingTypeAt(id), nullptr);
        EXPECT_EQ(BuildingTypeAt(id)->id, id);
        EXPECT_EQ(BuildingTypeAt(id)->Kind(), ObjectKind::BuildingType);
        EXPECT_TRUE(BuildingTypeAt(id)->HasFlag(ObjectTypeFlag::kTargetable));
    }
    const BuildingType* v19 = BuildingTypeAt(BuildingId::kV19);
    EXPECT_EQ(v19->full_name, 164);
    EXPECT_FALSE(v19->HasCombatFlag(CombatTypeFlag::kTheaterShape));
    // Civilian names run on from V01, so V18 sits at 118 + 17 = 135 and V20 follows with 136. V19
    // stands outside the run with 164.
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV01 + 17)->full_name, 135);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV20)->full_name, 136);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV37)->max_strength, 600);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kGun)->initial_facing, 208);
    // Prerequisites are a bit mask in which a building's id is its bit number.
    EXPECT_EQ(BuildingTypeAt(BuildingId::kWeap)->prerequisites, 1 << BuildingId::kProc);
}

// id, own cost, cost, repair cost, pips, dimensions, centre offset.
TEST_F(BuildingTypeTest, DerivedRules) {
    // One row of expected results for a type. Own cost is the building alone, while cost also
    // counts the unit that comes with it: 2000 - 600 = 1400 for the PROC and 1500 - 300 = 1200 for
    // the HPAD.
    struct Row {
        int32_t id;
        int32_t own_cost;
        int32_t cost;
        int32_t repair;
        int32_t pips;
        int32_t width, height;
        int32_t cx, cy;
    };
    const Row rows[] = {
        {BuildingId::kWeap, 2000, 2000, 5, 0, 58, 58, 384, 384},
        {BuildingId::kProc, 600, 2000, 1, 10, 58, 58, 384, 384},  // the harvester's price is left out
        {BuildingId::kHpad, 300, 1500, 1, 0, 39, 39, 255, 255},   // and the aircraft's
        {BuildingId::kSilo, 150, 150, 1, 10, 39, 20, 255, 128},
        {BuildingId::kTmpl, 3000, 3000, 1, 0, 58, 58, 384, 384},
        {BuildingId::kAfld, 2000, 2000, 2, 0, 77, 39, 512, 255},
        {BuildingId::kHand, 300, 300, 1, 0, 39, 58, 255, 384},
        {BuildingId::kHosp, 500, 500, 1, 1, 39, 39, 255, 255},
        {BuildingId::kAtwr, 1000, 1000, 2, 0, 20, 39, 128, 255},
    };
    for (const Row& r : rows) {
        const BuildingType* t = BuildingTypeAt(r.id);
        EXPECT_EQ(t->OwnCost(), r.own_cost) << t->IniName();
        EXPECT_EQ(t->Cost(), r.cost) << t->IniName();
        EXPECT_EQ(t->RepairCost(), r.repair) << t->IniName();
        EXPECT_EQ(t->MaxPips(), r.pips) << t->IniName();
        int32_t w = 0, h = 0;
        // Dimensions grow by 19 a cell from 20 for the first: 20, 39, 58 and 77 for one to four
        // cells.
        t->Dimensions(w, h);
        EXPECT_EQ(w, r.width) << t->IniName();
        EXPECT_EQ(h, r.height) << t->IniName();
        int32_t cx = 0, cy = 0;
        // The centre is half the size at 256 a cell, so 3 cells give 384 and 4 give 512. Two cells
        // give 255 and not 256, which keeps the point inside the first cell.
        BuildingCentreOffset(t->size, cx, cy);
        EXPECT_EQ(cx, r.cx) << t->IniName();
        EXPECT_EQ(cy, r.cy) << t->IniName();
    }
}

TEST_F(BuildingTypeTest, CostUnderTheOptionsAndTheOldRules) {
    const BuildingType* hpad = BuildingTypeAt(BuildingId::kHpad);
    const BuildingType* gun = BuildingTypeAt(BuildingId::kGun);
    // With this option the helipad is priced without its aircraft, so its cost falls back to its
    // own cost of 300.
    SpecialOptions = kSpecialHelipadOwnCost;
    EXPECT_EQ(hpad->Cost(), 300);
    SpecialOptions = 0;
    EXPECT_EQ(hpad->Cost(), 1500);

    // The gun's table price depends on the game build, so the expected value is chosen at run
    // time.
    const int32_t table_cost = GameBuild::Is107() ? 250 : 600;
    EXPECT_EQ(gun->Cost(), table_cost);
    CompatibilityMode = true;
    EXPECT_EQ(gun->Cost(), table_cost);  // the old rules price only multiplayer towers
    // Both conditions are needed for the old price of 250: compatibility mode and a multiplayer
    // game. Compatibility mode alone left the table price, and switching it off again below brings
    // that price back although the game type stays Ipx.
    GameType = GameMode::Ipx;
    EXPECT_EQ(gun->Cost(), 250);
    EXPECT_EQ(gun->OwnCost(), 250);
    CompatibilityMode = false;
    EXPECT_EQ(gun->Cost(), table_cost);
}

// Without the true names option V01 shows the generic name 649, while V23 keeps its own: 136 for
// V20 plus 3.
TEST_F(BuildingTypeTest, GenericCivilianNames) {
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV01)->FullName(), 649);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV23)->FullName(), 136 + 3);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kMiss)->FullName(), 154);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kSbag)->FullName(), 166);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kBio)->FullName(),
              GameBuild::AtLeast(GameVersion::V120) ? 174 : 649);
    SpecialOptions = kSpecialTrueNames;
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV01)->FullName(), 118);
    // The MISS has a different name in scenario 3 once true names are on. The scenario number is a
    // global, so it is saved here and put back after the check.
    const uint32_t scenario = ScenarioNumber;
    ScenarioNumber = 3;
    EXPECT_EQ(BuildingTypeAt(BuildingId::kMiss)->FullName(), 698);
    ScenarioNumber = scenario;
}

TEST_F(BuildingTypeTest, OccupyListWithAndWithoutBib) {
    const BuildingType* weap = BuildingTypeAt(BuildingId::kWeap);
    // The WEAP is three rows high but occupies only rows 1 and 2; its top row is left out of the
    // list.
    const std::vector<int16_t> own = {Off(0, 1), Off(1, 1), Off(2, 1), Off(0, 2), Off(1, 2), Off(2, 2)};
    EXPECT_EQ(ListOf(weap->OccupyCellList(false)), own);
    // The 3 x 2 bib on the bottom row and the row below it, column by column, then the building.
    std::vector<int16_t> with = {Off(0, 2), Off(0, 3), Off(1, 2), Off(1, 3), Off(2, 2), Off(2, 3)};
    with.insert(with.end(), own.begin(), own.end());
    EXPECT_EQ(ListOf(weap->OccupyCellList(true)), with);
    // Bases without bibs.
    SpecialOptions = kSpecialNoBibs;
    // The option takes the bib away even when the caller asks for it, leaving the WEAP's own six
    // cells.
    EXPECT_EQ(ListOf(weap->OccupyCellList(true)), own);
    const std::vector<int16_t> pyle = ListOf(BuildingTypeAt(BuildingId::kPyle)->OccupyCellList(false));
    EXPECT_EQ(pyle.size(), 4u + 2u);  // the 2 x 2 pad at row 0 comes along even without the flag
    // The option is still set here, yet the PROC keeps its six bib cells on top of its own four.
    // Unlike the WEAP's, its bib goes only when the caller passes false.
    EXPECT_EQ(ListOf(BuildingTypeAt(BuildingId::kProc)->OccupyCellList(true)).size(), 6u + 4u);
    EXPECT_EQ(ListOf(BuildingTypeAt(BuildingId::kProc)->OccupyCellList(false)).size(), 4u);
    EXPECT_TRUE(ListOf(BuildingTypeAt(BuildingId::kGtwr)->OverlapCellList()).empty());
}

TEST_F(BuildingTypeTest, CanPlaceAtTheEdgeOfThePlayableArea) {
    const BuildingType* weap = BuildingTypeAt(BuildingId::kWeap);
    // Rows 1 to 62 are playable: a WEAP at row 59 reaches row 62 with its bib, at row 60 row 63.
    EXPECT_TRUE(weap->CanPlaceAt(CellXY(10, 59)));
    EXPECT_FALSE(weap->CanPlaceAt(CellXY(10, 60)));
    // The first column is outside the playable area as well, so column 1 is the leftmost that
    // accepts the building.
    EXPECT_FALSE(weap->CanPlaceAt(CellXY(0, 20)));
    EXPECT_TRUE(weap->CanPlaceAt(CellXY(1, 20)));
    EXPECT_FALSE(weap->CanPlaceAt(-1));
    // An occupied bib cell refuses the placement.
    Combatant* unit = MakeUnit(harvester_type, HouseId::kGoodGuy);
    ++ForcedPlacement;
    // The harvester stands on column 11, row 62. A WEAP at (10, 59) covers columns 10 to 12 and
    // its bib reaches row 62, so only the bib meets the unit. The same cell was accepted before
    // the unit arrived.
    ASSERT_TRUE(unit->PlaceOnMap(MakeCoord(11 * 256 + 128, 62 * 256 + 128), 0));
    --ForcedPlacement;
    EXPECT_FALSE(weap->CanPlaceAt(CellXY(10, 59)));
}

TEST_F(BuildingTypeTest, ShapesGiveTheBuildUpRate) {
    const BuildingType* weap = BuildingTypeAt(BuildingId::kWeap);
    // A build-up shape of 15 frames: 75 / 15 = 5 frames a stage.
    EXPECT_EQ(weap->Anim(0).count, 15);
    EXPECT_EQ(weap->Anim(0).rate, 5);
    EXPECT_NE(weap->BuildupShape(), nullptr);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kProc)->Anim(5).first, 24);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kHpad)->Anim(1).count, 0);

    no_make_shapes = true;
    // Animation 0 still holds the figures of the earlier load, 15 frames at rate 5 for the WEAP.
    // It is overwritten for every type so that they cannot pass for results of the load below.
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) MutableBuildingTypeAt(id)->SetAnimControl(0, 1, 0, 0);
    LoadBuildingShapes({[](const char* f) -> const void* {
                            static uint8_t shape = 40;
                            // Names containing MAKE get no shape and others get a dummy one, so
                            // only the build-up shapes are lacking. The dummy is static because
                            // the types keep the pointer after the loader returns.
                            return std::string(f).find("MAKE") != std::string::npos ? nullptr : &shape;
                        },
                        [](const void*) { return 40; }});
    EXPECT_EQ(weap->BuildupShape(), nullptr);
    EXPECT_EQ(weap->Anim(0).first, 0);
    EXPECT_EQ(weap->Anim(0).count, 1);
    EXPECT_EQ(weap->Anim(0).rate, 0);
    // Without a build-up shape a building cannot be sold.
    Building* b = Place(BuildingId::kWeap, HouseId::kGoodGuy, 10, 10);
    ASSERT_NE(b, nullptr);
    Run(b, 2);
    EXPECT_FALSE(b->CanSell());
    b->Sell(1);
    // Neither the running nor the queued mission may become Selling, since a sale could otherwise
    // still start on a later tick.
    EXPECT_NE(b->mission, Mission::Selling);
    EXPECT_NE(b->queued_mission, Mission::Selling);
}

TEST_F(BuildingTypeTest, TheaterReloadTouchesOnlyTheaterShapedTypes) {
    // Static so that the lambda can reach it without a capture; it is therefore emptied before
    // use.
    static std::vector<std::string> files;
    files.clear();
    LoadTheaterBuildingShapes({[](const char* f) -> const void* {
                                   files.emplace_back(f);
                                   return nullptr;
                               },
                               nullptr},
                              Theater::Winter);
    // V01 to V18, V20 to V37.
    ASSERT_EQ(files.size(), 36u);
    EXPECT_EQ(files.front(), "V01.WIN");
    EXPECT_EQ(files.back(), "V37.WIN");
    // The loader above answers null to each request, so a shape that is still set shows that the
    // WEAP was not asked for.
    EXPECT_NE(BuildingTypeAt(BuildingId::kWeap)->shape_data, nullptr);
}
