/*
 * Puts templates, overlays, smudges and terrain on a map, by direct calls and by scenario section
 * text, and checks what the cells then hold. Templates, overlays and smudges leave only cell data
 * behind, while terrain stays as live pool objects that the later tests damage and step through
 * AI. Icon sets must be registered before a template is stamped, and the theater decides which
 * terrain can be created. Fires and explosions go to one recorded list instead of being looked up
 * in the world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/damage.h"
#include "tests/support/named_trigger.h"
#include "tests/world/map_fixture.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

// An icon set for a template of width × height positions, the listed positions empty.
std::vector<uint8_t> TemplateIcons(int32_t positions, const std::vector<int>& empty) {
    IconSetSource source;
    source.pixels.assign(static_cast<size_t>(positions) * 24 * 24, 5);
    source.transparency.assign(static_cast<size_t>(positions), 0);
    for (int i = 0; i < positions; ++i) source.map.push_back(static_cast<uint8_t>(i));
    // 255 in the map marks a position without an icon; the other positions keep their own numbers.
    for (const int i : empty) source.map[static_cast<size_t>(i)] = 255;
    return BuildIconSetImage(source);
}

class MapObjectTest : public MapTest {
  protected:
    void TearDown() override {
        // The icon bytes are locals of the test bodies and are gone by now, so the whole table is
        // cleared before the world ends.
        for (int id = 0; id < kTemplateTypeCount; ++id) SetTemplateShape(static_cast<uint8_t>(id), nullptr);
        MapTest::TearDown();
    }
};

}  // namespace

TEST_F(MapObjectTest, TemplatesStampInsideThePlayableRectangleAndLiftOnlyTheirOwnIcons) {
    const std::vector<uint8_t> clear = TemplateIcons(16, {});
    const std::vector<uint8_t> sh1 = TemplateIcons(9, {4});  // SH1, 3 × 3, middle empty
    SetTemplateShape(0, clear.data());
    SetTemplateShape(3, sh1.data());

    // Hanging over the left edge of the rectangle (column 0 is outside).
    ASSERT_TRUE(PlaceTemplate(3, 64 * 5 + 0));
    EXPECT_EQ(At(0, 5).templateType, kNoTemplate);
    EXPECT_EQ(At(1, 5).templateType, 3);
    EXPECT_EQ(At(1, 5).icon, 1);
    EXPECT_EQ(At(1, 5).land, LandType::Beach);      // icons 0-5 of SH1 are beach
    EXPECT_EQ(At(1, 6).templateType, kNoTemplate);  // icon 4 is empty
    // Column 2, row 7 is two right and two down from the corner: 2 × 3 + 2 = 8.
    EXPECT_EQ(At(2, 7).icon, 8);
    EXPECT_EQ(At(2, 7).land, LandType::Water);

    // A later template overwrites one cell; lifting the first leaves that cell alone.
    const std::vector<uint8_t> w1 = TemplateIcons(1, {});
    SetTemplateShape(1, w1.data());
    ASSERT_TRUE(PlaceTemplate(1, 64 * 5 + 2));
    // False lifts the template. A cell is reset only while it still holds this template, so the
    // one now taken by template 1 stays.
    StampTemplate(3, 64 * 5 + 0, false);
    EXPECT_EQ(At(1, 5).templateType, kNoTemplate);
    EXPECT_EQ(At(1, 5).land, LandType::Clear);
    EXPECT_EQ(At(2, 5).templateType, 1);

    // The clear template resets cells to none.
    ASSERT_TRUE(PlaceTemplate(0, 64 * 5 + 2));
    EXPECT_EQ(At(2, 5).templateType, kNoTemplate);
    EXPECT_EQ(At(2, 5).icon, 0);

    // Without an icon set nothing is stamped.
    EXPECT_FALSE(StampTemplate(2, 64 * 9 + 9, true));
    EXPECT_EQ(At(9, 9).templateType, kNoTemplate);
    // The list runs 0, 1, 2, 64 and then 66, because 65 would be the empty middle.
    EXPECT_EQ(TemplateOccupyList(3)[4], 64 + 2);  // position 4 is skipped
}

TEST_F(MapObjectTest, TemplateSectionFindsNamesWithoutRegardToCase) {
    const std::vector<uint8_t> s01 = TemplateIcons(4, {});
    SetTemplateShape(13, s01.data());
    // The keys are cell numbers: 650 is 10 × 64 + 10. The entries try a lower-case name, an
    // unknown name and a name with text after a comma.
    const std::string text = "[TEMPLATE]\r\n650=s01\r\n700=NOSUCH\r\n900=S01,junk\r\n";
    ReadTemplates(text.c_str());
    EXPECT_EQ(At(650).templateType, 13);
    EXPECT_EQ(At(650 + 64).icon, 2);
    EXPECT_EQ(At(650 + 64).land, LandType::Clear);  // S01 icon 2 is clear, the rest rock
    EXPECT_EQ(At(650).land, LandType::Rock);
    EXPECT_EQ(At(700).templateType, kNoTemplate);
    // Cell 901 is the second column of the template at 900, so the text after the comma did not
    // stop the stamp.
    EXPECT_EQ(At(901).templateType, 13);
    EXPECT_EQ(TemplateTypeFromName(nullptr), kNoTemplate);
    EXPECT_EQ(TemplateTypeFromName("bridge4D"), 172);
}

TEST_F(MapObjectTest, OverlaySectionBoundsItsCellsAndSkipsCratesInMultiplayer) {
    // Cell 63 ends row 0 and 4033 lies in row 63; both rows are refused. Cell 64 is accepted
    // although column 0 is outside the playable rectangle.
    const std::string text =
        "[OVERLAY]\r\n63=KR1\r\n64=kr1\r\n128=KR3\r\n65=WCRATE\r\n4033=ROAD\r\n66=SCRATE\r\n";
    GameType = GameMode::Ipx;
    ReadOverlays(text.c_str());
    EXPECT_EQ(At(63).overlay, kNoOverlay);
    EXPECT_EQ(At(64).overlay, 6);
    EXPECT_EQ(At(64).overlayData, 0);   // no mineral neighbour yet
    // The neighbours are counted when the overlay is laid: 128 finds 64 above it, while 64 was
    // laid first and is not counted again.
    EXPECT_EQ(At(128).overlayData, 1);  // one mineral neighbour
    EXPECT_EQ(At(128).land, LandType::Mineral);
    EXPECT_EQ(At(65).overlay, kNoOverlay);
    EXPECT_EQ(At(66).overlay, kNoOverlay);
    EXPECT_EQ(At(4033).overlay, kNoOverlay);
    GameType = GameMode::Single;
    // The same text read in single play now lays the two crates that the multiplayer read passed
    // over.
    ReadOverlays(text.c_str());
    EXPECT_EQ(At(65).overlay, kOverlayWoodCrate);
    EXPECT_EQ(CrateCount, 2);
}

TEST_F(MapObjectTest, CratersDeepenScorchesStayAndBibsLayRowByRow) {
    const CellNumber cell = 64 * 10 + 10;
    // Six placements are more than the deepest value, 4, needs, so the cap is tested too. The spot
    // in the cell picks the crater type, not the type asked for.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(PlaceSmudge(3, CellToCoord(cell), HouseId::kNone));
    EXPECT_EQ(At(cell).smudge, 0);  // any crater type at the centre gives CR1
    EXPECT_EQ(At(cell).smudgeData, kMaxCraterDepth);
    PlaceSmudge(7, CellToCoord(cell), HouseId::kNone);  // a scorch mark leaves the crater
    EXPECT_EQ(At(cell).smudge, 0);
    EXPECT_EQ(At(cell).smudgeData, 4);
    // The low half of a coordinate runs west to east, 256 units a cell with the centre at 128.
    // Taking off 100 leaves 28, still inside this cell.
    PlaceSmudge(2, CellToCoord(cell + 1) - 100, HouseId::kNone);  // west of the centre: spot 1
    EXPECT_EQ(At(cell + 1).smudge, 1);
    TestObject unit(ObjectKind::Unit);
    CellAddOccupier(At(cell + 2), &unit);
    PlaceSmudge(1, CellToCoord(cell + 2), HouseId::kNone);  // a crater on a cell that is not clear
    EXPECT_EQ(At(cell + 2).smudge, kNoSmudge);

    const CellNumber bib = 64 * 20 + 20;
    // Set directly and before the bib, so that one covered cell holds a wall when the bib is
    // removed.
    At(bib + 65).overlay = kOverlaySandbag;
    ASSERT_TRUE(PlaceSmudge(12, CellToCoord(bib), HouseId::kNeutral));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Cell& covered = At(bib + x + y * 64);
            EXPECT_EQ(covered.smudge, 12);
            // The data is the position in the 4 × 2 bib: the last cell, x 3 and y 1, gets 7.
            EXPECT_EQ(covered.smudgeData, y * 4 + x);
            EXPECT_EQ(covered.owner, HouseId::kNeutral);
            EXPECT_FALSE(IsCellClear(covered));
        }
    }
    // Removal passes over cells with an overlay: bib + 65 holds the sandbag and keeps both smudge
    // and owner, while a bare cell loses both.
    RemoveBibFromCells(12, bib);
    EXPECT_EQ(At(bib).smudge, kNoSmudge);
    EXPECT_EQ(At(bib).owner, HouseId::kNone);
    EXPECT_EQ(At(bib + 65).smudge, 12);  // the wall cell keeps its bib
    EXPECT_EQ(At(bib + 65).owner, HouseId::kNeutral);

    const std::vector<int16_t> list(SmudgeOccupyList(13), SmudgeOccupyList(13) + 7);
    EXPECT_EQ(list, (std::vector<int16_t>{0, 64, 1, 65, 2, 66, kCellListEnd}));
}

TEST_F(MapObjectTest, SmudgeSectionSkipsCellsOffTheMapAndSetsItsData) {
    const std::string text =
        "[SMUDGE]\r\n0=CR1,700,3\r\n1=BIB3,900,2\r\n2=SC2,-5\r\n3=CR2,5000\r\n4=CR1,70000\r\n5=SC1\r\n";
    ReadSmudges(text.c_str());
    EXPECT_EQ(At(700).smudge, 0);
    EXPECT_EQ(At(700).smudgeData, 3);
    EXPECT_EQ(At(900).smudge, 14);
    EXPECT_EQ(At(900).smudgeData, 2);
    // The data given applies to the named cell; the bib's other cells keep their position number.
    EXPECT_EQ(At(901).smudgeData, 1);
    EXPECT_EQ(At(0).smudge, kNoSmudge);
    // 70000 cut to 16 bits is 4464, and less 4096 that is 368; neither wrap may bring the crater
    // back onto the map.
    EXPECT_EQ(At(4464 - 4096).smudge, kNoSmudge);
}

namespace {

class TerrainTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        TerrainPool.SetPoolCapacity(kTerrainPoolCapacity);
        // Trees: two looks and three crumble frames; blossom trees: 40 frames.
        std::vector<std::vector<uint8_t>> frames(5, std::vector<uint8_t>(4, 1));
        // Each frame is 2 × 2 pixels, 4 bytes. The shapes are built at run time and kept in
        // members for as long as the shape table points to them.
        treeShape_ = WriteKeyframeShape(frames, 2, 2, PlanKeyframes(frames));
        frames.resize(40, std::vector<uint8_t>(4, 2));
        blossomShape_ = WriteKeyframeShape(frames, 2, 2, PlanKeyframes(frames));
        SetTerrainShape(0, treeShape_.data());
        SetTerrainShape(19, blossomShape_.data());
        RecordAttachedAnims([](const AttachedAnimCall& call) {
            Anims().push_back({call.type_id, call.coord, call.delay});
        });
        WatchExplosions([](Coordinate coord, int32_t damage, GameObject*, int32_t warhead) {
            // Explosions share the list with the anims: the warhead is stored negative to tell it
            // from an anim id, and the damage goes into delay.
            Anims().push_back({-warhead, coord, damage});
        });
        // The list is static, as the hooks capture nothing, so records of an earlier test must be
        // dropped.
        Anims().clear();
    }
    void TearDown() override {
        // The hooks and shapes go first, so that ending the world neither records anything nor
        // meets a shape about to be freed.
        RecordAttachedAnims(nullptr);
        WatchExplosions(nullptr);
        SetTerrainShape(0, nullptr);
        SetTerrainShape(19, nullptr);
        MapTest::TearDown();
    }

    struct Anim {
        int32_t anim;
        Coordinate coord;
        int32_t delay;
    };
    static std::vector<Anim>& Anims() {
        static std::vector<Anim> anims;
        return anims;
    }

    std::vector<uint8_t> treeShape_;
    std::vector<uint8_t> blossomShape_;
};

}  // namespace

TEST_F(TerrainTest, TreesStandOnTheirFootprintOnlyInTheirTheaters) {
    const CellNumber cell = 64 * 10 + 10;
    // The base fixture sets the temperate theater. The refusal must also leave no element live in
    // the pool.
    EXPECT_EQ(CreateTerrain(3, cell), nullptr);  // T04 grows only in the desert
    EXPECT_EQ(TerrainPool.LiveCount(), 0);

    Terrain* tree = CreateTerrain(0, cell);  // T01: occupies +64, overlaps 0 and +65
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->coord, CellToCoord(cell) & 0xFF00FF00);
    // 437 is 256 + 181, so the centre lies one row below the corner, in the cell the tree
    // occupies.
    EXPECT_EQ(tree->CenterCoord(), tree->coord + MakeCoord(117, 437));
    EXPECT_EQ(At(cell + 64).occupiers, tree);
    EXPECT_EQ(At(cell + 64).occupancy, kOccupiedByTerrain);
    // Terrain takes overlapper slot 2 even though the lower slots of these cells are free.
    EXPECT_EQ(At(cell).overlappers[2], tree);
    EXPECT_EQ(At(cell + 65).overlappers[2], tree);
    EXPECT_EQ(tree->AsTarget(), MakeTarget(TargetKind::Terrain, 0));
    EXPECT_EQ(CreateTerrain(0, cell), nullptr);  // the footprint is taken
    EXPECT_EQ(TerrainPool.LiveCount(), 1);

    // Cells code their objects as Targets around a save.
    map_.EncodePointers();
    // Between the two calls the field holds a target value, terrain kind with index 0, and must
    // not be followed as a pointer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(At(cell + 64).occupiers), uintptr_t{0x5000});
    map_.DecodePointers();
    EXPECT_EQ(At(cell + 64).occupiers, tree);
    EXPECT_TRUE(map_.ValidateMap());
}

TEST_F(TerrainTest, FireWarheadsLightTreesAndRocksTakeNoDamage) {
    Terrain* tree = CreateTerrain(0, 64 * 10 + 10);
    ASSERT_NE(tree, nullptr);
    int32_t damage = 100;
    EXPECT_EQ(tree->TakeDamage(damage, 0, kFireWarhead, nullptr), DamageResult::Damaged);
    EXPECT_EQ(tree->State() & kTerrainOnFire, kTerrainOnFire);
    ASSERT_EQ(Anims().size(), 2u);
    EXPECT_EQ(Anims()[0].anim, kAnimBigFire);
    // The upper half of a coordinate is the row direction, so 80 shifted by 16 puts the big fire
    // 80 units north of the sort point.
    EXPECT_EQ(Anims()[0].coord, tree->SortCoord() - (80u << 16));
    EXPECT_EQ(Anims()[1].anim, kAnimSmallFire);
    EXPECT_EQ(Anims()[1].delay, 15);

    // Damage is set afresh before each hit, so no hit depends on what the last one left in it.
    damage = 100;
    EXPECT_EQ(tree->TakeDamage(damage, 0, kFireWarhead, nullptr), DamageResult::Damaged);
    EXPECT_EQ(Anims().size(), 2u);  // it burns once
    // From 600, two hits of 100: a burning tree still loses strength to fire, though it starts no
    // new flames.
    EXPECT_EQ(tree->strength, 400);
    damage = 100;
    EXPECT_EQ(tree->TakeDamage(damage, 0, 1, nullptr), DamageResult::None);  // not while burning
    EXPECT_EQ(tree->strength, 400);

    // Needs no restoring, as the base SetUp sets the theater for each test.
    CurrentTheater = Theater::Desert;  // the rocks are desert terrain
    Terrain* rock = CreateTerrain(25, 64 * 20 + 20);
    ASSERT_NE(rock, nullptr);
    for (const int32_t warhead : {0, 1, 2, 3, 4}) {
        // Five times the rock's strength of 1000, so any damage let through would show.
        damage = 5000;
        EXPECT_EQ(rock->TakeDamage(damage, 0, warhead, nullptr), DamageResult::None);
    }
    EXPECT_EQ(rock->strength, 1000);
    damage = 100;
    Terrain* other = CreateTerrain(7, 64 * 30 + 30);  // T08 grows in every theater but the jungle
    ASSERT_NE(other, nullptr);
    // This tree is not burning, so the refusal comes from the warhead itself.
    EXPECT_EQ(other->TakeDamage(damage, 0, 0, nullptr), DamageResult::None);  // warhead 0 does nothing
}

TEST_F(TerrainTest, DestroyedTreeCrumblesAndIsDeletedAtItsLastFrame) {
    const CellNumber cell = 64 * 10 + 10;
    Terrain* tree = CreateTerrain(0, cell);
    ASSERT_NE(tree, nullptr);
    int32_t damage = 800;  // warhead 1 takes three quarters from a tree's armour: its 600
    EXPECT_EQ(tree->TakeDamage(damage, 0, 1, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(tree->State() & kTerrainCrumbling, kTerrainCrumbling);
    EXPECT_EQ(tree->Rate(), 2);
    int calls = 0;
    // Tests the pool and not the tree, which is deleted inside its own AI call and must not be
    // read after that. The limit of 100 ends the loop if it never goes.
    while (TerrainPool.LiveCount() > 0 && calls < 100) {
        tree->AI();
        ++calls;
    }
    EXPECT_EQ(calls, 8);  // frame 4 of 5, one frame every two calls
    EXPECT_EQ(At(cell + 64).occupiers, nullptr);
    EXPECT_EQ(At(cell + 64).occupancy, 0);
}

TEST_F(TerrainTest, BlossomTreeWaitsAtFullGrowthUntilItReleases) {
    // The wait before blossoming is random; a fixed seed makes the run repeatable.
    SeedRandomNumbers(99);
    Terrain* tree = CreateTerrain(19, 64 * 10 + 10);
    ASSERT_NE(tree, nullptr);
    int calls = 0;
    while (!(tree->State() & kTerrainBlossoming) && calls < 200000) {
        tree->AI();
        ++calls;
    }
    ASSERT_TRUE(tree->State() & kTerrainBlossoming);
    EXPECT_EQ(tree->Frame(), 1);
    // The count carries on from the first loop, so 400000 limits both waits together.
    while (!(tree->State() & kTerrainBlossomGrown) && calls < 400000) {
        tree->AI();
        ++calls;
    }
    // Growth stops at frame 22, and rate 0 holds it there.
    EXPECT_EQ(tree->Frame(), 22);
    EXPECT_EQ(tree->Rate(), 0);
    while (!(tree->State() & kTerrainReleasing)) {
        // Checked before each call, so the frame must stand still for the whole wait.
        EXPECT_EQ(tree->Frame(), 22);
        tree->AI();
    }
    while (Anims().empty()) tree->AI();
    // The first record is an explosion, hence the minus sign; its delay field holds the damage, 5.
    EXPECT_EQ(Anims()[0].anim, -kBlossomWarhead);
    EXPECT_EQ(Anims()[0].delay, 5);
    EXPECT_EQ(tree->Frame(), 30);
}

TEST_F(TerrainTest, TerrainSectionAttachesTriggers) {
    const NamedTrigger tr1("tr1");
    ASSERT_NE(tr1.get(), nullptr);
    // T04 is desert terrain and is skipped here, which leaves two objects from three entries.
    const std::string text = "[TERRAIN]\r\n650=T01,tr1\r\n700=T04,tr1\r\n900=TC01,None\r\n";
    ReadTerrains(text.c_str());
    ASSERT_EQ(TerrainPool.LiveCount(), 2);
    EXPECT_EQ(TerrainPool.LiveObjectAt(0)->trigger, tr1.get());
    EXPECT_EQ(TerrainPool.LiveObjectAt(1)->trigger, nullptr);
    // Just T01 holds the trigger: the refused T04 named it too, but leaves no holder behind.
    EXPECT_EQ(tr1.holders(), 1);
}
