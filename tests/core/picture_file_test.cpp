/*
 * Writes small picture and chunk files, reads them back through the loaders and compares pixels,
 * palettes, return values and file positions. Buffers and palettes are often filled with 0xEE
 * beforehand, a value the test palette never contains, so untouched bytes can be told from loaded
 * ones. The block sizes sit at the limits the loaders accept, which makes the exact numbers part
 * of the tests. The last picture test also sets the global video mode, because it decides whether
 * a palette is delivered.
 */
#include <gtest/gtest.h>

#include "core/game_file.h"
#include "core/memory.h"
#include "core/picture.h"
#include "core/video_mode.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/picture_writer.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// The left half of a row is one repeated byte, row + seed, and the right half varies from pixel to
// pixel, so run compression meets both long runs and data that changes constantly. Row 2 with seed
// 1 starts with 160 bytes of 3.
ByteVector Screen(uint32_t seed) {
    ByteVector picture(kPictureSize);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>((i / 320 + seed) * (i % 320 < 160 ? 1 : i));
    return picture;
}

ByteVector Palette() {
    ByteVector palette(768);
    // Values stay within 0 to 60: valid components, and never the 0xEE filler.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i % 61);
    return palette;
}

}  // namespace

class PictureFileTest : public FileTest {};

TEST_F(PictureFileTest, CpsLoadWithTwoBlocksOrOneAndThePalette) {
    const ByteVector picture = Screen(1);
    WriteHostFile("PACKED.CPS", WriteCps(picture, kCpsRunCopy, Palette().data()));
    // This file carries no palette, so the caller's palette must come back as it was.
    WriteHostFile("STORED.CPS", WriteCps(picture, kCpsStored, nullptr));
    for (const char* name : {"PACKED.CPS", "STORED.CPS"}) {
        MemoryBlock work(70000);
        MemoryBlock screen(64000);
        ByteVector palette(768, 0xEE);
        EXPECT_EQ(CpsLoad(name, work, screen, palette.data()), 64000u) << name;
        EXPECT_EQ(ByteVector(static_cast<uint8_t*>(screen.Pointer()),
                             static_cast<uint8_t*>(screen.Pointer()) + 64000),
                  picture);
        EXPECT_EQ(palette, std::string(name) == "PACKED.CPS" ? Palette() : ByteVector(768, 0xEE));

        // One block as work and picture: the stored data needs its 8-byte header room as well.
        MemoryBlock both(64008);
        EXPECT_EQ(CpsLoad(name, both, both, nullptr), 64000u) << name;
        EXPECT_EQ(
            ByteVector(static_cast<uint8_t*>(both.Pointer()), static_cast<uint8_t*>(both.Pointer()) + 64000),
            picture);
    }
}

TEST_F(PictureFileTest, CpsLoadRefusesBlocksTooSmallAndMissingFiles) {
    WriteHostFile("STORED.CPS", WriteCps(Screen(2), kCpsStored, Palette().data()));
    MemoryBlock screen(64000);
    std::fill_n(static_cast<uint8_t*>(screen.Pointer()), 64000, 0xEE);
    ByteVector palette(768, 0xEE);
    // The file does hold a palette; it must stay unread when the load is refused.
    EXPECT_EQ(CpsLoad("STORED.CPS", screen, screen, palette.data()), 0u);  // 64000 + 8 do not fit
    // One byte short of a picture.
    MemoryBlock small(63999);
    MemoryBlock work(70000);
    EXPECT_EQ(CpsLoad("STORED.CPS", work, small, palette.data()), 0u);
    EXPECT_EQ(palette, ByteVector(768, 0xEE));
    // Pixel 100 of this picture would be 2, so 0xEE shows that the refused load wrote nothing
    // there.
    EXPECT_EQ(static_cast<uint8_t*>(screen.Pointer())[100], 0xEE);
    EXPECT_EQ(CpsLoad("NOWHERE.CPS", work, screen, palette.data()), 0u);
    // An empty block as work space is refused with 0, like one that is too small.
    MemoryBlock none;
    EXPECT_EQ(CpsLoad("STORED.CPS", none, screen, nullptr), 0u);
}

