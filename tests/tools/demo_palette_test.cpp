/*
 * Checks the palette text parser on small inline sources, then the colours of the demo set's own
 * palette file. Parser tests feed strings straight to ParsePaletteSource and look at single
 * components or at the error text. The game palette tests each load the file afresh through
 * GamePalette and compare entries mostly by summed brightness, so they pin contrast and ordering
 * between indices and leave exact shades free.
 */
#include "tools/lib/demo_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/lib/file_io.h"

namespace {

// Entries lie flat, three components each, so entry 12 starts at byte 36. With 6-bit components
// the sum runs from 0 to 189.
int Brightness(const DemoPalette& palette, int index) {
    return palette[index * 3] + palette[index * 3 + 1] + palette[index * 3 + 2];
}

// A failed read or parse is recorded without stopping the test, so the caller still gets a palette
// and its own checks may then fail too; look at the first failure.
DemoPalette GamePalette() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(KORVALD_DEMO_DATA) + "/palette.txt", bytes));
    DemoPalette palette{};
    std::string error;
    EXPECT_TRUE(ParsePaletteSource(std::string(bytes.begin(), bytes.end()), palette, error)) << error;
    return palette;
}

TEST(PaletteSource, RampsEndOnTheirColoursAndLaterLinesWin) {
    DemoPalette palette{};
    std::string error;
    // The ramp has three steps from 10 to 13, so entry 11 gets 63 / 3 = 21 and 30 / 3 = 10. Entry
    // 12 would lie two thirds along, at red 42, but the later line replaces it with 1 2 3.
    ASSERT_TRUE(
        ParsePaletteSource("# ramps\n10-13 0 0 0 63 30 3\n12 1 2 3   # one entry\n\n", palette, error))
        << error;
    EXPECT_EQ(palette[10 * 3 + 0], 0);
    EXPECT_EQ(palette[13 * 3 + 0], 63);
    EXPECT_EQ(palette[13 * 3 + 1], 30);
    EXPECT_EQ(palette[13 * 3 + 2], 3);
    EXPECT_EQ(palette[11 * 3 + 0], 21);  // a third of the way
    EXPECT_EQ(palette[11 * 3 + 1], 10);
    EXPECT_EQ(palette[12 * 3 + 0], 1);
    EXPECT_EQ(palette[12 * 3 + 2], 3);
    EXPECT_EQ(palette[9 * 3 + 0], 0);  // never named: black
}

TEST(PaletteSource, BadLinesAreRefusedWithTheirLineNumber) {
    const char* const bad[] = {
        "256 0 0 0",        // index past the palette
        "5 0 0 64",         // component past 6 bits
        "5 0 0",            // a component missing
        "9-3 0 0 0 1 1 1",  // ramp backwards
        "3-9 0 0 0 1 1",    // ramp colour missing
        "x 1 2 3",          // no index
        "1 2 3 4 5",        // too many for one entry
    };
    for (const char* line : bad) {
        DemoPalette palette{};
        std::string error;
        // A valid first line puts the bad one second, so the error must carry a counted line
        // number.
        EXPECT_FALSE(ParsePaletteSource(std::string("0 0 0 0\n") + line + "\n", palette, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
    }
}

TEST(GamePalette, HoldsTheFixedInterfaceColours) {
    const DemoPalette palette = GamePalette();
    EXPECT_EQ(Brightness(palette, 0), 0);
    // 189 is 3 × 63, full white.
    EXPECT_EQ(Brightness(palette, 15), 189);
    // Dialog text and captions read on the dialog fill; the large buttons' edges frame their fill.
    EXPECT_GT(Brightness(palette, 3) - Brightness(palette, 12), 60);
    EXPECT_GT(Brightness(palette, 159), Brightness(palette, 141));
    EXPECT_GT(Brightness(palette, 141), Brightness(palette, 140));
    EXPECT_GT(Brightness(palette, 15), Brightness(palette, 14));
    EXPECT_GT(Brightness(palette, 14), Brightness(palette, 13));
    EXPECT_GT(Brightness(palette, 13), Brightness(palette, 12));
}

TEST(GamePalette, SideColoursAreTwoRampsAndEveryRemapTargetIsAColour) {
    const DemoPalette palette = GamePalette();
    // Each ramp must darken strictly, so equal neighbours fail. Starting at ramp + 1 leaves 183
    // and 184 uncompared, since the second ramp may start bright again.
    for (int ramp : {176, 184})
        for (int i = ramp + 1; i < ramp + 8; ++i)
            EXPECT_LT(Brightness(palette, i), Brightness(palette, i - 1)) << i;
    const int targets[][16] = {
        {127, 126, 125, 124, 122, 46, 120, 47, 125, 124, 123, 122, 42, 121, 120, 120},
        {2, 119, 118, 135, 136, 138, 112, 12, 118, 135, 136, 137, 138, 139, 114, 112},
        {24, 25, 26, 27, 29, 31, 46, 47, 26, 27, 28, 29, 30, 31, 43, 47},
        {5, 165, 166, 167, 159, 142, 140, 199, 166, 167, 157, 3, 159, 143, 142, 141},
        {161, 200, 201, 202, 204, 205, 206, 12, 201, 202, 203, 204, 205, 115, 198, 114},
    };
    for (const auto& scheme : targets) {
        for (int index : scheme) {
            EXPECT_GT(Brightness(palette, index), 0) << index;
        }
        // The bright end of each scheme stands out from its dark end, as the side colours do.
        EXPECT_GT(Brightness(palette, scheme[0]), Brightness(palette, scheme[7]) + 20) << scheme[0];
    }
    // Gradient rows of the print styles.
    for (int index : {27,  26,  25, 24,  136, 135, 119, 2,   142, 143, 159, 41,  167, 180,
                      157, 158, 5,  179, 178, 176, 122, 123, 125, 127, 204, 203, 202, 201})
        EXPECT_GT(Brightness(palette, index), 0) << index;
}

TEST(GamePalette, TheFadeRangeIsADarkNeutralRampAndTheCycleRangeMoves) {
    const DemoPalette palette = GamePalette();
    for (int i = 240; i < 256; ++i) {
        EXPECT_LE(std::abs(palette[i * 3] - palette[i * 3 + 1]), 2) << i;
        EXPECT_LE(std::abs(palette[i * 3 + 1] - palette[i * 3 + 2]), 2) << i;
        EXPECT_LE(palette[i * 3], 40) << i;
        // Entry 239 lies outside the range, so 240 has no predecessor to compare with.
        if (i > 240) {
            EXPECT_GE(Brightness(palette, i), Brightness(palette, i - 1)) << i;
        }
    }
    bool varies = false;
    // One entry whose sum differs from that of 32 is enough; a change of hue with an equal sum
    // does not count.
    for (int i = 33; i <= 38; ++i) varies |= Brightness(palette, i) != Brightness(palette, 32);
    EXPECT_TRUE(varies);
}

}  // namespace
