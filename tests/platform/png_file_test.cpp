/*
 * Checks that indexed pictures survive encoding to PNG and decoding back, in memory and through a
 * file, and that unfit pictures and spoilt data are refused. Sample makes the good pictures; the
 * refusal tests change one, or its encoded bytes, so that a refusal can be put down to that
 * change.
 */
#include "platform/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

namespace {

// The palette count must be at least 1, as it divides the pixel values to keep them inside the
// palette.
platform::IndexedImage Sample(int width, int height, int paletteCount) {
    platform::IndexedImage image;
    image.width = width;
    image.height = height;
    image.paletteCount = paletteCount;
    for (int i = 0; i < 768; ++i) image.palette[i] = static_cast<uint8_t>(i * 7 + 3);
    // The round trip compares all 768 bytes, so entries beyond the count are zero here, as they
    // are in a decoded picture.
    for (int i = paletteCount * 3; i < 768; ++i) image.palette[i] = 0;
    // Adding the row number makes rows differ: with 4 × 4 pixels and 4 colours they start with 0,
    // 1, 2 and 3, where otherwise all would start with 0.
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(static_cast<uint8_t>((i * 31 + i / width) % paletteCount));
    return image;
}

// Rewrites the IHDR colour type of an encoded PNG and fixes the chunk's CRC.
void SetColourType(std::vector<uint8_t>& png, uint8_t colourType) {
    // IHDR data start at 16, after the 8-byte signature, the length and the type; width, height
    // and bit depth take 9 bytes, which puts the colour type at 25.
    png[25] = colourType;
    // The CRC covers the type and the 13 data bytes, 17 from offset 12, and is stored high byte
    // first at 29. A stale one could get the file refused for the wrong reason.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace

TEST(PngFile, RoundTripsPixelsAndPaletteThroughMemoryAndFiles) {
    for (const int count : {256, 16, 1}) {
        const platform::IndexedImage image = Sample(37, 11, count);
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::EncodePng(image, png));
        platform::IndexedImage back;
        ASSERT_TRUE(platform::DecodePng(png.data(), png.size(), back));
        EXPECT_EQ(back.width, 37);
        EXPECT_EQ(back.height, 11);
        EXPECT_EQ(back.pixels, image.pixels);
        EXPECT_EQ(back.paletteCount, count);
        EXPECT_EQ(back.palette, image.palette);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "korvald_png_file_test.png").string();
    const platform::IndexedImage image = Sample(320, 200, 256);
    ASSERT_TRUE(platform::WritePngFile(path, image));
    platform::IndexedImage back;
    ASSERT_TRUE(platform::ReadPngFile(path, back));
    EXPECT_EQ(back.pixels, image.pixels);
    // With the file gone, the same path now tests the error for a missing file.
    std::filesystem::remove(path);
    std::string error;
    EXPECT_FALSE(platform::ReadPngFile(path, back, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PngFile, RefusesPicturesItCannotWrite) {
    platform::IndexedImage image = Sample(4, 4, 8);
    std::vector<uint8_t> png;
    std::string error;
    image.pixels[5] = 8;  // beyond the 8-entry palette
    EXPECT_FALSE(platform::EncodePng(image, png, &error));
    EXPECT_EQ(error, "pixel beyond the palette");
    // Starts again from a good picture, so that the earlier change cannot cause the next refusal.
    image = Sample(4, 4, 8);
    image.pixels.pop_back();
    EXPECT_FALSE(platform::EncodePng(image, png));
    image = Sample(4, 4, 8);
    image.paletteCount = 0;
    EXPECT_FALSE(platform::EncodePng(image, png));
    image = Sample(4, 4, 8);
    image.width = 0;
    EXPECT_FALSE(platform::EncodePng(image, png));
}

TEST(PngFile, RefusesDamagedTruncatedAndNonIndexedInput) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::EncodePng(Sample(16, 16, 256), png));
    platform::IndexedImage back;
    std::string error;
    // The cuts leave nothing, part of the signature, a piece of the chunk after IHDR, and a file
    // without its 12-byte end chunk and the byte before it.
    for (size_t cut : {size_t{0}, size_t{7}, size_t{40}, png.size() - 13}) {
        EXPECT_FALSE(platform::DecodePng(png.data(), cut, back, &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    std::vector<uint8_t> rgb = png;
    SetColourType(rgb, 2);
    EXPECT_FALSE(platform::DecodePng(rgb.data(), rgb.size(), back, &error));
    EXPECT_EQ(error, "not an indexed-colour PNG");
    std::vector<uint8_t> damaged = png;
    // The CRCs are left as they were, unlike in SetColourType.
    damaged[png.size() / 2] ^= 0x55;
    EXPECT_FALSE(platform::DecodePng(damaged.data(), damaged.size(), back));
}

// A chunk whose length runs past the data is refused before libpng takes the room it declares (here
// almost 2 GB for the suggested palette of a 62-byte file).
TEST(PngFile, RefusesAChunkLongerThanTheFile) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::EncodePng(Sample(4, 4, 4), png));
    std::vector<uint8_t> damaged(png.begin(), png.begin() + 33);  // signature and IHDR
    // The first four bytes declare a length of 0x73737373, but 21 bytes follow the chunk type.
    const uint8_t huge[] = {0x73, 0x73, 0x73, 0x73, 's', 'P', 'L', 'T', 's', 's', 's', 's', 's', 's', 's',
                            's',  's',  's',  's',  's', 's', 's', 's', 's', 's', 's', 's', 's', 's'};
    damaged.insert(damaged.end(), std::begin(huge), std::end(huge));
    platform::IndexedImage back;
    std::string error;
    EXPECT_FALSE(platform::DecodePng(damaged.data(), damaged.size(), back, &error));
    EXPECT_EQ(error, "PNG chunk runs past the end of the file");
    // Bytes after the end chunk are left alone, as before.
    png.insert(png.end(), {1, 2, 3});
    EXPECT_TRUE(platform::DecodePng(png.data(), png.size(), back, &error)) << error;
}