TEST_F(PictureFileTest, LoadCompressedPictureReadsFromAnOpenFilesPosition) {
    const ByteVector picture = Screen(3);
    // Four bytes ahead of the picture make a load that starts from the beginning of the file fail.
    ByteVector file = {'J', 'U', 'N', 'K'};
    const ByteVector cps = WriteCps(picture, kCpsRunCopy, nullptr);
    file.insert(file.end(), cps.begin(), cps.end());
    WriteHostFile("TWO.BIN", file);
    WriteHostFile("ONE.CPS", cps);
    MemoryBlock work(64000);
    MemoryBlock screen(64000);
    GameFile open("TWO.BIN");
    ASSERT_TRUE(open.Open(FileRights::Read));
    open.Seek(4, 0);
    EXPECT_EQ(LoadCompressedPicture(open, work, screen, nullptr), 64000);
    // A file the caller opened stays open; one that arrives closed is closed again after the load,
    // as checked below.
    EXPECT_TRUE(open.IsOpen());
    EXPECT_EQ(
        ByteVector(static_cast<uint8_t*>(screen.Pointer()), static_cast<uint8_t*>(screen.Pointer()) + 64000),
        picture);
    GameFile closed("ONE.CPS");
    // One block of 64000 serves as work and picture here because the data is compressed; stored
    // data needs 8 bytes more.
    EXPECT_EQ(LoadCompressedPicture(closed, screen, screen, nullptr), 64000);
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(
        ByteVector(static_cast<uint8_t*>(screen.Pointer()), static_cast<uint8_t*>(screen.Pointer()) + 64000),
        picture);
    GameFile missing("NOWHERE.CPS");
    EXPECT_EQ(LoadCompressedPicture(missing, work, screen, nullptr), 0);
}

TEST_F(PictureFileTest, LoadFileToMemoryReadsTheWholeFile) {
    WriteHostFile("DATA.BIN", "some bytes");
    GameFile file("DATA.BIN");
    int32_t size = 0;
    uint8_t* memory = LoadFileToMemory(file, &size);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(size, 10);
    // The length is passed explicitly because the file's ten bytes include no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 10), "some bytes");
    // The caller owns the buffer, which must be released with the array form of delete.
    delete[] memory;
}

TEST_F(PictureFileTest, IffChunkRoutinesFindReadAndWriteChunks) {
    WriteHostFile("PLAIN.BIN", "not an IFF file");
    EXPECT_EQ(IffOpen("PLAIN.BIN"), -1);
    // A file built with IffWriteChunk: the FORM length follows every chunk that extends the file.
    const int16_t out = HandleOpen("NEW.IFF", FileRights::Write);
    ASSERT_GE(out, 0);
    // The length of 4 counts just the type that follows it, since no chunk exists yet.
    const uint8_t form[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E', 'S', 'T'};
    HandleWrite(out, form, 12);
    // The result is the end of the file: 12 bytes so far, an 8-byte chunk header and 3 data bytes
    // padded to 4, so 24.
    EXPECT_EQ(IffWriteChunk(out, IffId("ONE "), "abc", 3), 12u + 8u + 4u);
    EXPECT_EQ(IffWriteChunk(out, IffId("TWO "), "defg", 4), 24u + 8u + 4u);
    // An empty chunk is not written at all, not even its header: the size stays at 36.
    EXPECT_EQ(IffWriteChunk(out, IffId("NONE"), "", 0), 36u);
    HandleClose(out);
    const ByteVector bytes = ReadHostFile("NEW.IFF");
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[7], 28);  // FORM length: file size - 8
    EXPECT_EQ(bytes[23], 0);  // the pad byte of the odd chunk

    const int16_t in = IffOpen("NEW.IFF");
    ASSERT_GE(in, 0);
    // Seeking by 0 from the current position just reports it. IffOpen leaves it at 8, on the form
    // type.
    EXPECT_EQ(HandleSeek(in, 0, 1), 8);
    char text[8] = {};
    EXPECT_EQ(IffReadChunk(in, IffId("TWO "), text, sizeof text), 4u);
    EXPECT_STREQ(text, "defg");
    EXPECT_EQ(HandleSeek(in, 0, 1), 36);
    // A chunk before the current position is still found, and the position is its header.
    EXPECT_EQ(IffFindChunk(in, IffId("ONE ")), 3u);
    EXPECT_EQ(HandleSeek(in, 0, 1), 12);
    EXPECT_EQ(IffFindChunk(in, IffId("MISS")), 0u);
    EXPECT_EQ(IffReadChunk(in, IffId("ONE "), text, 2), 2u);
    // A read cut to 2 bytes still moves past the whole chunk and its pad: 12 + 8 + 4 = 24.
    EXPECT_EQ(HandleSeek(in, 0, 1), 24);
    IffClose(in);
    // The handle of a failed IffOpen may be closed without a check.
    IffClose(-1);

    // A chunk whose length reaches far past the end of the file: its bytes that are there are read.
    const uint8_t big[24] = {'F', 'O', 'R', 'M', 0, 0, 0, 16, 'T', 'E', 'S', 'T',
                             'B', 'I', 'G', ' ', 0x7F, 0xFF, 0xFF, 0xF0, 'w', 'x', 'y', 'z'};
    WriteHostFile("BIG.IFF", ByteVector(big, big + sizeof big));
    const int16_t cut = IffOpen("BIG.IFF");
    ASSERT_GE(cut, 0);
    char four[4] = {};
    EXPECT_EQ(IffReadChunk(cut, IffId("BIG "), four, sizeof four), 4u);
    EXPECT_EQ(std::string(four, 4), "wxyz");
    IffClose(cut);
}

