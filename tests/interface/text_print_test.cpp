#include "interface/text_print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/text_window.h"
#include "interface/box_drawing.h"
#include "interface/dialog_caption.h"
#include "tests/interface/interface_fixture.h"

namespace {

struct SetupCase {
    uint32_t style;
    uint8_t entry2, entry3, entry4;
    int16_t charSpacing, lineSpacing;
    const uint8_t* GameFontSlots::*font;  // null: the current font stays
};

class TextPrinting : public InterfaceTest {};

// The shared style words are the values the game's screens and messages have always passed.
static_assert(kPrintDialogFont == 0x0016);
static_assert(kPrintDialogText == 0x4016);
static_assert(kPrintDialogCentred == 0x4116);
static_assert(kPrintDialogRight == 0x4216);
static_assert(kPrintMessageLine == 0x4046);

TEST_F(TextPrinting, StyleWordsChooseColoursFontAndSpacing) {
    constexpr uint8_t kFore = 7, kBack = 9;
    const SetupCase cases[] = {
        {0x0000, kBack, kBack, kBack, 0, 0, nullptr},
        {0x0022, 12, kBack, kFore, -2, -2, &GameFontSlots::point8},
        {0x0023, kBack, 12, kFore, 1, 0, &GameFontSlots::point3},  // the tiny font drops the edge
        {0x0013, kBack, 12, kFore, 1, 0, &GameFontSlots::point3},  // the tiny font drops the edge
        {0x0016, kBack, kBack, kFore, -2, -1, &GameFontSlots::grad6},
        {0x0041, 12, 12, kBack, -2, 0, &GameFontSlots::point6},
        {0x0085, 232, kBack, kFore, -1, 0, &GameFontSlots::vcr},
        {0x0030, kBack, kBack, kBack, 0, 0, nullptr},  // not an edge value
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.style);
        const PrintSetup setup = MakePrintSetup(kFore, kBack, c.style);
        EXPECT_EQ(setup.colours[0], kBack);
        EXPECT_EQ(setup.colours[1], kFore);
        EXPECT_EQ(setup.colours[2], c.entry2);
        EXPECT_EQ(setup.colours[3], c.entry3);
        EXPECT_EQ(setup.colours[4], c.entry4);
        EXPECT_EQ(setup.charSpacing, c.charSpacing);
        EXPECT_EQ(setup.lineSpacing, c.lineSpacing);
        EXPECT_EQ(setup.font, c.font != nullptr ? GameFonts.*c.font : nullptr);
    }
    // Gradient with both remaps: the gradient row, then the foreground through each remap in turn.
    const PrintSetup gradient = MakePrintSetup(2, 0, 0x7016);
    EXPECT_EQ(gradient.colours[1], 176);  // 2 -> 135 -> 176
    EXPECT_EQ(gradient.colours[15], 176);
    const PrintSetup first = MakePrintSetup(2, 0, 0x5016);
    EXPECT_EQ(first.colours[1], 135);
    EXPECT_EQ(first.colours[10], 135);
    const PrintSetup plain = MakePrintSetup(2, 0, 0x4016);
    EXPECT_EQ(plain.colours[11], 136);
    EXPECT_EQ(plain.colours[15], 2);
    EXPECT_EQ(plain.colours[4], 0);
}

TEST_F(TextPrinting, SetupOnlyCallsChangeFontAndPrintNothing) {
    FontSelect(GameFonts.point6);
    PrintTextId(0, 10, 10, 15, 0, 0x0002);
    EXPECT_EQ(CurrentFont, GameFonts.point8);
    EXPECT_EQ(FontLineSpacing, -2);
    PrintFormatted(nullptr, 10, 10, 15, 0, 0x0005);
    EXPECT_EQ(CurrentFont, GameFonts.vcr);
    PrintText("", 10, 10, 15, 0, 0x0001);
    EXPECT_EQ(CurrentFont, GameFonts.point6);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0);
}

