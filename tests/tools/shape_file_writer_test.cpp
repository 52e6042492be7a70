/*
 * Writes generated cursor pictures as a shape file and reads them back with the game's own shape
 * reader, for packed and stored shapes, each with and without a colour table. Cursor makes the
 * pictures and Expand turns one shape of a file back into plain pixels to compare with the source.
 * The writer reports a picture it cannot hold by returning no bytes, which the second test relies
 * on.
 */
#include "tools/lib/shape_file_writer.h"

#include <gtest/gtest.h>

#include "core/shape_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The colours are 0x20, 0x30, 0x40 and 0x50 with 0 around them, all multiples of 16, so they fit
// the round trip's table. At 300 by 2 with seed 1, row 0 has one coloured pixel and then 298
// zeros, more than a single run can count.
ShapeImage Cursor(int width, int height, int seed) {
    ShapeImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Long transparent stretches and a few colours from a small set.
            const bool inside = x <= y + seed && x + y >= seed;
            image.pixels.push_back(inside ? static_cast<uint8_t>(0x20 + (x + y + seed) % 4 * 16) : 0);
        }
    }
    return image;
}

// What the mouse cursor does with a shape: unpack it when packed, then expand its pixels.
Bytes Expand(const Bytes& file, int n) {
    const uint8_t* shape = ShapeFromFile(file.data(), file.size(), n);
    if (!shape) return {};
    // Everything from the shape to the end of the file: an upper bound for the reader, not the
    // shape's own length, since later shapes follow it.
    const size_t shapeSize = file.size() - static_cast<size_t>(shape - file.data());
    Bytes scratch(20000);
    const size_t unpacked = UnpackShape(shape, shapeSize, scratch.data(), scratch.size());
    Bytes block(static_cast<size_t>(ShapeWidth(shape)) * ShapeHeight(shape));
    // A failure gives an empty block, which cannot equal the source pixels because every test
    // picture has at least one.
    if (unpacked == 0 || !ExpandShapePixels(scratch.data(), unpacked, block.data(), block.size())) return {};
    return block;
}

}  // namespace

TEST(ShapeFileWriter, RoundTripsPackedAndStoredWithAndWithoutColourTable) {
    const std::vector<ShapeImage> images = {Cursor(16, 16, 0), Cursor(32, 24, 5), Cursor(300, 2, 1),
                                            Cursor(1, 1, 0)};
    Bytes table(16);
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i * 16);
    for (const ShapeStorage storage : {ShapeStorage::kPacked, ShapeStorage::kStored}) {
        for (const uint8_t* colours :
             {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(table.data())}) {
            const Bytes file = WriteShapeFile(images, storage, colours);
            ASSERT_FALSE(file.empty());
            ASSERT_EQ(ShapeCount(file.data()), images.size());
            for (size_t n = 0; n < images.size(); ++n) {
                const uint8_t* shape = ShapeFromFile(file.data(), file.size(), static_cast<int>(n));
                EXPECT_EQ(ShapeWidth(shape), images[n].width);
                EXPECT_EQ(ShapeHeight(shape), images[n].height);
                EXPECT_EQ(ShapeDrawHeight(shape), images[n].height);
                // The flag must be set for stored shapes and clear for packed ones, as the reader
                // decides by it whether to unpack.
                EXPECT_EQ((ShapeFlags(shape) & kShapeUnpacked) != 0, storage == ShapeStorage::kStored);
                EXPECT_EQ(Expand(file, static_cast<int>(n)), images[n].pixels) << n;
            }
        }
    }
    EXPECT_LT(WriteShapeFile(images, ShapeStorage::kPacked).size(),
              WriteShapeFile(images, ShapeStorage::kStored).size());
}

TEST(ShapeFileWriter, RefusesWhatTheFormatCannotHold) {
    Bytes table(16, 0);
    ShapeImage image = Cursor(8, 8, 0);
    EXPECT_TRUE(WriteShape(image, ShapeStorage::kPacked, table.data()).empty());  // colours not in the table
    // The pixel count agrees with the size, so it is the height of 256 that is refused.
    EXPECT_TRUE(WriteShape(ShapeImage{8, 256, Bytes(8 * 256, 1)}, ShapeStorage::kPacked).empty());
    // Now 63 pixels for an 8 by 8 picture; the writer must notice before reading past the end.
    image.pixels.pop_back();
    EXPECT_TRUE(WriteShape(image, ShapeStorage::kPacked).empty());
    // The stream of an all-transparent image is zero runs of at most 255.
    Bytes stream;
    // Each run is a 0 followed by its length, so 300 zeros split into 255 and 45.
    ASSERT_TRUE(EncodeShapePixels(ShapeImage{300, 1, Bytes(300, 0)}, nullptr, stream));
    EXPECT_EQ(stream, (Bytes{0, 255, 0, 45}));
}