TEST_F(PictureFileTest, PictureLoadTakesIffOrCpsAndThePaletteOnlyIn256Colours) {
    const ByteVector screen = Screen(4);
    ByteVector sixteen = screen;
    // Four bit planes can hold only the values 0 to 15.
    for (uint8_t& pixel : sixteen) pixel &= 0x0F;
    WriteHostFile("TITLE.CPS", WriteCps(screen, kCpsRunCopy, Palette().data()));
    WriteHostFile("TITLE.LBM", WriteIlbm(sixteen, 4, true, IffCompression::kByteRun, Palette().data()));
    WriteHostFile("TITLE.PBM", WritePbm(screen, IffCompression::kNone, Palette().data()));
    // The mode variable is global and is set directly, without a real mode change, so it has to be
    // put back for later tests.
    const int32_t previousMode = CurrentVideoMode;
    struct Case {
        const char* name;
        const ByteVector& expected;
        size_t paletteBytes;
    };
    // The 16-colour picture brings 16 × 3 = 48 palette bytes; the remaining 720 must keep their
    // filler.
    const Case cases[] = {{"TITLE.CPS", screen, 768}, {"TITLE.LBM", sixteen, 48}, {"TITLE.PBM", screen, 768}};
    for (const int32_t mode : {kVideoMode13, 0x101, 3}) {
        CurrentVideoMode = mode;
        for (const Case& c : cases) {
            MemoryBlock work(64000);
            MemoryBlock picture(64000);
            ByteVector palette(768, 0xEE);
            PictureLoad(c.name, work, picture, palette.data());
            const uint8_t* pixels = static_cast<uint8_t*>(picture.Pointer());
            EXPECT_EQ(ByteVector(pixels, pixels + 64000), c.expected) << c.name << " " << mode;
            ByteVector expectedPalette(768, 0xEE);
            // In mode 3 the pixels still load, but the palette is left alone.
            if (mode != 3) std::copy_n(Palette().begin(), c.paletteBytes, expectedPalette.begin());
            EXPECT_EQ(palette, expectedPalette) << c.name << " " << mode;
        }
    }
    CurrentVideoMode = previousMode;
    MemoryBlock work(64000);
    MemoryBlock picture(64000);
    PictureLoad("NOWHERE.LBM", work, picture, nullptr);  // nothing happens
}

TEST(SwapBytes, ReversesAndExchanges) {
    // Checked at compile time, so these functions must stay constexpr.
    static_assert(SwapBytes32(0x11223344) == 0x44332211);
    static_assert(SwapBytes16(0x1122) == 0x2211);
    static_assert(SwapHalves32(0x11223344) == 0x33441122);
}
