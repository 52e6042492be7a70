#include "core/text_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/keyboard.h"
#include "core/surface.h"
#include "platform/input_script.h"
#include "platform/keyboard_controller.h"
#include "tests/core/binary_font.h"

namespace {

constexpr uint8_t kInk = 1;
constexpr uint8_t kPaper = 2;
constexpr int kTestWindow = 3;

const std::vector<uint8_t> kFont = BinaryFont();

class TextWindowTest;
TextWindowTest* current_test = nullptr;  // for the plain function pointers of the pause and the script

class TextWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        previous_surface_ = SelectDrawSurface(&page_);
        std::memset(page_.Offset(), 0, page_.StorageSize());
        previous_font_ = FontSelect(kFont.data());
        FontCharSpacing = 0;
        FontLineSpacing = 0;
        saved_prompt_ = MorePrompt;
        MorePrompt.routine = nullptr;
        for (int n = 0; n < kTextWindowCount; ++n) TextWindows[n] = kInitialTextWindows[n];
        current_test = this;
    }
    void TearDown() override {
        MorePrompt = saved_prompt_;
        for (int n = 0; n < kTextWindowCount; ++n) TextWindows[n] = kInitialTextWindows[n];
        TextWindowSelect(0);
        FontSelect(previous_font_);
        RestoreDrawSurface(previous_surface_);
    }

    // A window at pixel (16, 8) of `columns` 8-pixel columns and `rows` text rows, cleared.
    void OpenWindow(int columns, int rows) {
        SetTextWindowRect(kTestWindow, 16, 8, columns * 8, rows * 8);
        TextWindows[kTestWindow].foreground = kInk;
        TextWindows[kTestWindow].background = kPaper;
        TextWindowChange(kTestWindow);
    }

  public:
    // The text of window row r: each cell's top row read as a code; '.' for a cell with no ink.
    std::string Row(int r) const {
        const TextWindowState& w = CurrentTextWindow;
        std::string text;
        for (int column = 0; column < w.width; ++column) {
            int code = 0;
            for (int bit = 0; bit < 8; ++bit) {
                code = code * 2 + (Pixel(w.x * 8 + column * 8 + bit, w.y + r * 8) == kInk);
            }
            text += code == 0 ? '.' : static_cast<char>(code);
        }
        return text;
    }
    uint8_t Pixel(int x, int y) const { return page_.Offset()[y * page_.Pitch() + x]; }

  protected:
    PixelBuffer page_{320, 200};
    PixelView* previous_surface_ = nullptr;
    const uint8_t* previous_font_ = nullptr;
    MorePromptState saved_prompt_{};
};

}  // namespace

TEST_F(TextWindowTest, SelectLoadsTheRowAndReturnsThePreviousNumber) {
    TextWindowSelect(0);
    EXPECT_EQ(TextWindowSelect(5), 0);
    EXPECT_EQ(CurrentTextWindow.x, 5);
    EXPECT_EQ(CurrentTextWindow.widthPixels, 240);
    EXPECT_EQ(CurrentTextWindow.columns, 30);
    EXPECT_EQ(CurrentTextWindow.rows, 17);  // 140 / 8
    EXPECT_EQ(TextWindowSelect(6), 5);
    EXPECT_EQ(CurrentTextWindow.cursorX, 6);
    // Numbers outside the table are refused and change nothing.
    EXPECT_EQ(TextWindowSelect(7), -1);
    EXPECT_EQ(TextWindowSelect(-1), -1);
    EXPECT_EQ(TextWindowChange(100), -1);
    EXPECT_EQ(CurrentTextWindow.number, 6);
    SetTextWindowRect(9, 0, 0, 8, 8);
    SetTextWindowRect(5, 48, 50, 224, 100);
    EXPECT_EQ(TextWindows[5].x, 6);
    EXPECT_EQ(TextWindows[5].width, 28);
}