// Forgetting the game's fonts forgets the selection only when it is one of them.
TEST_F(TextPrinting, ForgettingTheGameFontsForgetsOnlyTheirSelection) {
    const GameFontSlots fonts = GameFonts;
    const std::vector<uint8_t> own(GameFonts.point6,
                                   GameFonts.point6 + ReadFontHeader(GameFonts.point6).size);
    FontSelect(own.data());
    ForgetGameFonts();
    EXPECT_EQ(CurrentFont, own.data()) << "a font of its own stays";
    EXPECT_EQ(GameFonts.point6, nullptr);
    EXPECT_EQ(GameFonts.score, nullptr);
    for (const uint8_t* const GameFontSlots::*slot : {&GameFontSlots::point8, &GameFontSlots::score}) {
        GameFonts = fonts;
        FontSelect(fonts.*slot);
        ForgetGameFonts();
        EXPECT_EQ(CurrentFont, nullptr);
        EXPECT_EQ(FontHeight, 0);
    }
    FontForget();
}

TEST_F(TextPrinting, ACentredTextStartingLeftOfTheScreenIsNotDrawn) {
    PrintText(nullptr, 0, 0, 15, 0, 0x0002);
    const int32_t width = FontTextWidth("A wide centred text");
    PrintText("A wide centred text", width / 2 - 1, 20, 15, 0, 0x0102);
    PrintText("A wide right text", 5, 40, 15, 0, 0x0202);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0);
    PrintText("A wide centred text", width / 2 + 1, 20, 15, 0, 0x0102);
    bool drawn = false;
    for (int x = 0; x < 320; ++x) drawn = drawn || Pixel(x, 22) == 15 || Pixel(x, 23) == 15;
    EXPECT_TRUE(drawn);
}

TEST_F(TextPrinting, TabbedColumnsStartAtTheirStopsAndAreClipped) {
    const std::vector<int32_t> stops = {123, 207};
    // Columns of one character each: the glyph's leftmost lit column shows where each was printed.
    const auto firstLit = [](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 10; y < 22; ++y)
                if (Pixel(x, y) == 15) return x;
        return -1;
    };
    PrintTabbed("I\tI\tI", 10, 10, 15, 0, 0x0002, 300, stops);
    const int first = firstLit(0, 100);
    ASSERT_GE(first, 10);
    EXPECT_EQ(firstLit(100, 200), first + 123);
    EXPECT_EQ(firstLit(200, 320), first + 207);

    // An empty column keeps its stop.
    ViewClear(VisiblePage, 0);
    PrintTabbed("I\t\tI", 10, 10, 15, 0, 0x0002, 300, stops);
    EXPECT_EQ(firstLit(100, 200), -1);
    EXPECT_EQ(firstLit(200, 320), first + 207);

    // More tabs than stops: printing ends at the tab with no stop left.
    ViewClear(VisiblePage, 0);
    PrintTabbed("I\tI\tI\tI", 10, 10, 15, 0, 0x0002, 300, std::vector<int32_t>{123});
    EXPECT_EQ(firstLit(100, 200), first + 123);
    EXPECT_EQ(firstLit(200, 320), -1);

    // A column that reaches the clip width is cut before the character that reaches it, and nothing
    // after it is printed.
    ViewClear(VisiblePage, 0);
    PrintText(nullptr, 0, 0, 15, 0, 0x0002);
    const int32_t clip = FontCharWidth('I') * 2 + 1;
    PrintTabbed("IIIII\tI", 10, 10, 15, 0, 0x0002, clip, stops);
    EXPECT_EQ(firstLit(10 + clip, 320), -1);
    EXPECT_GE(firstLit(10, 10 + clip), 10);
}

TEST_F(TextPrinting, WrappingBreaksAtBlanksAndHardBreaksAWordWiderThanTheLine) {
    PrintText(nullptr, 0, 0, 0, 0, 0x0016);
    const int32_t a = FontCharWidth('a');
    char text[64];
    std::snprintf(text, sizeof text, "%s", "aaa aaa aaa");
    int32_t widest = 0, height = 0;
    EXPECT_EQ(WrapText(text, sizeof text, a * 5, widest, height), 3);
    EXPECT_STREQ(text, "aaa\raaa\raaa");
    EXPECT_EQ(widest, a * 3);
    EXPECT_EQ(height, 3 * (FontHeight + FontLineSpacing));

    // A word ending exactly where the width is reached stays on its line.
    std::snprintf(text, sizeof text, "%s", "aaa aaa");
    EXPECT_EQ(WrapText(text, sizeof text, a * 3, widest, height), 2);
    EXPECT_STREQ(text, "aaa\raaa");

    // One word wider than the line breaks after the last character that fits.
    // (The last piece ends the text where the width is reached, and stays whole like any word.)
    std::snprintf(text, sizeof text, "%s", "aaaaaaa");
    EXPECT_EQ(WrapText(text, sizeof text, a * 2 + 1, widest, height), 3);
    EXPECT_STREQ(text, "aa\raa\raaa");

    // In a full buffer the break takes the last character's place at the end.
    char full[5] = "aaaa";
    EXPECT_EQ(WrapText(full, sizeof full, a * 2 + 1, widest, height), 2);
    EXPECT_STREQ(full, "aa\ra");

    EXPECT_EQ(WrapText(nullptr, 0, 100, widest, height), 0);
    EXPECT_EQ(widest, 0);
}

