/*
 * Checks that a font design keeps its pixels when it is written as a font file or a PNG glyph
 * sheet and read back. FontDesign is the hub: tests build one from a description text or seeded
 * random pixels, convert it, and compare the result. Other tests feed in broken designs, sheets,
 * texts and files and expect a refusal. The last one draws a font through the text blitter and
 * compares the presented frame with the sheet.
 */
#include "tools/lib/font_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/surface.h"
#include "platform/png_file.h"
#include "platform/vga.h"

namespace {

// A design with every code given a width of 1 to max_width and random pixels, with a few blank
// rows above and below, and some empty characters.
FontDesign RandomDesign(uint32_t seed, int height, int max_width) {
    // The standard fixes the sequence mt19937 gives for a seed, so a failing design can be rebuilt
    // from its arguments.
    std::mt19937 random(seed);
    FontDesign design;
    design.height = height;
    for (int code = 0; code < 256; ++code) {
        // Codes 5, 22, 39 and so on get width 0 and an empty cell. The modulo means max_width must
        // not be 0.
        const int width = code % 17 == 5 ? 0 : 1 + static_cast<int>(random() % max_width);
        design.widths[code] = width;
        design.cells[code].assign(width * height, 0);
        // With a height of 9, top is at most 2 and bottom at least 7, so rows 2 to 6 always get
        // random values.
        const int top = static_cast<int>(random() % 3);
        const int bottom = height - static_cast<int>(random() % 3);
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < width; ++x) design.cells[code][y * width + x] = random() % 16;
        }
    }
    return design;
}

// A failed ASSERT returns only from this helper: the comparison ends at the first differing code,
// but the calling test runs on.
void ExpectSameDesign(const FontDesign& a, const FontDesign& b) {
    ASSERT_EQ(a.height, b.height);
    for (int code = 0; code < 256; ++code) {
        ASSERT_EQ(a.widths[code], b.widths[code]) << code;
        ASSERT_EQ(a.cells[code], b.cells[code]) << code;
    }
}

// EXPECT is used because the bare return inside ASSERT does not compile in a function that returns
// a value.
FontDesign Described(const std::string& text) {
    FontDesign design;
    std::string error;
    EXPECT_TRUE(ParseFontDescription(text, design, error)) << error;
    return design;
}

}  // namespace

TEST(FontWriter, LayoutOfAWrittenFont) {
    const FontDesign design = Described(
        "; a comment\n"
        "height 6\n"
        "glyph 'A' 3\n"
        "...\n"
        ".#.\n"
        "#2#\n"
        "f.#\n"
        "glyph 32 4\n");
    std::vector<uint8_t> font;
    std::string error;
    ASSERT_TRUE(BuildFontFile(design, font, error)) << error;

    ASSERT_GE(font.size(), 1300u);
    const FontHeader header = ReadFontHeader(font.data());
    EXPECT_EQ(header.size, font.size());
    EXPECT_EQ(header.zero, 0);
    EXPECT_EQ(header.blockCount, 5);
    EXPECT_EQ(font[header.infoOffset + 4], 6);  // height
    EXPECT_EQ(font[header.infoOffset + 5], 4);  // widest
    EXPECT_EQ(font[header.widths + 'A'], 3);
    EXPECT_EQ(font[header.widths + ' '], 4);
    EXPECT_EQ(font[header.widths + 'B'], 0);
    // 'A': one blank row trimmed above, two below; three glyph rows of two bytes, low nibble left.
    EXPECT_EQ(font[header.extents + 2 * 'A'], 1);
    EXPECT_EQ(font[header.extents + 2 * 'A' + 1], 3);
    // Glyph offsets are 16 bits, low byte first, counted from the start of the font.
    const uint32_t glyph =
        font[header.glyphOffsets + 2 * 'A'] | (font[header.glyphOffsets + 2 * 'A' + 1] << 8);
    ASSERT_LE(glyph + 6, font.size());
    // Three pixels take two bytes, the spare nibble staying 0. Row ".#." is 0, 1, 0 and gives 0x10
    // 0x00; "#2#" is 1, 2, 1 and gives 0x21 0x01; "f.#" is 15, 0, 1 and gives 0x0F 0x01.
    EXPECT_EQ(std::vector<uint8_t>(font.begin() + glyph, font.begin() + glyph + 6),
              (std::vector<uint8_t>{0x10, 0x00, 0x21, 0x01, 0x0F, 0x01}));
    // The space has no glyph rows.
    EXPECT_EQ(font[header.extents + 2 * ' '], 0);
    EXPECT_EQ(font[header.extents + 2 * ' ' + 1], 0);
}