TEST_F(TextWindowTest, CarriageReturnStartsTheNextRow) {
    OpenWindow(8, 4);
    TextWindowPrintf("A\rB");
    EXPECT_EQ(Row(0), "A.......");
    EXPECT_EQ(Row(1), "B.......");
    EXPECT_EQ(TextWindows[kTestWindow].cursorY, 1);
    EXPECT_EQ(TextWindows[kTestWindow].cursorX, 8);
    // The window keeps its print position between prints.
    TextWindowPrintf("C");
    EXPECT_EQ(Row(1), "BC......");
}

TEST_F(TextWindowTest, WordsWrapAtSpacesAndOverlongWordsBreak) {
    OpenWindow(8, 6);
    TextWindowPrintf("the cat sat on it");
    EXPECT_EQ(Row(0), "the cat.");
    EXPECT_EQ(Row(1), "sat on..");
    EXPECT_EQ(Row(2), "it......");

    // Started at x 0, a word longer than the window breaks at the last character that fits.
    OpenWindow(4, 6);
    TextWindowPrintf("ABCDEFGHIJ");
    EXPECT_EQ(Row(0), "ABCD");
    EXPECT_EQ(Row(1), "EFGH");
    EXPECT_EQ(Row(2), "IJ..");

    // Started in mid-line it first moves to the next line.
    OpenWindow(4, 6);
    TextWindowPrintf("xy");
    TextWindowPrintf("ABCDEF");
    EXPECT_EQ(Row(0), "xy..");
    EXPECT_EQ(Row(1), "ABCD");
    EXPECT_EQ(Row(2), "EF..");
}

TEST_F(TextWindowTest, TabStops) {
    struct Case {
        int columns;
        int from;
        int to;
    };
    const Case cases[] = {{16, 0, 7}, {16, 8, 15}, {16, 12, 15}, {16, 7, 7}, {12, 8, 0}, {16, 15, 15}};
    for (const Case& c : cases) {
        OpenWindow(c.columns, 4);
        const char text[] = {24, static_cast<char>(c.from), 9, 0};
        TextWindowPrintf(c.from == 0 ? "\t" : text);
        EXPECT_EQ(TextWindows[kTestWindow].cursorX, c.to * 8) << c.columns << " columns, from " << c.from;
        EXPECT_EQ(TextWindows[kTestWindow].cursorY, 0);
    }
    // The stop counts from where the text got to.
    OpenWindow(16, 4);
    TextWindowPrintf("abcdefghij\tX");
    EXPECT_EQ(Row(0), "abcdefghij.....X");
}

TEST_F(TextWindowTest, ClearingTabFillsTheGapOrTheRestOfTheRow) {
    OpenWindow(12, 4);
    std::memset(page_.Offset(), 77, page_.StorageSize());  // paint over the cleared window
    TextWindowPrintf("ab\x13X");
    EXPECT_EQ(Row(0), "ab.....X....");
    EXPECT_EQ(Pixel(16 + 2 * 8, 8), kPaper);  // the gap is filled
    EXPECT_EQ(Pixel(16 + 6 * 8 + 7, 15), kPaper);
    EXPECT_EQ(Pixel(16 + 9 * 8, 8), 77);  // behind the text nothing is filled

    // From column 8 the next stop lies past the last column: the rest of the row is filled and the
    // cursor goes to the next row.
    TextWindowPrintf("\x18\x08\x13Y");
    EXPECT_EQ(Pixel(16 + 8 * 8, 8), kPaper);
    EXPECT_EQ(Pixel(16 + 11 * 8 + 7, 15), kPaper);
    EXPECT_EQ(Pixel(16 + 12 * 8, 8), 77);
    EXPECT_EQ(Row(1), "Y...........");
}

TEST_F(TextWindowTest, CursorCodesAreClampedToTheWindow) {
    OpenWindow(8, 4);
    TextWindowPrintf("\x18\x05\x19\x02Q");
    EXPECT_EQ(Row(2), ".....Q..");
    TextWindowPrintf("\x18\xC8\x19\xC8");  // column and row beyond the window: the last ones
    EXPECT_EQ(TextWindows[kTestWindow].cursorX, 7 * 8);
    EXPECT_EQ(TextWindows[kTestWindow].cursorY, 3);
}

