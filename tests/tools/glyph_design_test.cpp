#include "tools/lib/glyph_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_style.h"
#include "interface/text_print.h"
#include "tools/lib/demo_fonts.h"

namespace {

constexpr const char* kTiny =
    "# a two-row design\n"
    "rows 2\n"
    "space 1\n"
    "= A é\n"
    "#.# .#\n"
    ".#. ##\n";

TEST(LetterDesign, BlocksGiveEachCharacterItsColumns) {
    LetterDesign design;
    std::string error;
    ASSERT_TRUE(ParseLetterDesign(kTiny, design, error)) << error;
    EXPECT_EQ(design.rows, 2);
    EXPECT_EQ(design.glyphs['A'].width, 3);
    EXPECT_TRUE(design.glyphs['A'].At(0, 0));
    EXPECT_FALSE(design.glyphs['A'].At(1, 0));
    EXPECT_TRUE(design.glyphs['A'].At(1, 1));
    EXPECT_EQ(design.glyphs[0x82].width, 2);  // é at its code-page code
    EXPECT_EQ(design.glyphs[' '].width, 1);
    EXPECT_EQ(design.glyphs['B'].width, 0);
}

TEST(LetterDesign, MalformedSourcesNameTheirLine) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"= A\n#\n", "line 1"},                     // no rows line first
        {"rows 2\n= A B\n# #\n#\n", "line 4"},      // a column missing
        {"rows 2\n= A\n##\n#\n", "line 4"},         // widths differ
        {"rows 1\n= A\n#x\n", "line 3"},            // a stray character
        {"rows 1\n= A A\n# #\n", "line 2"},         // given twice
        {"rows 1\n= \xE2\x82\xAC\n#\n", "line 2"},  // no game code for the euro sign
        {"rows 3\n= A\n#\n#\n", "line 2"},          // the block ends early
    };
    for (const Case& c : cases) {
        LetterDesign design;
        std::string error;
        EXPECT_FALSE(ParseLetterDesign(c.source, design, error)) << c.source;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.source << " -> " << error;
    }
}

// Fonts made from a small design: the accented letters keep the base letter under their mark, the
// gradient font only holds values its style maps, and box drawing reaches the cell's edges.
TEST(DemoFonts, DerivedGlyphsFollowTheirStyle) {
    std::string source = "rows 6\nspace 2\n= a e i ? A\n";
    const char* rows[6] = {"... ... # ##. .#.", ".## .#. . ..# #.#", "#.# ### # .#. ###",
                           "#.# #.. # ... #.#", ".## .## # .#. #.#", "... ... . ... ..."};
    for (const char* row : rows) source += std::string(row) + "\n";
    DemoLetterDesigns designs;
    std::string error;
    ASSERT_TRUE(ParseLetterDesign(source, designs.small, error)) << error;
    designs.large = designs.small;

    const FontDesign font = MakeDemoFontDesign(designs, DemoFont::k6Point);
    ASSERT_EQ(font.height, 8);
    const int plain = 'e';
    const int accented = 0x82;  // é
    ASSERT_EQ(font.widths[accented], font.widths[plain]);
    const int width = font.widths[plain];
    int markInk = 0;
    for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t base = font.cells[plain][y * width + x];
            const uint8_t mark = font.cells[accented][y * width + x];
            if (y >= 2) {
                EXPECT_EQ(base == 1, mark == 1) << x << "," << y;
            }  // the letter itself
            if (y < 2 && mark == 1) ++markInk;
        }
    }
    EXPECT_GT(markInk, 0);
    // The i's dot gives way to the mark; its ink starts after the spare column.
    EXPECT_EQ(font.cells['i'][1 * font.widths['i'] + 1], 1);
    // Every letter's first column is the spare one, where no ink goes.
    for (const int letter : {int{'a'}, int{'e'}, int{'i'}, int{'?'}, int{'A'}, accented}) {
        for (int y = 0; y < font.height; ++y)
            EXPECT_EQ(font.cells[letter][y * font.widths[letter]], 0) << letter << " row " << y;
    }

    const FontDesign gradient = MakeDemoFontDesign(designs, DemoFont::kGrad6);
    for (int code = 32; code < 256; ++code)
        for (const uint8_t value : gradient.cells[code])
            EXPECT_TRUE(value == 0 || value == 2 || (value >= 11 && value <= 15)) << code;

    const int box = 0xC5;  // ┼
    const int boxWidth = font.widths[box];
    bool top = false, bottom = false;
    for (int x = 0; x < boxWidth; ++x) {
        top |= font.cells[box][x] == 1;
        bottom |= font.cells[box][(font.height - 1) * boxWidth + x] == 1;
    }
    EXPECT_TRUE(top && bottom);
    // A character the design lacks and nothing composes is a hollow box, not a blank.
    EXPECT_GT(font.widths[0xE8], 0);
    EXPECT_EQ(font.widths[10], 0);
}

