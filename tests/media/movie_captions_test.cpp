/*
 * Checks the caption overlay, the text and rectangle drawing beneath it, and the profile reader
 * that fills a movie's configuration and builds frame file names. The caption tests build a font
 * and packed records in memory, hand both to a caption list, step it frame by frame and read the
 * mode 13h screen back for pixels of colour 9. The current font is global state, so the fixture
 * forgets it before each caption test. The profile tests write small INI files and compare what is
 * read from them.
 */
#include "media/movie_captions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/memory.h"
#include "media/movie_profile.h"
#include "platform/vga.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/font_writer.h"

namespace {

constexpr int kGlyphWidth = 4;
constexpr int kFontRows = 6;

// Every printable character a solid 4 × 6 cell of pixel value 1.
std::vector<uint8_t> BlockFont() {
    FontDesign design;
    design.height = kFontRows;
    for (int c = 32; c < 127; ++c) {
        design.widths[c] = kGlyphWidth;
        design.cells[c].assign(kGlyphWidth * kFontRows, 1);
    }
    // Has to follow the loop, which fills the space like any other character. The space keeps its
    // width of 4 but lights no pixel.
    design.cells[' '].assign(kGlyphWidth * kFontRows, 0);
    std::vector<uint8_t> font;
    std::string error;
    EXPECT_TRUE(BuildFontFile(design, font, error)) << error;
    return font;
}

// Appends one packed record. Its leading length counts the fixed fields, the words and the closing
// zero, so it is also the distance to the next record.
void AddRecord(std::vector<uint8_t>& text, uint16_t first, uint16_t last, uint8_t flags, uint8_t letters,
               uint16_t x, uint16_t y, const std::string& words) {
    PutLittle16(text, static_cast<uint32_t>(kCaptionRecordHeader + words.size() + 1));
    PutLittle16(text, first);
    PutLittle16(text, last);
    text.push_back(flags);
    text.push_back(letters);
    PutLittle16(text, x);
    PutLittle16(text, y);
    text.push_back(0);  // background: left as it is
    text.push_back(9);  // foreground
    text.insert(text.end(), words.begin(), words.end());
    text.push_back(0);
}

// Counts pixels of colour 9, the foreground AddRecord writes. A row through solid glyphs therefore
// gives 4 for each letter drawn.
int ColumnsLit(int y) {
    const uint8_t* row = platform::VideoMemory() + y * 320;
    int count = 0;
    for (int x = 0; x < 320; ++x) count += row[x] == 9;
    return count;
}

int FirstLit(int y) {
    const uint8_t* row = platform::VideoMemory() + y * 320;
    for (int x = 0; x < 320; ++x) {
        if (row[x] == 9) return x;
    }
    return -1;
}

class CaptionTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::BiosSetVideoMode(platform::kMode13);
        FontForget();  // no font current, as the captions find it in play before any text is printed
        font_ = BlockFont();
    }
    MovieCaptionList* List(const std::vector<uint8_t>& records) {
        // The records are copied into a block from MemAllocate, and the tests free only the list
        // made from it.
        auto* text = static_cast<uint8_t*>(MemAllocate(static_cast<uint32_t>(records.size()), 0));
        std::memcpy(text, records.data(), records.size());
        return MovieCaptionListCreate(text, static_cast<uint32_t>(records.size()), font_.data());
    }
    std::vector<uint8_t> font_;
};

