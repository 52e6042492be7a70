#include "core/shape_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file of two shapes, written by hand:
//   shape 0: 4 × 3, stored unpacked, no colour table;
//   shape 1: 5 × 2, run-copy packed, with a colour table.
Bytes TwoShapeFile() {
    Bytes file = {2, 0, 8, 0, 0, 0, 0, 0, 0, 0};  // count, offsets filled in below
    const size_t first = file.size();
    // flags 2, draw height 3, width 4, height 3, extra 0x1234, unpacked size 8
    file.insert(file.end(), {0x02, 0x00, 3, 4, 0, 3, 0x34, 0x12, 9, 0});
    file.insert(file.end(), {1, 2, 0, 2, 3, 0, 5, 9, 7});
    const size_t second = file.size();
    // flags 1 (colour table, packed), draw height 2, width 5, height 2, extra 0, unpacked size 5
    file.insert(file.end(), {0x01, 0x00, 2, 5, 0, 2, 0, 0, 5, 0});
    for (int i = 0; i < 16; ++i) file.push_back(static_cast<uint8_t>(0xA0 + i));
    file.insert(file.end(), {0x85, 5, 0, 7, 1, 0, 0x80});  // the stream: 5, (0 7), 1, (0 0)
    const uint32_t offsets[2] = {static_cast<uint32_t>(first - 2), static_cast<uint32_t>(second - 2)};
    for (int n = 0; n < 2; ++n) {
        for (int b = 0; b < 4; ++b) file[2 + n * 4 + b] = static_cast<uint8_t>(offsets[n] >> (8 * b));
    }
    return file;
}

}  // namespace

TEST(ShapeFile, FindsShapesAndRefusesBadNumbersAndOffsets) {
    Bytes file = TwoShapeFile();
    EXPECT_EQ(ShapeCount(file.data()), 2);
    EXPECT_EQ(ShapeFromFile(file.data(), file.size(), 0), file.data() + 10);
    EXPECT_NE(ShapeFromFile(file.data(), file.size(), 1), nullptr);
    EXPECT_EQ(ShapeFromFile(file.data(), file.size(), 2), nullptr);
    EXPECT_EQ(ShapeFromFile(file.data(), file.size(), -1), nullptr);
    EXPECT_EQ(ShapeFromFile(static_cast<uint8_t*>(nullptr), file.size(), 0), nullptr);
    // An offset past the loaded size, a header cut short, an offset table cut short.
    file[2] = 0xF0;
    EXPECT_EQ(ShapeFromFile(file.data(), file.size(), 0), nullptr);
    file = TwoShapeFile();
    EXPECT_EQ(ShapeFromFile(file.data(), 10 + 5, 0), nullptr);
    EXPECT_EQ(ShapeFromFile(file.data(), 7, 1), nullptr);
    // A colour table that would reach past the end.
    EXPECT_EQ(ShapeFromFile(file.data(), file.size() - 7 - 8, 1), nullptr);
}

TEST(ShapeFile, ReadsTheHeaderAndKeepsTheDrawHeight) {
    Bytes file = TwoShapeFile();
    uint8_t* shape = ShapeFromFile(file.data(), file.size(), 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(ShapeWidth(shape), 4);
    EXPECT_EQ(ShapeHeight(shape), 3);
    EXPECT_EQ(ShapeUnpackedSize(shape), 9);
    EXPECT_EQ(ShapeExtraWord(shape), 0x1234);
    EXPECT_EQ(ShapeExtraWord(nullptr), 0);
    EXPECT_EQ(ShapeDrawHeight(shape), 3);
    EXPECT_EQ(SetShapeDrawHeight(shape, 1), 3);
    EXPECT_EQ(ShapeDrawHeight(shape), 1);
    EXPECT_EQ(RestoreShapeDrawHeight(shape), 1);
    EXPECT_EQ(ShapeDrawHeight(shape), 3);
}

TEST(ShapeFile, ExpandsAStoredShapeInPlace) {
    const Bytes file = TwoShapeFile();
    const uint8_t* shape = ShapeFromFile(file.data(), file.size(), 0);
    const size_t shapeSize = file.size() - (shape - file.data());
    Bytes block(12, 0xEE);
    ASSERT_TRUE(ExpandShapePixels(shape, shapeSize, block.data(), block.size()));
    const Bytes expected = {1, 2, 0, 0, 3, 0, 0, 0, 0, 0, 9, 7};
    EXPECT_EQ(block, expected);
    // A stream cut short leaves the rest of the block 0.
    ASSERT_TRUE(ExpandShapePixels(shape, 10 + 8, block.data(), block.size()));
    EXPECT_EQ(block[10], 9);
    EXPECT_EQ(block[11], 0);
    EXPECT_FALSE(ExpandShapePixels(shape, shapeSize, block.data(), 11));
}

TEST(ShapeFile, UnpacksThroughTheColourTable) {
    const Bytes file = TwoShapeFile();
    const uint8_t* shape = ShapeFromFile(file.data(), file.size(), 1);
    const size_t shapeSize = file.size() - (shape - file.data());
    Bytes block(10);
    EXPECT_FALSE(ExpandShapePixels(shape, shapeSize, block.data(), block.size()));  // still packed
    Bytes scratch(64, 0xEE);
    const size_t unpackedSize = UnpackShape(shape, shapeSize, scratch.data(), scratch.size());
    ASSERT_EQ(unpackedSize, 10u + 16u + 5u);
    EXPECT_EQ(ShapeFlags(scratch.data()), kShapeHasColourTable | kShapeUnpacked);
    ASSERT_TRUE(ExpandShapePixels(scratch.data(), unpackedSize, block.data(), block.size()));
    // 5 through the table is its sixth byte; "0 7" is seven pixels of colour 0 with or without a
    // table; the closing transparent run ends exactly at 10 pixels.
    const Bytes expected = {0xA5, 0, 0, 0, 0, 0, 0, 0, 0xA1, 0};
    EXPECT_EQ(block, expected);
    EXPECT_EQ(UnpackShape(shape, shapeSize, scratch.data(), 10 + 16 + 4), 0u);
}