TEST_F(TextWindowTest, ColourCodesLastOnePrint) {
    OpenWindow(8, 4);
    TextWindowPrintf(
        "\x02\x05\x06\x09"
        "A");
    EXPECT_EQ(Pixel(16 + 0, 8), 5);  // A is 0x41: its first pixel is background,
    EXPECT_EQ(Pixel(16 + 1, 8), 9);  // the second ink
    TextWindowPrintf("A");
    EXPECT_EQ(Pixel(16 + 8 + 0, 8), kPaper);
    EXPECT_EQ(Pixel(16 + 8 + 1, 8), kInk);
    EXPECT_EQ(CurrentTextWindow.background, kPaper);
}

TEST_F(TextWindowTest, ConversionsAndEscapes) {
    OpenWindow(16, 6);
    TextWindowPrintf("%d|%s|%S", -42, "ab", "c");
    EXPECT_EQ(Row(0), "-42|ab|c........");
    TextWindowPrintf("\r%s|%x|%d|%s", static_cast<const char*>(nullptr), 5, "text");
    EXPECT_EQ(Row(1), "%s|%x|5|text....");  // a null text is used up, another letter is text
    TextWindowPrintf("\r%d|%s", "text");
    EXPECT_EQ(Row(2), "%d|%s...........");  // an argument of the other kind, and a missing one
    TextWindowPrintf("\r%s", "50%d");
    EXPECT_EQ(Row(3), "50%d............");  // no conversions inside a substitution
    TextWindowPrintf(
        "\r\x90"
        "e \x1B\x6A \x1D\x01");  // a digram pair, an escaped 8-bit character, a literal code
    EXPECT_EQ(Row(4), "the \xE9 \x01.........");
    TextWindowPrintInt(1234);
    EXPECT_EQ(Row(4).substr(7, 4), "1234");
}

TEST_F(TextWindowTest, ClearCodeEmptiesTheWindow) {
    OpenWindow(8, 4);
    // The clear does not flush: a word not yet drawn is drawn after it.
    TextWindowPrintf("one\rtwo\x0Cthree");
    EXPECT_EQ(Row(0), "twothree");
    EXPECT_EQ(Row(1), "........");
}

TEST_F(TextWindowTest, AFullWindowScrollsOneLinePerExtraLine) {
    OpenWindow(8, 3);
    DisableMorePrompt();
    TextWindowPrintf("a\rb\rc\rd\re");
    EXPECT_EQ(Row(0), "c.......");
    EXPECT_EQ(Row(1), "d.......");
    EXPECT_EQ(Row(2), "e.......");
    EXPECT_EQ(TextWindows[kTestWindow].cursorY, 2);
    // The scroll stays inside the window.
    EXPECT_EQ(Pixel(15, 8), 0);
    EXPECT_EQ(Pixel(16 + 64, 8), 0);
    EXPECT_EQ(Pixel(16, 7), 0);
    EXPECT_EQ(Pixel(16, 32), 0);
}

namespace {

std::vector<std::string> pauses;

// Records the prompt and what the last row showed when it came.
void RecordPause(const char* text, int32_t width, int32_t, int32_t) {
    pauses.push_back(std::string(text) + "/" + std::to_string(width) + "/" + current_test->Row(2));
}

}  // namespace

TEST_F(TextWindowTest, ThePausePromptComesBeforeTheScrollOnceAPageWasPrinted) {
    OpenWindow(8, 3);
    pauses.clear();
    MorePrompt.routine = RecordPause;
    EnableMorePrompt();
    TextWindowPrintf("a\rb\rc\rd\re\rf\rg");
    // Two lines since the last pause are due when row 3 is needed: the page a, b, c is shown
    // before the scroll that makes room for d; the next page pauses with e on the last row.
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0], "--More--/7/c.......");
    EXPECT_EQ(pauses[1], "--More--/7/e.......");
    EXPECT_EQ(Row(2), "g.......");

    // Disabled, the page scrolls on without a pause; code 1 calls the routine at once.
    pauses.clear();
    DisableMorePrompt();
    TextWindowPrintf("\rh\ri\rj\x01");
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0], "--More--/7/j.......");
    SetMorePrompt(nullptr, 0, 0, 0);
    EXPECT_STREQ(MorePrompt.text, "<MORE>");
    EXPECT_EQ(MorePrompt.width, 7);
}