TEST_F(CaptionTest, PlacedShownFlashedAndErased) {
    std::vector<uint8_t> records;
    AddRecord(records, 0, 20, 1, 0, 0, 10, "fifteen letters");  // centred: 60 pixels wide
    AddRecord(records, 2, 30, 0x13, 0, 0, 40, "flash");         // ending at column 319, flashing
    AddRecord(records, 500, 500, 0, 0, 0, 0, "");               // beyond the movie
    MovieCaptionList* list = List(records);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fontHeight, kFontRows);
    for (int frame = 0; frame <= 20; ++frame) {
        MovieDrawCaptions(list, frame);
        // The last frame is exclusive: a record of 0 to 20 shows on frames 0 to 19. Fifteen
        // characters of 4 pixels start at (320 - 60) / 2 = 130.
        if (frame < 20) {
            EXPECT_EQ(FirstLit(10), 130) << frame;
        }
        if (frame >= 2) {
            // Bit 2 of the frame number gives the flashing: shown on frames 2 and 3, hidden on 4
            // to 7, shown on 8 to 11, and so on.
            const bool hidden = frame & 4;
            EXPECT_EQ(FirstLit(40), hidden ? -1 : 319 - 20) << frame;
        }
    }
    EXPECT_EQ(FirstLit(10), -1) << "erased when its last frame is reached";
    EXPECT_EQ(CurrentFont, nullptr) << "the previous font comes back";
    EXPECT_EQ(FontHeight, 0);
    EXPECT_EQ(FontCharWidth('f'), FontCharSpacing) << "nothing of the caption font is read after it";
    MovieCaptionListFree(list);
}

TEST_F(CaptionTest, TypedLettersAndLineBreaks) {
    std::vector<uint8_t> records;
    AddRecord(records, 0, 50, 0, 2, 8, 60, "abc\rde");
    AddRecord(records, 900, 900, 0, 0, 0, 0, "");
    MovieCaptionList* list = List(records);
    MovieDrawCaptions(list, 0);
    EXPECT_EQ(ColumnsLit(60), 2 * kGlyphWidth);
    MovieDrawCaptions(list, 1);
    EXPECT_EQ(ColumnsLit(60), 3 * kGlyphWidth) << "then the carriage return";
    // The order array holds slot indices, so the first active caption is reached through it. Its
    // height grows to 12 once the carriage return is typed, before any letter of the second line.
    EXPECT_EQ(list->slots[list->order[0]].height, 2 * kFontRows);
    MovieDrawCaptions(list, 2);
    EXPECT_EQ(ColumnsLit(60 + kFontRows), 2 * kGlyphWidth);
    EXPECT_EQ(FirstLit(60 + kFontRows), 8);
    MovieDrawCaptions(list, 3);
    EXPECT_EQ(list->slots[list->order[0]].letters, 0) << "the terminator ends the typing";
    MovieCaptionListFree(list);

    // Damaged records end the walk: too short, or past the text.
    std::vector<uint8_t> bad;
    AddRecord(bad, 0, 9, 0, 0, 0, 100, "x");
    // Lowers the length to 3, less than the fixed fields alone take. Its high byte is already zero
    // for so short a record.
    bad[0] = 3;
    list = List(bad);
    MovieDrawCaptions(list, 0);
    EXPECT_EQ(ColumnsLit(100), 0);
    MovieCaptionListFree(list);
}

TEST_F(CaptionTest, PrintBreaksTheLineAtTheScreensEdge) {
    FontSelect(font_.data());
    const std::string wide(100, 'w');
    // Eighty characters of 4 pixels fill the 320 columns. The 81st breaks the line and is lost,
    // which leaves 19 for the second row, and the return value counts both lines.
    EXPECT_EQ(McgaPrint(wide.c_str(), 0, 150, 9, 0), 2);
    EXPECT_EQ(ColumnsLit(150), 320);
    EXPECT_EQ(ColumnsLit(150 + kFontRows), (100 - 81) * kGlyphWidth)
        << "the character that did not fit is not drawn";
    EXPECT_EQ(McgaPrint("x", 320, 0, 9, 0), 0);
    // Both corners are inclusive, so columns 0 to 5 make six.
    McgaFillRect(5, 5, 0, 0, 9);
    EXPECT_EQ(ColumnsLit(3), 6) << "corners in any order";
    McgaFillRect(0, 0, 320, 0, 7);
    EXPECT_EQ(platform::VideoMemory()[1], 9) << "off the screen: nothing";
    FontForget();  // the font goes with the fixture
}

class ProfileTest : public FileTest {
  protected:
    void TearDown() override {
        // The environment outlives a test, so a profile name left here would redirect later tests.
        unsetenv("VQACFG");
        FileTest::TearDown();
    }
};