TEST(FontWriter, FileSheetAndPngRoundTrips) {
    const FontDesign design = RandomDesign(7, 9, 8);
    std::vector<uint8_t> font;
    std::string error;
    ASSERT_TRUE(BuildFontFile(design, font, error)) << error;
    FontDesign read;
    ASSERT_TRUE(ReadFontFile(font, read, error)) << error;
    // Whole cells are compared, so the reader must put back the blank rows that the writer
    // trimmed.
    ExpectSameDesign(design, read);

    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::EncodePng(SheetFromFontDesign(design), png, &error)) << error;
    platform::IndexedImage sheet;
    ASSERT_TRUE(platform::DecodePng(png.data(), png.size(), sheet, &error)) << error;
    EXPECT_EQ(sheet.width, 16 * 8);
    EXPECT_EQ(sheet.height, 16 * 9);
    FontDesign from_sheet;
    ASSERT_TRUE(FontDesignFromSheet(sheet, from_sheet, error)) << error;
    ExpectSameDesign(design, from_sheet);
}

TEST(FontWriter, RefusesDesignsItCannotWrite) {
    std::vector<uint8_t> font;
    std::string error;
    FontDesign design = Described("height 4\nglyph 65 2\n");
    // The cell is 2 × 4, so index 3 is row 1, column 1. A pixel has four bits, and 16 is the first
    // value they cannot hold.
    design.cells[65][3] = 16;
    EXPECT_FALSE(BuildFontFile(design, font, error));
    EXPECT_EQ(error, "character 65: a pixel value above 15");
    // Seven pixels are left for a 2 × 4 cell that needs eight.
    design.cells[65].pop_back();
    EXPECT_FALSE(BuildFontFile(design, font, error));
    design.height = 0;
    EXPECT_FALSE(BuildFontFile(design, font, error));

    // 256 glyphs of 255 × 255 pixels pass 64 KiB.
    FontDesign wide;
    wide.height = 255;
    for (int code = 0; code < 256; ++code) {
        // At two pixels a byte, a row takes 128 bytes and a glyph 32,640, over 8 million bytes for
        // the set.
        wide.widths[code] = 255;
        wide.cells[code].assign(255 * 255, 1);
    }
    EXPECT_FALSE(BuildFontFile(wide, font, error));
    EXPECT_EQ(error, "the font does not fit in 64 KiB");
}

TEST(FontWriter, RefusesSheetsWithoutAClearGrid) {
    FontDesign design;
    std::string error;
    FontDesign source = RandomDesign(3, 5, 4);
    // Code 0 is forced to the full 4 columns, because its random width could be too small for the
    // gutter pixel placed below to fall inside it.
    source.widths[0] = 4;
    source.cells[0].assign(4 * 5, 1);
    platform::IndexedImage sheet = SheetFromFontDesign(source);
    sheet.pixels[2] = kGlyphSheetGutter;  // row 0 of code 0 now ends at column 2, the others at 4
    EXPECT_FALSE(FontDesignFromSheet(sheet, design, error));
    EXPECT_EQ(error, "character 0: the gutter does not mark the same width in every row");
    // The width is no longer a multiple of 16, so it cannot split into 16 equal cells. The pixels
    // are resized so that the buffer still matches the stated size.
    sheet.width -= 1;
    sheet.pixels.resize(sheet.width * sheet.height);
    EXPECT_FALSE(FontDesignFromSheet(sheet, design, error));
}

TEST(FontWriter, RefusesDescriptionsThatDoNotRead) {
    const char* const bad[] = {
        "glyph 65 3\n",             // no height yet
        "height 0\n",               // height out of range
        "height 4\nheight 5\n",     // twice
        "height 4\nglyph 300 2\n",  // code out of range
        "height 4\nglyph 65 2\nglyph 65 2\n",
        "height 4\nglyph 65\n",                // no width
        "height 2\nglyph 65 2\n##\n##\n##\n",  // more rows than the height
        "height 2\nglyph 65 2\n###\n",         // row wider than the glyph
        "height 2\nglyph 65 2\n#x\n",          // no pixel value
        "height 2\n#.\n",                      // a row without its glyph
        "; nothing\n",                         // no height at all
    };
    for (const char* text : bad) {
        FontDesign design;
        std::string error;
        EXPECT_FALSE(ParseFontDescription(text, design, error)) << text;
        // A refusal must also leave a message for the caller to show.
        EXPECT_FALSE(error.empty());
    }
}

