#include "core/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/surface.h"
#include "tests/support/file_fixture.h"

namespace {

struct HandGlyph {
    uint8_t code;
    uint8_t width;
    uint8_t blank;
    uint8_t rows;
    std::vector<uint8_t> data;
    int32_t offset = -1;  // where the glyph offset points; -1 its data
};

// A font laid out by hand: header, info block, glyph offsets, extents, glyph data and, last, the
// width table cut to `width_count` entries, so that the codes above it lie outside the font.
std::vector<uint8_t> HandFont(uint8_t height, uint8_t widest, const std::vector<HandGlyph>& glyphs,
                              int width_count = 256) {
    const uint32_t info = 14, offsets = 20, extents = offsets + 512, data = extents + 512;
    std::vector<uint8_t> font(data);
    const auto put16 = [&](uint32_t at, uint32_t value) {
        font[at] = static_cast<uint8_t>(value);
        font[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    font[3] = 5;
    put16(4, info);
    put16(6, offsets);
    put16(12, extents);
    font[info + 4] = height;
    font[info + 5] = widest;
    std::vector<uint8_t> widths(256, 0);
    for (const HandGlyph& g : glyphs) {
        put16(offsets + 2 * g.code, g.offset >= 0 ? g.offset : font.size());
        font[extents + 2 * g.code] = g.blank;
        font[extents + 2 * g.code + 1] = g.rows;
        widths[g.code] = g.width;
        font.insert(font.end(), g.data.begin(), g.data.end());
    }
    put16(8, font.size());
    put16(10, font.size());
    font.insert(font.end(), widths.begin(), widths.begin() + width_count);
    put16(0, font.size());
    return font;
}

constexpr uint8_t kUntouched = 0xEE;

// 'A': 3 wide, one blank row, two glyph rows of pixel values 1 2 3 and 4 0 5; the high nibble of
// each row's last byte carries no pixel (it holds 15 to show that it is never drawn).
// 'B': 2 × 4 of value 1. 'i': 1 wide, a single row of value 1 in row 2. Code 200: a glyph beyond
// the font's end. Code 201: ten glyph rows in a font four rows high.
const std::vector<uint8_t> kFont = HandFont(4, 3,
                                            {
                                                {'A', 3, 1, 2, {0x21, 0xF3, 0x04, 0xF5}},
                                                {'B', 2, 0, 4, {0x11, 0x11, 0x11, 0x11}},
                                                {'i', 1, 2, 1, {0x01}},
                                                {' ', 2, 0, 0, {}},
                                                {200, 2, 0, 4, {}, 60000},
                                                {201, 1, 1, 10, std::vector<uint8_t>(10, 0x01)},
                                            });

class TextBlitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CurrentFont = nullptr;
        FontSelect(kFont.data());
        FontCharSpacing = 0;
        FontLineSpacing = 0;
        const uint8_t shades[14] = {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
        SetFontColorMap(shades, 2, 15);
        std::memset(page.Offset(), kUntouched, page.StorageSize());
    }
    void TearDown() override {
        CurrentFont = nullptr;
        FontCharSpacing = 0;
        FontLineSpacing = 0;
    }

    // Rows of the page as text: '.' untouched, '1' the foreground (201), 'b' the background (7),
    // '2' to 'f' the map's shades (100 + value), '?' anything else.
    std::string Rows(int32_t x, int32_t y, int32_t w, int32_t h) const {
        std::string out;
        for (int32_t row = y; row < y + h; ++row) {
            for (int32_t column = x; column < x + w; ++column) {
                const uint8_t p = page.Offset()[row * page.Pitch() + column];
                out += p == kUntouched          ? '.'
                       : p == 201               ? '1'
                       : p == 7                 ? 'b'
                       : (p >= 102 && p <= 115) ? "0123456789abcdef"[p - 100]
                                                : '?';
            }
            out += '\n';
        }
        return out;
    }
    int Touched() const {
        int count = 0;
        for (uint32_t i = 0; i < page.StorageSize(); ++i) count += page.Offset()[i] != kUntouched;
        return count;
    }

    PixelBuffer page{16, 12};
};

}  // namespace

TEST(Font, HeaderAndSelection) {
    const FontHeader header = ReadFontHeader(kFont.data());
    EXPECT_EQ(header.size, kFont.size());
    EXPECT_EQ(header.zero, 0);
    EXPECT_EQ(header.blockCount, 5);
    EXPECT_EQ(header.infoOffset, 14);

    CurrentFont = nullptr;
    EXPECT_EQ(FontSelect(kFont.data()), nullptr);
    EXPECT_EQ(FontHeight, 4);
    EXPECT_EQ(FontMaxWidth, 3);
    EXPECT_EQ(FontSelect(nullptr), kFont.data());  // null only asks
    EXPECT_EQ(CurrentFont, kFont.data());
    const std::vector<uint8_t> other = HandFont(7, 5, {});
    EXPECT_EQ(FontSelect(other.data()), kFont.data());
    EXPECT_EQ(FontHeight, 7);
    CurrentFont = nullptr;
}

// A font forgotten is never read again, so it may be freed: no width, height or drawing comes from it.
TEST(Font, AForgottenFontCanBeFreed) {
    auto font = std::make_unique<std::vector<uint8_t>>(kFont);
    FontSelect(font->data());
    FontCharSpacing = 1;
    ASSERT_EQ(FontCharWidth('A'), 4);
    FontForget();
    font.reset();
    EXPECT_EQ(CurrentFont, nullptr);
    EXPECT_EQ(FontHeight, 0);
    EXPECT_EQ(FontMaxWidth, 0);
    EXPECT_EQ(FontCharWidth('A'), 1) << "the spacing alone";
    EXPECT_EQ(FontTextWidth("AB"), 2);
    PixelBuffer page{16, 12};
    EXPECT_EQ(TextBlitter(page, "A", 0, 0, 201, 0), nullptr);
    EXPECT_EQ(FontSelect(nullptr), nullptr);
    FontCharSpacing = 0;
}

TEST_F(TextBlitterTest, WidthsCountTheSpacingAndSplitOnCarriageReturn) {
    EXPECT_EQ(FontCharWidth('A'), 3);
    EXPECT_EQ(FontTextWidth("AB"), 5);
    EXPECT_EQ(FontTextWidth("A\rBBB"), 6);  // the wider of the two lines
    EXPECT_EQ(FontTextWidth("AAA\rB"), 9);
    EXPECT_EQ(FontTextWidth("A\nBBB"), 9);  // a line feed separates no lines here
    EXPECT_EQ(FontTextWidth(nullptr), 0);
    EXPECT_EQ(FontTextWidth(""), 0);
    FontCharSpacing = 1;
    EXPECT_EQ(FontCharWidth('A'), 4);
    EXPECT_EQ(FontTextWidth("AB"), 7);  // the last character of a line counts its spacing too
    EXPECT_EQ(FontCharWidth('q'), 1);   // no glyph: width 0 plus the spacing
}

TEST_F(TextBlitterTest, GlyphNibblesLowFirstThroughTheColourMap) {
    ASSERT_NE(TextBlitter(page, "A", 1, 1, 201, 0), nullptr);
    EXPECT_EQ(Rows(0, 0, 5, 6),
              ".....\n"
              ".....\n"  // blank row, transparent background
              ".123.\n"  // 1 → foreground 201, 2 → 102, 3 → 103
              ".4.5.\n"  // 0 → background 0 keeps the page
              ".....\n"
              ".....\n");
}

TEST_F(TextBlitterTest, ABackgroundFillsBlankRowsAndZeroPixels) {
    ASSERT_NE(TextBlitter(page, "A", 0, 0, 201, 7), nullptr);
    EXPECT_EQ(Rows(0, 0, 4, 5),
              "bbb.\n"
              "123.\n"
              "4b5.\n"
              "bbb.\n"
              "....\n");
}

TEST_F(TextBlitterTest, ColourMapEntriesSitAtKAndSixteenK) {
    const uint8_t* map = FontColorMap();
    EXPECT_EQ(map[5], 105);
    EXPECT_EQ(map[5 * 16], 105);
    const uint8_t ignored[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    SetFontColorMap(ignored, 2, 17);  // 17 modulo 16 is 1, below 2: nothing changes
    EXPECT_EQ(map[2], 102);
    EXPECT_EQ(map[0x20], 102);
    SetFontColorMap(ignored, 18, 19);  // entries 2 and 3
    EXPECT_EQ(map[2], 9);
    EXPECT_EQ(map[0x30], 9);
    EXPECT_EQ(map[4], 104);
    TextBlitter(page, "", 0, 0, 33, 44);
    EXPECT_EQ(map[1], 33);
    EXPECT_EQ(map[0x10], 33);
    EXPECT_EQ(map[0], 44);
}

TEST_F(TextBlitterTest, FirstLineMustFitAboveTheBottomEdge) {
    EXPECT_NE(TextBlitter(page, "B", 0, 8, 201, 0), nullptr);  // rows 8 to 11 of 12
    EXPECT_EQ(Touched(), 8);
    std::memset(page.Offset(), kUntouched, page.StorageSize());
    EXPECT_EQ(TextBlitter(page, "B", 0, 9, 201, 0), nullptr);
    EXPECT_EQ(Touched(), 0);
    CurrentFont = nullptr;
    EXPECT_EQ(TextBlitter(page, "B", 0, 0, 201, 0), nullptr);
}

TEST_F(TextBlitterTest, ALineThatDoesNotFitEndsTheDrawing) {
    FontLineSpacing = 1;  // lines at rows 2, 7 and 12 of a 12-row page: the third does not fit
    EXPECT_EQ(TextBlitter(page, "B\rB\rB", 0, 2, 201, 0), nullptr);
    EXPECT_EQ(Touched(), 16);
    EXPECT_EQ(Rows(0, 6, 2, 1), "..\n");  // the line spacing is not drawn
    EXPECT_EQ(Rows(0, 7, 2, 1), "11\n");
}

TEST_F(TextBlitterTest, LineFeedStartsAtTheLeftEdgeCarriageReturnAtTheStartX) {
    EXPECT_NE(TextBlitter(page, "i\ni\ri", 5, 0, 201, 0), nullptr);
    EXPECT_EQ(Rows(0, 2, 7, 1), ".....1.\n");
    EXPECT_EQ(Rows(0, 6, 7, 1), "1......\n");   // after LF: x 0
    EXPECT_EQ(Rows(0, 10, 7, 1), ".....1.\n");  // after CR: the start x
}

TEST_F(TextBlitterTest, ACharacterPastTheRightEdgeWrapsToTheStartX) {
    // From x 4 on a 16-wide page: B at 4, 6, 8, 10, 12 and 14 fit (14 + 2 = 16); the seventh wraps.
    uint8_t* end = TextBlitter(page, "BBBBBBB", 4, 0, 201, 0);
    EXPECT_EQ(Rows(0, 0, 16, 1), "....111111111111\n");
    EXPECT_EQ(Rows(0, 4, 16, 1), "....11..........\n");
    EXPECT_EQ(end, page.Offset() + 4 * page.Pitch() + 6);

    // The spacing counts toward the fit but its pixels stay untouched.
    std::memset(page.Offset(), kUntouched, page.StorageSize());
    FontCharSpacing = 1;
    end = TextBlitter(page, "BBBBB", 4, 0, 201, 9);
    EXPECT_EQ(Rows(0, 0, 16, 1), "....11.11.11.11.\n");
    EXPECT_EQ(Rows(0, 4, 16, 1), "....11..........\n");
    EXPECT_EQ(end, page.Offset() + 4 * page.Pitch() + 7);
}

TEST_F(TextBlitterTest, ReturnsTheAddressBehindTheLastCharacter) {
    EXPECT_EQ(TextBlitter(page, "AB", 2, 3, 201, 0), page.Offset() + 3 * page.Pitch() + 7);
    EXPECT_EQ(TextBlitter(page, "", 2, 3, 201, 0), page.Offset() + 3 * page.Pitch() + 2);
}

TEST_F(TextBlitterTest, EntriesOutsideTheFontDrawNothing) {
    // Code 200's glyph lies beyond the end: its cell is blank (background only), its width counts.
    EXPECT_NE(TextBlitter(page,
                          "\xC8"
                          "B",
                          0, 0, 201, 7),
              nullptr);
    EXPECT_EQ(Rows(0, 0, 5, 4),
              "bb11.\n"
              "bb11.\n"
              "bb11.\n"
              "bb11.\n");

    // Code 201's ten glyph rows are cut at the cell: rows 1 to 3 only.
    std::memset(page.Offset(), kUntouched, page.StorageSize());
    TextBlitter(page, "\xC9", 0, 0, 201, 0);
    EXPECT_EQ(Rows(0, 0, 1, 6), ".\n1\n1\n1\n.\n.\n");

    // A width table that stops at code 100 gives the codes above it width 0.
    const std::vector<uint8_t> short_widths = HandFont(4, 3, {{'B', 2, 0, 4, {0x11, 0x11, 0x11, 0x11}}}, 100);
    FontSelect(short_widths.data());
    EXPECT_EQ(FontCharWidth('B'), 2);
    EXPECT_EQ(FontCharWidth(200), 0);
    std::memset(page.Offset(), kUntouched, page.StorageSize());
    TextBlitter(page, "\xC8\xFF", 0, 0, 201, 7);
    EXPECT_EQ(Touched(), 0);

    // A font too short for its own header draws nothing and has height 0.
    const uint8_t tiny[4] = {4, 0, 0, 5};
    FontSelect(tiny);
    EXPECT_EQ(FontHeight, 0);
    EXPECT_EQ(FontCharWidth('B'), 0);
}

TEST_F(TextBlitterTest, CellsAreClippedToTheView) {
    // A character wider than the whole view is drawn at the start x but only up to the edge.
    PixelBuffer narrow(2, 8);
    std::memset(narrow.Offset(), kUntouched, narrow.StorageSize());
    EXPECT_NE(TextBlitter(narrow, "A", 0, 0, 201, 7), nullptr);  // it wraps to the second line first
    const std::string expected = std::string(8, kUntouched) + "\x07\x07\xC9\x66\x68\x07\x07\x07";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(narrow.Offset()), 16), expected);