TEST_F(ProfileTest, ConfigurationFromTheProfile) {
    WriteHostFile("PLAYER.INI",
                  "; the player's settings\r\n[player]\r\nsoundenabled = 1 \r\nDrawRate=15\r\n"
                  "Port=220\r\nSingleStep=true\r\n[Other]\r\nFrameRate=99\r\n");
    MovieConfig config;
    // A non-zero fill makes any field that the reader leaves alone show up in the checks below.
    std::memset(&config, 0x55, sizeof config);
    EXPECT_EQ(MovieReadConfig(&config), 0);
    EXPECT_TRUE(config.optionFlags & kMovieSound);
    EXPECT_EQ(config.drawRate, 0);
    EXPECT_EQ(config.frameRate, -1) << "a key of another section is not read";
    // The port is read as hexadecimal although the profile gives no prefix.
    EXPECT_EQ(config.port, 0x220);
    EXPECT_EQ(config.irq, -1);
    EXPECT_TRUE(config.optionFlags & kMovieSingleStep);
    EXPECT_TRUE(config.drawFlags & kMovieDrawNeverSkip);
    EXPECT_EQ(config.audioBufferSize, 32768);
    EXPECT_EQ(config.frameSlots, 6);
    EXPECT_EQ(config.imageBuffer, nullptr) << "every field is cleared first";

    WriteHostFile("OTHER.INI", "[Player]\nSoundEnabled=no\nDrawRate=variable\nSoundEnabled=1\n");
    setenv("VQACFG", "OTHER.INI", 1);
    EXPECT_EQ(MovieReadConfig(&config), 0);
    EXPECT_FALSE(config.optionFlags & kMovieSound) << "the first line of the key counts";
    EXPECT_EQ(config.drawRate, -1);

    char buffer[8];
    // NONE.INI was never written, so the fallback is used. Its nine characters are cut to seven
    // plus the terminator, and the result is the length stored.
    EXPECT_EQ(MovieProfileGetString("Player", "DrawRate", "fallback!", buffer, sizeof buffer, "NONE.INI"), 7);
    EXPECT_STREQ(buffer, "fallbac");
    EXPECT_EQ(MovieProfileGetInt("Player", "Missing", 42, "OTHER.INI"), 42);
}

TEST_F(ProfileTest, FrameFileNames) {
    WriteHostFile("SCENES.INI",
                  "[Path]\nRoot=D:\\\nTGA=IMG\n[Common]\nName=CITYSCAPE\n"
                  "[Scenes]\nScene1=INTRO,1,10,INTRO\nScene2=CITY,5,9\n");
    char name[64];
    // Movie frames count from 0. Scene 1 spans 1 to 10 and so covers frames 0 to 9; frame 12 is
    // the third of scene 2, numbered 5 + 2 = 7.
    ASSERT_EQ(MovieFrameFileName("SCENES.INI", 12, "TGA", name, sizeof name), 0);
    EXPECT_STREQ(name, "D:\\IMG\\CITY0007.TGA");
    ASSERT_EQ(MovieFrameFileName("SCENES.INI", 3, "PAL", name, sizeof name), 0);
    // The profile has no PAL directory, so an empty one is joined with its separator after a root
    // that already ends in one.
    EXPECT_STREQ(name, "D:\\\\INTRO.PAL");
    EXPECT_EQ(MovieFrameFileName("SCENES.INI", 12, "PAL", name, sizeof name), -1) << "scene 2 has no palette";
    EXPECT_EQ(MovieFrameFileName("SCENES.INI", 15, "TGA", name, sizeof name), -1) << "past the last scene";
    ASSERT_EQ(MovieFrameFileName("SCENES.INI", 7, "vqg", name, sizeof name), 0);
    // Frame 7 lies in scene 1, yet the name starts with CITY: for this extension it is made of the
    // first four letters of CITYSCAPE and the movie's own frame number.
    EXPECT_STREQ(name, "D:\\\\CITY0007.vqg");
    char small[8];
    EXPECT_EQ(MovieFrameFileName("SCENES.INI", 12, "TGA", small, sizeof small), -1)
        << "a name that does not fit";
}

}  // namespace