TEST(FontWriter, ReadRefusesDamagedFonts) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(BuildFontFile(Described("height 3\nglyph 'x' 2\n##\n"), good, error)) << error;
    FontDesign design;

    // Each damage is made on a fresh copy of the good font, so no earlier damage can cause a later
    // refusal.
    std::vector<uint8_t> damaged = good;
    damaged[3] = 4;
    EXPECT_FALSE(ReadFontFile(damaged, design, error));
    damaged = good;
    damaged.resize(good.size() - 1);  // shorter than the size field
    EXPECT_FALSE(ReadFontFile(damaged, design, error));
    damaged = good;
    damaged[12] = 0xF0;  // the extent table beyond the end
    EXPECT_FALSE(ReadFontFile(damaged, design, error));
    damaged = good;
    const FontHeader header = ReadFontHeader(good.data());
    damaged[header.extents + 2 * 'x' + 1] = 200;  // more glyph rows than the cell holds
    EXPECT_FALSE(ReadFontFile(damaged, design, error));
    // Five bytes end before the extent table's offset at byte 12.
    EXPECT_FALSE(ReadFontFile(std::vector<uint8_t>(5, 0), design, error));
}

// A font made from a glyph sheet draws, on the virtual VGA's presented frame, exactly the sheet's
// pixels (through a colour map that maps every glyph value to itself).
TEST(FontWriter, SheetFontDrawsTheSheetOnTheScreen) {
    const FontDesign design = RandomDesign(11, 10, 8);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(platform::EncodePng(SheetFromFontDesign(design), png, &error)) << error;
    platform::IndexedImage sheet;
    ASSERT_TRUE(platform::DecodePng(png.data(), png.size(), sheet, &error)) << error;
    FontDesign from_sheet;
    ASSERT_TRUE(FontDesignFromSheet(sheet, from_sheet, error)) << error;
    std::vector<uint8_t> font;
    ASSERT_TRUE(BuildFontFile(from_sheet, font, error)) << error;

    platform::BiosSetVideoMode(platform::kMode13);
    const uint8_t* previous = FontSelect(font.data());
    const int16_t spacing = FontCharSpacing;
    FontCharSpacing = 0;
    // The 14 entries cover values 2 to 15; values 0 and 1 take the colours 0 and 1 passed with
    // each draw.
    const uint8_t identity[14] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    SetFontColorMap(identity, 2, 15);
    const int cell_width = sheet.width / 16;
    const int cell_height = sheet.height / 16;
    // Code 0 is left out because it would end the string. Each character is drawn at its sheet
    // position: with 8 × 10 cells, code 65 goes to x 8, y 40.
    for (int code = 1; code < 256; ++code) {
        if (code == 10 || code == 13) continue;  // line breaks, never drawn
        const char text[2] = {static_cast<char>(code), 0};
        ASSERT_NE(TextBlitter(VisiblePage, text, (code % 16) * cell_width, (code / 16) * cell_height, 1, 0),
                  nullptr);
    }
    FontCharSpacing = spacing;
    // The font goes with this test: no later test may find it selected.
    if (previous != nullptr) {
        FontSelect(previous);
    } else {
        FontForget();
    }

    // The comparison below steps through the frame 320 pixels a row.
    ASSERT_EQ(platform::FrameWidth(), 320);
    const uint8_t* frame = platform::FramePixels();
    int mismatches = 0;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            // This reverses the placement above: with 8 × 10 cells, pixel (8, 40) gives 4 × 16 + 1
            // = 65. Undrawn codes and gutter pixels must still be 0.
            const int code = (y / cell_height) * 16 + x / cell_width;
            const uint8_t value = sheet.pixels[y * sheet.width + x];
            const uint8_t expected =
                code == 0 || code == 10 || code == 13 || value == kGlyphSheetGutter ? 0 : value;
            // Differences are counted so that a bad font gives one failure, not one for each
            // pixel.
            mismatches += frame[y * 320 + x] != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (int x = sheet.width; x < 320; ++x) EXPECT_EQ(frame[x], 0);
    // The video mode outlives the test, so text mode is set for whatever runs next.
    platform::BiosSetVideoMode(platform::kTextMode);
}
