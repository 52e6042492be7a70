/*
 * Checks the CPS and IFF picture loaders against files produced by the picture writers, or spelled
 * out byte by byte where the exact packing matters. Each test makes a picture and palette, writes
 * them to a file in memory, loads that file into buffers filled with 0xEE and compares. The fill
 * value is what shows whether a loader left a buffer alone, which is required of refused files and
 * of palettes that are absent or not wanted. Damaged files are good ones with a few bytes changed.
 */
#include "core/picture.h"

#include <gtest/gtest.h>

#include <random>

#include "tools/lib/picture_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 320 × 200 picture of the given number of colours: bands, gradients and noise.
Bytes TestPicture(int colours, uint32_t seed = 1) {
    // The generator is seeded with a fixed number, so every run of the tests sees the same noise.
    std::mt19937 random(seed);
    Bytes picture(kPictureSize);
    for (size_t i = 0; i < kPictureSize; ++i) {
        const size_t y = i / 320;
        const size_t x = i % 320;
        const uint32_t value = y < 60    ? static_cast<uint32_t>(y / 10)
                               : y < 120 ? static_cast<uint32_t>(x + y)
                                         : random();
        // The remainder keeps each pixel below the number of colours, so a picture of 16 colours
        // fits in 4 planes without loss.
        picture[i] = static_cast<uint8_t>(value % colours);
    }
    return picture;
}

Bytes TestPalette() {
    Bytes palette(768);
    // Values stay within 0 to 63, so no palette entry can be mistaken for the 0xEE that marks an
    // unwritten buffer.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 5 + 1) % 64);
    return palette;
}

// What a load left behind. The buffers start as 0xEE and not as 0, because zero is a valid pixel
// and colour value and would hide a stray write.
struct Loaded {
    uint32_t size = 0;
    Bytes picture = Bytes(kPictureSize, 0xEE);
    Bytes palette = Bytes(768, 0xEE);
};

Loaded LoadCps(const Bytes& file, bool withPalette = true) {
    Loaded loaded;
    // The answer is the uncompressed size, or 0 when the file is refused. A null palette pointer
    // asks for the picture alone.
    loaded.size = CpsLoadFromMemory(file.data(), file.size(), loaded.picture.data(), loaded.picture.size(),
                                    withPalette ? loaded.palette.data() : nullptr);
    return loaded;
}

bool LoadIff(const Bytes& file, Loaded& loaded, bool storePalette = true) {
    // The body is unpacked into this block before being converted into the picture. It starts as
    // zeros, so whatever the unpacking does not reach comes out as colour 0.
    Bytes work(kPictureSize, 0);
    return IffPictureFromMemory(file.data(), file.size(), work.data(), work.size(), loaded.picture.data(),
                                loaded.picture.size(), loaded.palette.data(), storePalette);
}

}  // namespace

TEST(CpsPicture, BothMethodsWithAndWithoutPalette) {
    const Bytes picture = TestPicture(256);
    const Bytes palette = TestPalette();
    for (const uint8_t method : {kCpsRunCopy, kCpsStored}) {
        const Loaded withPalette = LoadCps(WriteCps(picture, method, palette.data()));
        EXPECT_EQ(withPalette.size, 64000u);
        EXPECT_EQ(withPalette.picture, picture);
        EXPECT_EQ(withPalette.palette, palette);

        // Without a palette in the file the palette buffer stays as it was.
        const Loaded withoutPalette = LoadCps(WriteCps(picture, method, nullptr));
        EXPECT_EQ(withoutPalette.picture, picture);
        EXPECT_EQ(withoutPalette.palette, Bytes(768, 0xEE));

        // With a palette in the file and no buffer for it, the palette is skipped.
        const Loaded skipped = LoadCps(WriteCps(picture, method, palette.data()), false);
        EXPECT_EQ(skipped.picture, picture);
    }
    // Without this check a run-copy writer that saved no space would still pass the comparisons
    // above.
    EXPECT_LT(WriteCps(picture, kCpsRunCopy, nullptr).size(), WriteCps(picture, kCpsStored, nullptr).size());
}

TEST(CpsPicture, ExpandsInPlaceInOneBlockAsWithTwo) {
    const Bytes picture = TestPicture(256, 5);
    for (const uint8_t method : {kCpsRunCopy, kCpsStored}) {
        const Bytes file = WriteCps(picture, method, nullptr);
        // The first two bytes hold the file size, which CpsExpand does not take; its input begins
        // at the method.
        const Bytes data(file.begin() + 2, file.end());  // header and data
        // The header and the data at the end of the block; the picture expands from its start.
        Bytes block(kPictureSize + 8);
        // Source and destination share the block, so expanding must never overwrite data it has
        // yet to read. The packed data therefore sits as far back as it can, and the block is only
        // 8 bytes longer than the picture.
        std::copy(data.begin(), data.end(), block.end() - static_cast<std::ptrdiff_t>(data.size()));
        EXPECT_EQ(
            CpsExpand(block.data() + block.size() - data.size(), data.size(), block.data(), block.size()),
            64000u);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + kPictureSize), picture) << int(method);
    }
}

