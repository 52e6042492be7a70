/*
 * Pins the byte layout of a saved cell record and the reset state of the map. Cells are written to
 * a fixed-size array, compared with golden bytes, then read back and compared as cells, so a
 * layout error shared by writer and reader still shows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/world/map_fixture.h"
#include "world/cell.h"

namespace {

using Record = std::array<uint8_t, kCellRecordSize>;

Record Written(const Cell& cell) {
    // Zeroed first, so a byte the writer skips compares as zero instead of stack garbage.
    Record bytes{};
    WriteCellRecord(cell, bytes.data());
    return bytes;
}

}  // namespace

TEST(CellRecordTest, ClearedCellHasItsGoldenBytes) {
    // The 0xFF bytes at 4, 6, 8, 10 and 11 are the "none" values of template, overlay, smudge,
    // owner and infantry owner.
    const Record expected = {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                             0xFF, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                             0,    0,    0,    0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Written(Cell{}), expected);
}

TEST(CellRecordTest, PopulatedCellRoundTripsWithTargetsInItsObjectSlots) {
    Cell cell;
    cell.flags = kCellMapped | kCellVisible | kCellHasTrigger;
    cell.templateType = 165;
    cell.icon = 13;
    cell.overlay = 3;
    cell.overlayData = 0x25;
    cell.smudge = 12;
    cell.smudgeData = 7;
    cell.owner = HouseId::kBadGuy;
    cell.infantryOwner = HouseId::kMulti1;
    // While the map is coded for a save the object slots hold Targets.
    cell.occupiers = reinterpret_cast<GameObject*>(uintptr_t{0x5002});
    cell.overlappers[1] = reinterpret_cast<GameObject*>(uintptr_t{0x4123});
    cell.occupancy = kOccupiedByTerrain | 0x03;
    cell.land = LandType::Wall;

    // Slots are four bytes, low byte first: 0x5002 becomes 02 50 00 00 at byte 12, and 0x4123
    // starts at byte 20, after the empty first overlapper.
    const Record expected = {0x1C, 0x00, 0x00, 0x00, 165,  13,   0x03, 0x25, 12,   7,    0x01,
                             0x04, 0x02, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, 0x41,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00, 0x04};
    const Record bytes = Written(cell);
    EXPECT_EQ(bytes, expected);

    Cell read;
    ASSERT_TRUE(ReadCellRecord(bytes.data(), read));
    EXPECT_EQ(read, cell);
}

TEST(CellRecordTest, RecordWithAnUnknownLandIsRefusedAndUnknownIdsAreKept) {
    Record bytes = Written(Cell{});
    bytes[4] = 230;   // a template id past the table
    bytes[6] = 0x40;  // overlay 64
    Cell read;
    ASSERT_TRUE(ReadCellRecord(bytes.data(), read));
    EXPECT_EQ(read.templateType, 230);
    EXPECT_EQ(read.overlay, 64);

    // Byte 32 holds the land. The record's icon is 0, so the preset 9 survives only if a refused
    // read leaves the icon alone.
    bytes[32] = 7;
    Cell untouched;
    untouched.icon = 9;
    EXPECT_FALSE(ReadCellRecord(bytes.data(), untouched));
    EXPECT_EQ(untouched.icon, 9);
}

using CellMapCodingTest = MapTest;

TEST_F(CellMapCodingTest, ClearedMapHasClearedCells) {
    // Dirties one cell so that a clear that does nothing fails below.
    At(5, 5).overlay = 4;
    At(5, 5).infantryOwner = HouseId::kNeutral;
    map_.ClearCells();
    for (uint32_t i = 0; i < map_.Size(); ++i) ASSERT_EQ(map_[i], Cell{}) << i;
    EXPECT_EQ(map_.Size(), 4096u);
    EXPECT_EQ(map_.CellCount(), 4096);
    EXPECT_EQ(CellTriggers.Size(), 4096u);
}