namespace {

uint32_t script_ticks = 0;
std::string prompt_row_while_waiting;
uint8_t prompt_paper_while_waiting = 0;

}  // namespace

// The built-in prompt shows in inverted colours at the window's right edge, throws away keys
// typed before it, waits for a key of the script and clears itself.
TEST_F(TextWindowTest, TheBuiltInPromptWaitsForAKey) {
    KeyboardRemove();
    platform::ResetBiosKeyboard();
    KeyboardInstall(KeyboardBlockImage);
    KeyQueuePut('x');  // typed ahead: emptied by the prompt

    OpenWindow(16, 3);
    MorePrompt = saved_prompt_;
    SetMorePrompt("MORE", 5, 0, 0);
    EnableMorePrompt();
    TextWindowPrintf("a\rb\rc");

    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("3 key space\n", events, error)) << error;
    script_ticks = 0;
    prompt_row_while_waiting.clear();
    platform::PlayInputScript(events, [] {
        if (++script_ticks == 2) {
            prompt_row_while_waiting = current_test->Row(2);
            prompt_paper_while_waiting = current_test->Pixel(16 + 12 * 8, 8 + 16);  // M's first pixel
        }
        return script_ticks;
    });
    TextWindowPrintf("\rd");
    platform::StopInputScript();

    // While it waited the prompt stood on the last row, its first cell 4 cells left of the edge.
    // Inverted colours: the glyphs in the window's paper on its ink, so the row reads inverted.
    EXPECT_EQ(prompt_row_while_waiting, "c...........\xB2\xB0\xAD\xBA");  // ~'M' ~'O' ~'R' ~'E'
    EXPECT_EQ(prompt_paper_while_waiting, kInk);
    EXPECT_EQ(KeyPeek(), 0);  // the space was taken, the 'x' thrown away
    EXPECT_GE(script_ticks, 3u);
    EXPECT_EQ(Row(1), "c...............");
    EXPECT_EQ(Row(2), "d...............");  // the prompt was cleared before the scroll
    KeyboardRemove();
}

// When a pause is due, a line that has to wrap leaves room for the prompt at its end.
TEST_F(TextWindowTest, ALineBeforeThePauseLeavesRoomForThePrompt) {
    OpenWindow(8, 3);
    pauses.clear();
    MorePrompt.routine = RecordPause;
    EnableMorePrompt();
    TextWindowPrintf("a\rb\rabcdefghi");
    // Two lines were printed: on the last row only 8 - 7 cells are free, so the long word breaks
    // after one character and the pause comes before its rest scrolls in.
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0], "--More--/7/a.......");
    EXPECT_EQ(Row(0), "a.......");
    EXPECT_EQ(Row(1), "bcdefghi");
    EXPECT_EQ(Row(2), "........");
}

// Windows too small for text, and a print without a font, end without drawing outside.
TEST_F(TextWindowTest, DegenerateWindowsPrintNothingAndEnd) {
    std::vector<uint8_t> before(page_.Offset(), page_.Offset() + page_.StorageSize());
    TextWindowSelect(4);  // 0 × 0 until the sidebar sets it
    TextWindowPrintf("abc def\r\tx\x13y");
    EXPECT_EQ(std::vector<uint8_t>(page_.Offset(), page_.Offset() + page_.StorageSize()), before);

    CurrentFont = nullptr;
    FontHeight = 0;
    FontMaxWidth = 0;
    TextWindowSelect(0);
    EXPECT_EQ(CurrentTextWindow.columns, 0);
    EXPECT_EQ(CurrentTextWindow.rows, 0);
    TextWindowPrintf("abc def\r\tx\x13y\x18\x05\x19\x05z");
    FontSelect(kFont.data());
}