TEST(CpsPicture, RefusesSizesThatDoNotFitAndLeavesThePictureAlone) {
    // The picture's size 64000 is 0xFA00, stored at offset 4 with the low byte first. Setting
    // offset 6 to 1 makes it 0x1FA00 = 129536, more than the buffer holds.
    const Bytes good = WriteCps(TestPicture(16), kCpsRunCopy, TestPalette().data());
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    const Damage damages[] = {
        {"size past the file", 1, 0xFF},
        {"uncompressed size beyond the picture", 6, 0x01},
        {"palette size past the data", 9, 0xFF},
    };
    for (const Damage& damage : damages) {
        Bytes file = good;
        // One byte differs from a file that loads, so a refusal can only come from that field.
        file[damage.offset] = damage.value;
        const Loaded loaded = LoadCps(file);
        EXPECT_EQ(loaded.size, 0u) << damage.name;
        // The sizes have to be checked before anything is written, or a refused file would leave
        // half a picture or a new palette.
        EXPECT_EQ(loaded.picture, Bytes(kPictureSize, 0xEE)) << damage.name;
        EXPECT_EQ(loaded.palette, Bytes(768, 0xEE)) << damage.name;
    }
    // A stored picture with less data than its uncompressed size.
    Bytes stored = WriteCps(TestPicture(16), kCpsStored, nullptr);
    stored.resize(stored.size() - 100);
    // The file size is corrected to the shortened length, low byte first and not counting its own
    // two bytes. That leaves the uncompressed size as the only field that disagrees with the data.
    stored[0] = static_cast<uint8_t>(stored.size() - 2);
    stored[1] = static_cast<uint8_t>((stored.size() - 2) >> 8);
    EXPECT_EQ(LoadCps(stored).size, 0u);
    // Method 3 writes nothing and still answers the size.
    Bytes nothing = WriteCps(TestPicture(16), kCpsStored, nullptr);
    nothing[2] = kCpsNothing;
    const Loaded empty = LoadCps(nothing);
    EXPECT_EQ(empty.size, 64000u);
    EXPECT_EQ(empty.picture, Bytes(kPictureSize, 0xEE));
}

TEST(IffPicture, PbmAndIlbmRawAndPackedMaskedAndNot) {
    const Bytes palette = TestPalette();
    const Bytes picture = TestPicture(256);
    for (const IffCompression compression : {IffCompression::kNone, IffCompression::kByteRun}) {
        Loaded pbm;
        ASSERT_TRUE(LoadIff(WritePbm(picture, compression, palette.data()), pbm));
        EXPECT_EQ(pbm.picture, picture);
        EXPECT_EQ(pbm.palette, palette);
    }
    const Bytes sixteen = TestPicture(16);
    for (const IffCompression compression : {IffCompression::kNone, IffCompression::kByteRun}) {
        for (const bool masked : {false, true}) {
            Loaded ilbm;
            // With masking the file has an extra mask plane among the colour planes, which the
            // loader must step over for the pixels to match.
            ASSERT_TRUE(LoadIff(WriteIlbm(sixteen, 4, masked, compression, palette.data()), ilbm));
            EXPECT_EQ(ilbm.picture, sixteen) << masked;
            // Only the 16 colours of a 4-plane picture are stored.
            EXPECT_EQ(Bytes(ilbm.palette.begin(), ilbm.palette.begin() + 48),
                      Bytes(palette.begin(), palette.begin() + 48));
            // Entry 48 is the first byte after 16 colours of 3 bytes.
            EXPECT_EQ(ilbm.palette[48], 0xEE);
        }
    }
    const Bytes full = TestPicture(256, 3);
    Loaded eightPlanes;
    ASSERT_TRUE(LoadIff(WriteIlbm(full, 8, false, IffCompression::kByteRun, nullptr), eightPlanes));
    EXPECT_EQ(eightPlanes.picture, full);
    // The load asks for the palette, but the file was written without one, so the buffer keeps its
    // fill.
    EXPECT_EQ(eightPlanes.palette, Bytes(768, 0xEE));
}