// The small and large letter designs of the demo set, as the data set's build reads them.
void ReadDemoLetterDesigns(DemoLetterDesigns& designs) {
    for (const auto& [name, design] :
         {std::pair{"small", &designs.small}, std::pair{"large", &designs.large}}) {
        std::ifstream in(std::string(KORVALD_SOURCE_DIR) + "/tools/data/fonts/" + name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(ParseLetterDesign(text.str(), *design, error)) << name << ": " << error;
    }
}

// The demo set's own fonts: every glyph's ink (the shadow values aside) spans no more rows than a
// list row of the style lists and texts print it in, so that rows and wrapped lines do not run into
// each other. Box drawing and block characters fill their cells on purpose; the accented capitals of
// the small design carry their mark in the row above and are let be.
TEST(DemoFonts, TheInkOfEveryLetterFitsTheRowsOfItsLists) {
    DemoLetterDesigns designs;
    ASSERT_NO_FATAL_FAILURE(ReadDemoLetterDesigns(designs));
    struct Case {
        DemoFont font;
        uint32_t style;
        bool accentedCapitals;  // whether the accented capitals must fit too
    };
    const Case cases[] = {
        {DemoFont::k8Point, kPrint8Point, true},
        {DemoFont::k8Point, kPrint8Point | kPrintEdgeFull, true},
        {DemoFont::k6Point, kPrint6Point | kPrintEdgeFull, false},
        {DemoFont::kGrad6, kPrintGrad6 | kPrintEdgeFull | 4, false},
    };
    const std::vector<int> accentedCapitals = {0x80, 0x8E, 0x8F, 0x90, 0x99, 0x9A, 0xA5};
    for (const Case& c : cases) {
        const FontDesign font = MakeDemoFontDesign(designs, c.font);
        const int pitch = font.height + MakePrintSetup(1, 0, c.style).lineSpacing - 1;
        SCOPED_TRACE(std::string(DemoFontName(c.font)) + " style " + std::to_string(c.style) + " pitch " +
                     std::to_string(pitch));
        for (int code = 33; code < 256; ++code) {
            if (code >= 0xB0 && code <= 0xDF) continue;
            if (!c.accentedCapitals &&
                std::find(accentedCapitals.begin(), accentedCapitals.end(), code) != accentedCapitals.end())
                continue;
            const int width = font.widths[code];
            int first = font.height, last = -1;
            for (int y = 0; y < font.height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t value = font.cells[code][y * width + x];
                    if (value != 0 && value != 2 && value != 3)
                        first = std::min(first, y), last = std::max(last, y);
                }
            }
            if (last >= first) {
                EXPECT_LE(last - first + 1, pitch) << "code " << code;
            }
        }
    }
}

// The font the dialogs' lists print in, in both their styles: over all its letters and signs (box
// drawing, blocks, the accented capitals' marks above, and the small cedilla and the inverted marks,
// which hang below the line, aside), the lines that hold ink span at most a list row less one, so
// that a blank line stands between one row's letters and the next row's, whichever letters they are.
TEST(DemoFonts, TheListsFontLeavesABlankLineBetweenRows) {
    DemoLetterDesigns designs;
    ASSERT_NO_FATAL_FAILURE(ReadDemoLetterDesigns(designs));
    const FontDesign font = MakeDemoFontDesign(designs, DemoFont::kGrad6);
    const std::vector<int> marked = {0x80, 0x8E, 0x8F, 0x90, 0x99, 0x9A, 0xA5, 0x87, 0xA8, 0xAD};
    int first = font.height, last = -1;
    for (int code = 33; code < 256; ++code) {
        if ((code >= 0xB0 && code <= 0xDF) || std::find(marked.begin(), marked.end(), code) != marked.end())
            continue;
        const int width = font.widths[code];
        for (int y = 0; y < font.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t value = font.cells[code][y * width + x];
                if (value != 0 && value != 2) first = std::min(first, y), last = std::max(last, y);
            }
        }
    }
    ASSERT_LE(first, last);
    for (const uint32_t style : {kPrintDialogFont, kPrintDialogText}) {
        const int row = font.height + MakePrintSetup(3, 0, style).lineSpacing - 1;
        EXPECT_LE(last - first + 1, row - 1) << "style " << style << ": ink on lines " << first << " to "
                                             << last << ", rows " << row << " apart";
    }
}

}  // namespace
