/*
 * Checks the 64 × 64 cell grid's binary and text forms against each other, its check value against
 * a separately computed one, and the text parser's refusal of malformed grids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/cell_map_writer.h"

TEST(CellMapWriterTest, BinaryAndTextRoundTrip) {
    CellMapGrid grid;
    // The first and last cells are set, so a shift at either end of the grid shows.
    grid.templates[0] = 2;
    grid.icons[0] = 1;
    grid.templates[4095] = 230;
    grid.icons[4095] = 7;
    const std::vector<uint8_t> bytes = WriteCellMapBinary(grid);
    ASSERT_EQ(bytes.size(), 8192u);
    // Template and icon alternate, so the untouched cell 1 follows as 255, 0 and cell 4095 starts
    // at 2 × 4095 = 8190.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{2, 1, 255, 0}));
    EXPECT_EQ(bytes[8190], 230);
    EXPECT_EQ(bytes[8191], 7);

    const std::string text = FormatCellMapText(grid);
    EXPECT_EQ(text.substr(0, 6), "2.1 - ");
    CellMapGrid parsed;
    std::string error;
    // The added line must be skipped without counting as a row, its CR LF ending included.
    ASSERT_TRUE(ParseCellMapText("# a comment\r\n" + text, parsed, error)) << error;
    EXPECT_EQ(parsed.templates, grid.templates);
    EXPECT_EQ(parsed.icons, grid.icons);

    CellMapGrid read;
    ASSERT_TRUE(ReadCellMapBinary(bytes, read, error));
    EXPECT_EQ(read.icons, grid.icons);
    EXPECT_FALSE(ReadCellMapBinary(std::vector<uint8_t>(8191), read, error));
}

TEST(CellMapWriterTest, CheckValueStepsSignedBytes) {
    CellMapGrid grid;  // every cell 255, 0: each cell rotates, adds -1, rotates, adds 0
    uint32_t expected = 0;
    for (int cell = 0; cell < 4096; ++cell) {
        // Adding 0xFFFFFFFF subtracts one modulo 2^32: the first cell leaves 0xFFFFFFFF, the
        // second 0xFFFFFFFD. An unsigned 255 would give 0x1FE after the first.
        expected = ((expected << 1) | (expected >> 31)) + 0xFFFFFFFFu;
        expected = (expected << 1) | (expected >> 31);
    }
    EXPECT_EQ(CellMapCheck(grid), expected);
}

TEST(CellMapWriterTest, MalformedGridsAreRefused) {
    std::string good;
    for (int r = 0; r < 64; ++r) {
        // The first cell has no space before it, so substr(1) below swaps out exactly that cell.
        for (int c = 0; c < 64; ++c) good += c ? " -" : "-";
        good += "\n";
    }
    const std::string cases[] = {
        "",                                // no rows
        good.substr(good.find('\n') + 1),  // 63 rows
        good + "-\n",                      // 65 rows
        "- " + good,                       // 65 cells in the first row
        "256.0" + good.substr(1),          // a template past a byte
        "12" + good.substr(1),             // no icon
        "1.x" + good.substr(1),            // not a number
    };
    for (const std::string& text : cases) {
        CellMapGrid grid;
        std::string error;
        EXPECT_FALSE(ParseCellMapText(text, grid, error)) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
    CellMapGrid grid;
    std::string error;
    // The unaltered grid must parse, or the refusals above would prove nothing about their single
    // changes.
    EXPECT_TRUE(ParseCellMapText(good, grid, error)) << error;
}