// Every box style side by side, with DrawWindowFrame's inner frames below.
TEST_F(TextPrinting, BoxStylesMatchTheirGoldenPicture) {
    for (int style = 0; style < kBoxStyleCount; ++style) {
        DrawBox(4 + style * 26, 4, 22, 14, style, BoxFill::kFilled);
        DrawBox(4 + style * 26, 22, 22, 14, style, BoxFill::kNone);
    }
    DrawDialogBackground(4, 40, 60, 20);
    const TextWindow saved = TextWindows[3];
    TextWindows[3] = {9, 40, 8, 20, 0, 0, 0, 0};
    DrawWindowFrame(3, 1);
    TextWindows[3] = saved;
    EXPECT_EQ(Pixel(4 + 10 * 26, 4), 159);  // style 10: the outline on the border
    EXPECT_EQ(Pixel(4 + 11 * 26, 4), 12);   // style 11: one pixel inside
    EXPECT_EQ(Pixel(4 + 11 * 26 + 1, 5), 159);
    ExpectGolden(Capture(0, 0, 320, 64), "box_styles");
}

TEST_F(TextPrinting, StylesFontsTabsAndWrapsMatchTheirGoldenPicture) {
    const uint32_t fonts[] = {1, 2, 3, 4, 5, 6};
    int y = 2;
    for (uint32_t font : fonts) {
        PrintText("Abc 123 xyz", 2, y, 15, 0, font);
        PrintText("Edge", 90, y, 15, 0, font | 0x10);
        PrintText("Shadow", 130, y, 15, 0, font | 0x20);
        PrintText("Line", 190, y, 15, 0, font | 0x40);
        PrintText("Dark", 240, y, 15, 0, font | 0x80);
        y += 12;
    }
    PrintText("Centred", 160, y, 3, 0, kPrintDialogCentred);
    PrintText("Right", 316, y, 5, 0, 0x5216);
    PrintText("Both", 40, y, 3, 0, 0x6016);
    y += 12;
    PrintTabbed("Name\tScore\tTime", 2, y, 11, 0, 0x0001, 316, std::vector<int32_t>{80, 160});
    y += 10;
    char wrapped[] = "A long message that wraps across several lines of the box.";
    PrintText(nullptr, 0, 0, 0, 0, 0x0016);
    int32_t widest = 0, height = 0;
    WrapText(wrapped, sizeof wrapped, 120, widest, height);
    PrintFormatted("%s", 2, y, 3, 0, 0x4016, wrapped);
    ExpectGolden(Capture(0, 0, 320, y + height + 2), "text_styles");
}

TEST_F(TextPrinting, CaptionsChooseOrnamentsAndUnderlineTheirText) {
    EXPECT_EQ(CaptionOrnamentFrame(0), 0);
    EXPECT_EQ(CaptionOrnamentFrame(215), 0);
    EXPECT_EQ(CaptionOrnamentFrame(54), 4);
    EXPECT_EQ(CaptionOrnamentFrame(60), 16);
    EXPECT_EQ(CaptionOrnamentFrame(326), 8);
    DrawDialogBackground(10, 10, 140, 40);
    DrawDialogCaption(215, 10, 10, 140);
    DrawDialogBackground(160, 10, 140, 40);
    DrawDialogCaption(0, 160, 10, 140);
    // The caption's underline, centred on the box, and none without a caption.
    PrintText(nullptr, 0, 0, 0, 0, kPrintDialogCentred);
    const int32_t half = FontTextWidth(GameText(215)) / 2;
    EXPECT_EQ(Pixel(80 - half, 22), 3);
    EXPECT_EQ(Pixel(80 + half, 22), 3);
    EXPECT_NE(Pixel(80 + half + 1, 22), 3);
    EXPECT_NE(Pixel(230, 22), 3);
    ExpectGolden(Capture(0, 0, 320, 60), "dialog_captions");
}

}  // namespace