    FontCharSpacing = -3;  // x walks left of the view
    EXPECT_NE(TextBlitter(page, "iB", 1, 0, 201, 0), nullptr);
    EXPECT_EQ(Rows(0, 0, 3, 4), "1..\n1..\n11.\n1..\n");  // i at 1, then B at -1
}

using LoadFontTest = FileTest;

TEST_F(LoadFontTest, ReadsTheFontWholeAndRefusesOtherFiles) {
    WriteHostFile("GRAD6FNT.FNT", kFont);
    uint8_t* font = LoadFont("grad6fnt.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(font, font + kFont.size()), kFont);
    MemRelease(font);

    EXPECT_EQ(LoadFont("MISSING.FNT"), nullptr);
    WriteHostFile("ONE.FNT", std::vector<uint8_t>{0x20});
    EXPECT_EQ(LoadFont("ONE.FNT"), nullptr);
    WriteHostFile("WRONG.FNT", std::vector<uint8_t>{8, 0, 0, 4, 0, 0, 0, 0});
    EXPECT_EQ(LoadFont("WRONG.FNT"), nullptr);

    // A file shorter than its size field is no error: the rest of the block stays cleared.
    WriteHostFile("SHORT.FNT", std::vector<uint8_t>{40, 0, 0, 5, 0xAB});
    font = LoadFont("SHORT.FNT");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font[4], 0xAB);
    EXPECT_EQ(font[39], 0);
    MemRelease(font);
}