TEST(IffPicture, PaletteOnlyWhenAskedAndWithoutBodyOnlyThePalette) {
    const Bytes palette = TestPalette();
    const Bytes file = WriteIlbm(TestPicture(16), 4, false, IffCompression::kNone, palette.data());
    Loaded notStored;
    ASSERT_TRUE(LoadIff(file, notStored, false));
    EXPECT_EQ(notStored.palette, Bytes(768, 0xEE));
    EXPECT_EQ(notStored.picture, TestPicture(16));

    // Cut the file before BODY.
    const uint8_t* body = nullptr;
    size_t length = 0;
    ASSERT_TRUE(FindIffChunk(file.data(), file.size(), IffId("BODY"), &body, &length));
    // FindIffChunk points at the chunk's contents; the 8 bytes before them are its id and length,
    // so the cut takes the whole chunk away.
    Bytes cut(file.data(), body - 8);
    Loaded noBody;
    ASSERT_TRUE(LoadIff(cut, noBody));
    EXPECT_EQ(noBody.picture, Bytes(kPictureSize, 0xEE));
    // Entry 3 is (3 * 5 + 1) % 64 = 16, which shows the palette was stored although there was no
    // picture to load.
    EXPECT_EQ(noBody.palette[3], palette[3]);
}

TEST(IffPicture, RefusesBadFormsAndLeavesEverythingAlone) {
    const Bytes good = WriteIlbm(TestPicture(16), 4, false, IffCompression::kByteRun, TestPalette().data());
    // BMHD starts at 20: planes at +8, masking at +9, compression at +10.
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // The header's contents start at 20 because 12 bytes of FORM, length and type and 8 of chunk
    // id and length come first. Nine planes would not fit in a pixel of one byte.
    const Damage damages[] = {
        {"not FORM", 0, 'X'},     {"another form type", 8, 'X'}, {"no BMHD", 12, 'X'}, {"masking 3", 29, 3},
        {"compression 2", 30, 2}, {"nine planes", 28, 9},        {"no planes", 28, 0},
    };
    for (const Damage& damage : damages) {
        Bytes file = good;
        file[damage.offset] = damage.value;
        Loaded loaded;
        EXPECT_FALSE(LoadIff(file, loaded)) << damage.name;
        EXPECT_EQ(loaded.picture, Bytes(kPictureSize, 0xEE)) << damage.name;
        EXPECT_EQ(loaded.palette, Bytes(768, 0xEE)) << damage.name;
    }
}

TEST(IffPicture, AByteRunAcrossTheRowEndEndsTheUnpacking) {
    // A hand-made one-plane ILBM of 16 × 1 pixels: a literal of one byte 0xAA, then a repeat of two
    // bytes where only one is left in the row.
    const Bytes file = {'F', 'O', 'R', 'M', 0,   0, 0,  42, 'I', 'L',  'B',  'M',  'B',
                        'M', 'H', 'D', 0,   0,   0, 20, 0,  16,  0,    1,    0,    0,
                        0,   0,   1,   0,   1,   0, 0,  0,  1,   1,    0,    16,   0,
                        1,   'B', 'O', 'D', 'Y', 0, 0,  0,  4,   0x00, 0xAA, 0xFF, 0x55};
    Loaded loaded;
    ASSERT_TRUE(LoadIff(file, loaded));
    const Bytes firstPixels(loaded.picture.begin(), loaded.picture.begin() + 16);
    // A row is 16 / 8 = 2 bytes. Code 0x00 copies one byte, 0xAA, whose bits are the first eight
    // pixels. Code 0xFF means 257 - 255 = 2 repeats of 0x55, one more than the row has room for,
    // so none is written and the second byte stays 0. The load still succeeds.
    EXPECT_EQ(firstPixels, (Bytes{1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(IffPicture, APictureNarrowerThanOnePlaneByteUnpacksNoRows) {
    // The same hand-made ILBM, 4 pixels wide: width / 8 gives rows of no bytes, so BODY yields
    // nothing and the zeroed work block is converted as it is.
    for (const uint8_t compression : {0, 1}) {
        const Bytes file = {'F', 'O', 'R', 'M', 0,   0, 0,  42, 'I', 'L',  'B',         'M',  'B',
                            'M', 'H', 'D', 0,   0,   0, 20, 0,  4,   0,    1,           0,    0,
                            0,   0,   1,   0,   compression, 0, 0,  0,  1,   1,    0,    16,   0,
                            1,   'B', 'O', 'D', 'Y', 0, 0,  0,  4,   0x00, 0xAA, 0xFF, 0x55};
        Loaded loaded;
        ASSERT_TRUE(LoadIff(file, loaded)) << int{compression};
        // Zeros instead of 0xEE prove that the conversion ran over the whole picture even though
        // no row was unpacked.
        EXPECT_EQ(loaded.picture, Bytes(kPictureSize, 0)) << int{compression};
    }
}

TEST(PackByteRun, MixesLiteralsAndRepeats) {
    const Bytes row = {1, 2, 3, 3, 3, 3, 4};
    // A code below 0x80 is followed by that many plus one literals, so 1 introduces 1 and 2, and
    // the final 0 introduces 4. The four 3s become a repeat code, 257 - 4 = 0xFD, and the value.
    EXPECT_EQ(PackByteRun(row.data(), row.size()), (Bytes{1, 1, 2, 0xFD, 3, 0, 4}));
}
