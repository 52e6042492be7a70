/*
 * Checks the type tables, single-element pools, placement calls and save records of templates,
 * overlays and smudges. A placement takes an object from its class's pool, writes the covered
 * cells and frees the object again, so the tests judge it by the cells and the pool counts. The
 * placement calls return false when no object could be made, and true even if the object then left
 * the cells as they were. The fixture loads an icon set for template 2 alone and counts tactical
 * redraw notices.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "objects/record_stream.h"
#include "tests/support/front_end_entry.h"
#include "tests/world/map_fixture.h"
#include "tools/lib/icon_set_writer.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/tile_template.h"

namespace {

// Position i maps to icon i and none is empty, so a stamped cell's icon number tells its place in
// the template: with 4 positions laid 2 × 2, the bottom-right cell gets icon 3.
std::vector<uint8_t> SolidIcons(int32_t positions) {
    IconSetSource source;
    source.pixels.assign(static_cast<size_t>(positions) * 24 * 24, 7);
    source.transparency.assign(static_cast<size_t>(positions), 0);
    for (int i = 0; i < positions; ++i) source.map.push_back(static_cast<uint8_t>(i));
    return BuildIconSetImage(source);
}

// The tactical map's redraw notices the placements send to the front end.
int32_t& Redraws() {
    // The hook that counts is a lambda without captures, so the count needs static storage. It
    // outlives a test, which is why SetUp puts it back to 0.
    static int32_t redraws = 0;
    return redraws;
}

class MapObjectClassTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        Redraws() = 0;
        SetFrontEndEntry(&FrontEndServices::display_changed, [](DisplayChange change) {
            if (change.part == DisplayPart::TacticalMap) ++Redraws();
        });
        w2_ = SolidIcons(4);
        // The bytes sit in a member so that the pointer stays valid until TearDown takes it back.
        SetTemplateShape(2, w2_.data());
    }
    void TearDown() override {
        SetFrontEndEntry(&FrontEndServices::display_changed, nullptr);
        SetTemplateShape(2, nullptr);
        MapTest::TearDown();
    }

    std::vector<uint8_t> w2_;
};

}  // namespace

TEST(MapObjectTypes, AnswerTheirKindsFlagsAndCellLists) {
    const TileTemplateType* w2 = TileTemplateTypeAt(2);
    const OverlayType* cycl = OverlayTypeAt(kOverlayCyclone);
    const OverlayType* conc = OverlayTypeAt(kOverlayConcrete);
    const SmudgeType* bib2 = SmudgeTypeAt(13);
    ASSERT_NE(w2, nullptr);
    ASSERT_NE(cycl, nullptr);
    ASSERT_NE(bib2, nullptr);

    EXPECT_EQ(w2->Kind(), ObjectKind::TileTemplateType);
    EXPECT_EQ(cycl->Kind(), ObjectKind::OverlayType);
    EXPECT_EQ(bib2->Kind(), ObjectKind::SmudgeType);
    EXPECT_STREQ(w2->IniName(), "W2");
    EXPECT_EQ(w2->FullName(), 46);
    EXPECT_EQ(cycl->FullName(), 167);
    EXPECT_EQ(bib2->FullName(), 228);

    // Templates and smudges: bits 1, 4 and 5 (indestructible); overlays bits 1 and 4 with the
    // crushable and targetable bits of their table row.
    EXPECT_EQ(w2->flags, 0x32);
    EXPECT_EQ(bib2->flags, 0x32);
    // 0x1B is bits 0, 1, 3 and 4, so the cyclone's row adds bits 0 and 3 to the 0x12 that concrete
    // has.
    EXPECT_EQ(cycl->flags, 0x1B);
    EXPECT_EQ(conc->flags, 0x12);
    EXPECT_EQ(w2->max_strength, 0);
    EXPECT_EQ(cycl->armour, 0);

    // Templates and overlays snap to the cell's corner; a smudge keeps its exact coordinate.
    EXPECT_EQ(w2->FixupCoord(0x12345678), 0x12005600u);
    // The cell number parts are the high bytes of the two 16-bit halves; snapping clears the low
    // bytes, 0x34 and 0x78 here.
    EXPECT_EQ(cycl->FixupCoord(0x12345678), 0x12005600u);
    EXPECT_EQ(bib2->FixupCoord(0x12345678), 0x12345678u);

    const int16_t* overlayCells = cycl->OccupyCellList(false);
    EXPECT_EQ(overlayCells[0], 0);
    EXPECT_EQ(overlayCells[1], kCellListEnd);
    // Six offsets and the end mark. A step of 64 is one row down, so the list covers 3 × 2 cells
    // column by column.
    const std::vector<int16_t> bibCells(bib2->OverlapCellList(), bib2->OverlapCellList() + 7);
    EXPECT_EQ(bibCells, (std::vector<int16_t>{0, 64, 1, 65, 2, 66, kCellListEnd}));

    // Look-ups past the tables find nothing (an overlay or smudge id reads as a signed byte).
    EXPECT_EQ(TileTemplateTypeAt(216), nullptr);
    EXPECT_EQ(TileTemplateTypeAt(255), nullptr);
    EXPECT_EQ(OverlayTypeAt(30), nullptr);
    EXPECT_EQ(OverlayTypeAt(-1), nullptr);
    // 256 + 3 keeps only its low byte, 3. The rows lie in one array, so going back from the
    // cyclone by its id and forward by 3 gives the address expected.
    EXPECT_EQ(OverlayTypeAt(256 + 3), cycl - kOverlayCyclone + 3);
    EXPECT_EQ(SmudgeTypeAt(15), nullptr);
    // As a signed byte 255 is -1, which lies below the table rather than past it.
    EXPECT_EQ(SmudgeTypeAt(255), nullptr);
}

TEST_F(MapObjectClassTest, PlacementsLeaveTheirPoolsEmptyAndJoinNoList) {
    // Cell numbers are row × 64 + column, so this is column 5, row 5.
    EXPECT_TRUE(TileTemplateTypeAt(2)->CreateAndPlace(HouseId::kGoodGuy, 64 * 5 + 5));
    EXPECT_EQ(At(5, 5).templateType, 2);
    EXPECT_EQ(At(6, 6).icon, 3);
    EXPECT_TRUE(OverlayTypeAt(kOverlayBrick)->CreateAndPlace(HouseId::kGoodGuy, 64 * 8 + 8));
    EXPECT_EQ(At(8, 8).overlay, kOverlayBrick);
    // The house passed to CreateAndPlace does not become the wall's owner; CreateOverlay with a
    // house does set one.
    EXPECT_EQ(At(8, 8).owner, HouseId::kNone);
    EXPECT_TRUE(SmudgeTypeAt(14)->CreateAndPlace(HouseId::kGoodGuy, 64 * 10 + 10));
    EXPECT_EQ(At(11, 11).smudge, 14);
    // The data is the cell's position within the bib: row 1 × width 2 + column 1 = 3.
    EXPECT_EQ(At(11, 11).smudgeData, 3);

    // Each object deleted itself while being put down, so none joined a draw layer or the logic list
    // and the next placement finds the single element free again.
    EXPECT_EQ(TemplatePool.LiveCount(), 0);
    EXPECT_EQ(OverlayPool.LiveCount(), 0);
    EXPECT_EQ(SmudgePool.LiveCount(), 0);
    for (const DisplayLayer& layer : DisplayLayers) EXPECT_EQ(layer.Count(), 0);
    EXPECT_EQ(ObjectLogicList.Count(), 0);
    // One notice for each of the three placements, however many cells it covered.
    EXPECT_EQ(Redraws(), 3);
    EXPECT_EQ(TemplatePool.Capacity(), 1);
    EXPECT_EQ(OverlayPool.Capacity(), 1);
    EXPECT_EQ(SmudgePool.Capacity(), 1);
    // A placement owner left behind would pass to the next wall or bib laid.
    EXPECT_EQ(OverlayPlacementOwner, HouseId::kNone);
    EXPECT_EQ(SmudgePlacementOwner, HouseId::kNone);
}

TEST_F(MapObjectClassTest, AnObjectHoldingTheOnlyElementBlocksEveryPlacementOfItsClass) {
    // CreateObject only makes the object. It is not put down, so it does not delete itself and
    // keeps the pool's one element.
    GameObject* waiting = TileTemplateTypeAt(2)->CreateObject(HouseId::kGoodGuy);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->Kind(), ObjectKind::Template);
    EXPECT_TRUE(waiting->IsOffMap());
    EXPECT_EQ(waiting->AsTarget(), MakeTarget(TargetKind::Template, 0));
    // False because no element is free. The same call succeeds at the same cell once the waiting
    // template is released.
    EXPECT_FALSE(PlaceTemplate(2, 64 * 5 + 5));
    EXPECT_EQ(At(5, 5).templateType, kNoTemplate);
    FreeTemplate(static_cast<Template*>(waiting));
    EXPECT_TRUE(PlaceTemplate(2, 64 * 5 + 5));
    EXPECT_EQ(At(5, 5).templateType, 2);

    Overlay* overlay = AllocateOverlay(kOverlayRoad);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Kind(), ObjectKind::Overlay);
    // Unlike a template, an overlay has no target value, even while it is live.
    EXPECT_EQ(overlay->AsTarget(), kNoTarget);
    EXPECT_FALSE(CreateOverlay(kOverlayRoad, 64 * 8 + 8, HouseId::kNone));
    EXPECT_EQ(At(8, 8).overlay, kNoOverlay);
    FreeOverlay(overlay);

    Smudge* smudge = AllocateSmudge(6);
    ASSERT_NE(smudge, nullptr);
    EXPECT_EQ(smudge->Kind(), ObjectKind::Smudge);
    EXPECT_FALSE(PlaceSmudge(6, CellToCoord(64 * 9 + 9), HouseId::kNone));
    EXPECT_EQ(At(9, 9).smudge, kNoSmudge);
    FreeSmudge(smudge);

    // Unknown ids and places create nothing.
    EXPECT_FALSE(PlaceTemplate(216, 64 * 5 + 5));
    EXPECT_FALSE(CreateOverlay(30, 64 * 8 + 8, HouseId::kNone));
    // The map has 64 × 64 cells, 0 to 4095, so 4096 is the first number past it.
    EXPECT_FALSE(CreateOverlay(kOverlayRoad, 4096, HouseId::kNone));
    EXPECT_FALSE(PlaceSmudge(15, CellToCoord(64 * 9 + 9), HouseId::kNone));
    EXPECT_FALSE(PlaceSmudge(6, kNoCoordinate, HouseId::kNone));
}

TEST_F(MapObjectClassTest, WithoutARunningGameNothingIsPlacedAndNoElementIsKept) {
    GameRunning = false;
    // True says that an object was made, not that a cell changed: with GameRunning off the objects
    // are freed without marking the map.
    EXPECT_TRUE(PlaceTemplate(2, 64 * 5 + 5));
    EXPECT_TRUE(CreateOverlay(kOverlayBrick, 64 * 8 + 8, HouseId::kSpecial));
    EXPECT_TRUE(PlaceSmudge(12, CellToCoord(64 * 10 + 10), HouseId::kSpecial));
    EXPECT_EQ(At(5, 5).templateType, kNoTemplate);
    EXPECT_EQ(At(8, 8).overlay, kNoOverlay);
    EXPECT_EQ(At(10, 10).smudge, kNoSmudge);
    EXPECT_EQ(TemplatePool.LiveCount(), 0);
    EXPECT_EQ(OverlayPool.LiveCount(), 0);
    EXPECT_EQ(SmudgePool.LiveCount(), 0);

    // A template without an icon set is refused by its own marking and goes as well.
    GameRunning = true;
    // The fixture gives no icon set to template 1.
    EXPECT_TRUE(PlaceTemplate(1, 64 * 5 + 5));
    EXPECT_EQ(At(5, 5).templateType, kNoTemplate);
    EXPECT_EQ(TemplatePool.LiveCount(), 0);
    // Succeeds only if the refused template gave its element back.
    EXPECT_TRUE(PlaceTemplate(2, 64 * 5 + 5));
    EXPECT_EQ(At(5, 5).templateType, 2);
}

TEST_F(MapObjectClassTest, WallsTakeThePlacementOwnerAndARefusedWallStillFreesItsElement) {
    ASSERT_TRUE(CreateOverlay(kOverlayFlagPole, 64 * 8 + 8, HouseId::kNone));
    // Still true, as the overlay object was made; just the cell shows the refusal.
    EXPECT_TRUE(CreateOverlay(kOverlayBrick, 64 * 8 + 8, HouseId::kMulti1));  // refused on the flag pole
    EXPECT_EQ(At(8, 8).overlay, kOverlayFlagPole);
    EXPECT_EQ(At(8, 8).owner, HouseId::kNone);
    EXPECT_EQ(OverlayPool.LiveCount(), 0);
    EXPECT_TRUE(CreateOverlay(kOverlayBrick, 64 * 8 + 9, HouseId::kMulti1));
    EXPECT_EQ(At(9, 8).overlay, kOverlayBrick);
    EXPECT_EQ(At(9, 8).owner, HouseId::kMulti1);
    EXPECT_EQ(OverlayPlacementOwner, HouseId::kNone);
}

TEST_F(MapObjectClassTest, RecordsHoldTheObjectLevelAndTheTypeId) {
    // A template waiting off the map: coordinate -1, active, off-map flag, strength 255, type 2.
    ASSERT_NE(AllocateTemplate(2), nullptr);
    MemoryRecordStream stream;
    ASSERT_TRUE(TemplatePool.SavePool(stream));
    // The record is 9 + 9 + 2 + 10 = 30 bytes, the size given in the header, with the low byte of
    // each number first.
    const std::vector<uint8_t> expected = {
        1,    0,    0,    0,    0, 0, 0, 0, 30, 0, 0, 0,  // count, index 0, record size
        0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0,            // coordinate, active, class identity
        0x08, 0,    0,    0,    0, 0, 0, 0, 0,            // flags, next, trigger
        0xFF, 0,                                          // strength
        2,    0,    0,    0,    0, 0, 0, 0, 0,  0,        // type id, 6 unused bytes
    };
    EXPECT_EQ(stream.Bytes(), expected);

    // Emptied first, so that the live object found afterwards can only come from the stream.
    TemplatePool.ResetPool();
    MemoryRecordStream reader(expected);
    ASSERT_TRUE(TemplatePool.LoadPool(reader));
    ASSERT_EQ(TemplatePool.LiveCount(), 1);
    const Template* loaded = TemplatePool.LiveObjectAt(0);
    EXPECT_EQ(loaded->Type(), TileTemplateTypeAt(2));
    EXPECT_EQ(loaded->strength, 255);
    EXPECT_TRUE(loaded->IsOffMap());

    // A type id past the table refuses the record, for each of the three classes.
    std::vector<uint8_t> bad = expected;
    // The type id follows 12 header bytes and 20 record bytes (9 + 9 + 2). The three classes share
    // this layout, so the same bytes serve each pool with just the id changed.
    bad[12 + 20] = 216;
    TemplatePool.ResetPool();
    MemoryRecordStream badTemplate(bad);
    EXPECT_FALSE(TemplatePool.LoadPool(badTemplate));
    bad[12 + 20] = 30;
    MemoryRecordStream badOverlay(bad);
    EXPECT_FALSE(OverlayPool.LoadPool(badOverlay));
    bad[12 + 20] = 15;
    MemoryRecordStream badSmudge(bad);
    EXPECT_FALSE(SmudgePool.LoadPool(badSmudge));

    // 29 and 14 are the last valid overlay and smudge ids, one below those refused above. Loading
    // them also shows that a refused record does not block the pool.
    bad[12 + 20] = 29;
    MemoryRecordStream crate(bad);
    ASSERT_TRUE(OverlayPool.LoadPool(crate));
    EXPECT_EQ(OverlayPool.LiveObjectAt(0)->Type(), OverlayTypeAt(kOverlaySteelCrate));
    bad[12 + 20] = 14;
    MemoryRecordStream bib(bad);
    ASSERT_TRUE(SmudgePool.LoadPool(bib));
    EXPECT_EQ(SmudgePool.LiveObjectAt(0)->Type(), SmudgeTypeAt(14));

    // Placements leave nothing to save: an empty block is the count alone.
    TemplatePool.ResetPool();
    MemoryRecordStream empty;
    ASSERT_TRUE(TemplatePool.SavePool(empty));
    EXPECT_EQ(empty.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
}
