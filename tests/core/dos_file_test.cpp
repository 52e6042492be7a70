#include "core/dos_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_error_prompt.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/palette.h"
#include "core/search_path.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "core/video_mode.h"
#include "platform/disc.h"
#include "platform/dos_files.h"
#include "platform/input_script.h"
#include "platform/vga.h"
#include "tests/core/binary_font.h"
#include "tests/support/exit_trap.h"
#include "tests/support/file_fixture.h"

class DosFileTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        // The prompt's form follows the video mode: these tests start in text mode, as the program
        // does, whatever mode an earlier test of this program left.
        VideoModeSet(platform::kTextMode);
        InstallFileErrorPrompt();
    }
    void TearDown() override {
        SetFileErrorPromptHook(nullptr);
        FileTest::TearDown();
    }
};

TEST_F(DosFileTest, NamesMatchWithoutCaseAndStayBelowTheirDrive) {
    MakeDirectory("Data/Sub");
    WriteHostFile("grad6fnt.fnt", "font");
    WriteHostFile("TEMPERAT.MIX", "mix");
    WriteHostFile("Data/Sub/Deep.Txt", "deep");
    struct Case {
        const char* dos_name;
        bool found;
    };
    const Case cases[] = {
        {"GRAD6FNT.FNT", true},
        {"temperat.mix", true},
        {"DATA\\SUB\\DEEP.TXT", true},
        {"C:\\data\\sub\\deep.txt", true},
        {"\\DATA/Sub\\deep.TXT", true},
        {".\\grad6fnt.fnt", true},
        {"..\\grad6fnt.fnt", false},
        {"DATA\\..\\GRAD6FNT.FNT", false},
        {"/etc/passwd", false},
        {"Q:\\GRAD6FNT.FNT", false},
        {"", false},
        {"MISSING.BIN", false},
    };
    for (const Case& c : cases) {
        DosFile file(c.dos_name);
        EXPECT_EQ(file.IsAvailable(), c.found) << c.dos_name;
    }
    std::string host;
    ASSERT_TRUE(platform::ResolveDosName("c:\\DATA\\NEW.TXT", host));
    EXPECT_EQ(host, "./Data/NEW.TXT");  // an existing directory's spelling, a new file's as given
}

TEST_F(DosFileTest, MappedDrivesServeTheirOwnDirectory) {
    MakeDirectory("elsewhere");
    WriteHostFile("elsewhere/FILE.TXT", "x");
    platform::SetDriveRoot(4, HostPath("elsewhere"));
    EXPECT_TRUE(DosFile("E:FILE.TXT").IsAvailable());
    EXPECT_TRUE(DosFile("e:\\file.txt").IsAvailable());
    EXPECT_FALSE(DosFile("FILE.TXT").IsAvailable());
    EXPECT_TRUE(DriveReady(4));
    EXPECT_FALSE(DriveReady(5));
    EXPECT_GT(platform::DiskFreeBytes(platform::kCurrentDrive), 0u);
    EXPECT_EQ(platform::DiskFreeBytes(5), 0u);
    platform::SetDriveRoot(4, "");
}

TEST_F(DosFileTest, ReadsWritesAndDeletesLazily) {
    WriteHostFile("DATA.BIN", std::string(140, 'x'));
    DosFile file("DATA.BIN");
    ASSERT_TRUE(file.Open(FileRights::Read));
    EXPECT_EQ(file.Seek(-40, 2), 100);
    char buffer[100];
    EXPECT_EQ(file.Read(buffer, 100), 40);  // a short read is no error
    EXPECT_EQ(file.Size(), 140);
    EXPECT_EQ(file.Seek(0, 1), 140);  // Size keeps the position
    file.Close();
    EXPECT_FALSE(file.IsOpen());

    DosFile fresh("NEW.BIN");
    EXPECT_EQ(fresh.Write("abc", 3), 3);  // creates, writes and closes
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_EQ(ReadHostFile("NEW.BIN"), Bytes("abc"));
    EXPECT_EQ(DosFile("DATA.BIN").Write("z", 1), 1);  // truncates
    EXPECT_EQ(ReadHostFile("DATA.BIN"), Bytes("z"));
    EXPECT_EQ(DosFile("DATA.BIN").Size(), 1);
    EXPECT_EQ(DosFile("DATA.BIN").Write("", 0), 0);  // no bytes: still created or truncated
    EXPECT_EQ(ReadHostFile("DATA.BIN").size(), 0u);

    EXPECT_TRUE(fresh.Delete());
    EXPECT_FALSE(DosFile("NEW.BIN").IsAvailable());
    EXPECT_FALSE(fresh.Delete());  // already gone: false, no prompt
    EXPECT_TRUE(DosFile("EMPTY.BIN").Create());
    EXPECT_EQ(ReadHostFile("EMPTY.BIN").size(), 0u);
}

TEST_F(DosFileTest, DestructionClosesTheHandle) {
    WriteHostFile("OPEN.BIN", "x");
    platform::DosError error;
    const int free_handle = platform::DosOpen("OPEN.BIN", platform::DosOpenMode::Read, error);
    ASSERT_TRUE(platform::DosClose(free_handle, error));
    {
        DosFile file("OPEN.BIN");
        ASSERT_TRUE(file.Open(FileRights::Read));
    }
    const int after = platform::DosOpen("OPEN.BIN", platform::DosOpenMode::Read, error);
    EXPECT_EQ(after, free_handle);  // the destroyed file gave its descriptor back
    platform::DosClose(after, error);
}

TEST(FileErrors, HostErrorsMapOntoTheDosNumbersAndTheirTexts) {
    struct Case {
        int host;
        int dos;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, 1, "No such file or directory"},
        {EBADF, 4, "Bad file number"},
        {EACCES, 6, "Permission denied"},
        {EISDIR, 6, "Permission denied"},
        {EEXIST, 7, "File exists"},
        {EINVAL, 9, "Invalid argument"},
        {EMFILE, 11, "Too many open files"},
        {ENOSPC, 12, "No space left on device"},
        {EDEADLK, 15, "Resource deadlock would occur"},
        {EPIPE, 16, "unknown error"},
    };
    for (const Case& c : cases) {
        const FileErrorCode code = platform::DosErrorFromErrno(c.host);
        EXPECT_EQ(static_cast<int>(code), c.dos) << c.host;
        EXPECT_STREQ(FileErrorText(code), c.text) << c.host;
    }
    EXPECT_STREQ(FileErrorText(FileErrorCode::None), "Error 0");
}

TEST_F(DosFileTest, SearchPathIsTriedAfterTheCurrentDirectory) {
    MakeDirectory("first");
    MakeDirectory("second");
    WriteHostFile("second/ONLY.TXT", "2");
    WriteHostFile("second/BOTH.TXT", "2");
    WriteHostFile("BOTH.TXT", "0");
    EXPECT_EQ(SetSearchPath("FIRST;c:\\second\\"), 0);
    EXPECT_STREQ(SearchPathFile("ONLY.TXT").FileName(), "c:\\second\\ONLY.TXT");
    EXPECT_STREQ(SearchPathFile("BOTH.TXT").FileName(), "BOTH.TXT");
    EXPECT_STREQ(SearchPathFile("NONE.TXT").FileName(), "NONE.TXT");
    SearchPathFile plain;
    plain.SetSearch(false);
    EXPECT_STREQ(plain.SetName("ONLY.TXT"), "ONLY.TXT");
}

TEST_F(DosFileTest, SetSearchPathBuildsPrefixesAndReportsTheCdDrive) {
    EXPECT_EQ(SetSearchPath(nullptr), 0);
    EXPECT_EQ(SearchPathHead(), nullptr);
    EXPECT_EQ(SetSearchPath("C:\\GAME;D:"), 0);
    ASSERT_NE(SearchPathHead(), nullptr);
    EXPECT_STREQ(SearchPathHead()->prefix, "C:\\GAME\\");
    ASSERT_NE(SearchPathHead()->next, nullptr);
    EXPECT_STREQ(SearchPathHead()->next->prefix, "D:");
    EXPECT_EQ(SearchPathHead()->next->next, nullptr);

    ClearSearchPath();
    EXPECT_EQ(FirstCdDrive(), 0);
    EXPECT_EQ(SetSearchPath("?:\\"), 1);  // no CD-ROM drive
    EXPECT_EQ(SearchPathHead(), nullptr);
    platform::SetDiscDirectory(HostPath("no-disc"), "KEL");
    EXPECT_EQ(FirstCdDrive(), 3);
    EXPECT_EQ(SetSearchPath("?:\\"), 1);  // nothing added
    EXPECT_EQ(SetSearchPath("C:\\X;?:\\"), 2);
    ClearSearchPath();
    MakeDirectory("disc");
    WriteHostFile("disc/ON.DSC", "d");
    platform::SetDiscDirectory(HostPath("disc"), "KEL", 'F');
    EXPECT_EQ(SetSearchPath("?:\\"), 0);
    EXPECT_STREQ(SearchPathHead()->prefix, "F:\\");
    EXPECT_STREQ(SearchPathFile("on.dsc").FileName(), "F:\\on.dsc");
    std::string label;
    EXPECT_TRUE(platform::DiscVolumeLabel(5, label));
    EXPECT_EQ(label, "KEL");
    platform::SetDiscDirectory(HostPath("gone"), "ZUR", 'F');  // the disc taken out
    EXPECT_FALSE(platform::DiscVolumeLabel(5, label));
}

TEST_F(DosFileTest, OverlongSearchEntriesAreSkipped) {
    const std::string longest(218, 'L');  // with its backslash it just fits 220 bytes
    EXPECT_EQ(SetSearchPath((std::string(219, 'X') + ";" + longest).c_str()), 0);
    ASSERT_NE(SearchPathHead(), nullptr);
    EXPECT_EQ(std::string(SearchPathHead()->prefix), longest + "\\");
    EXPECT_EQ(SearchPathHead()->next, nullptr);
    // A prefix and name longer than the 144-byte name buffer is not tried.
    EXPECT_STREQ(SearchPathFile("NAME.TXT").FileName(), "NAME.TXT");
}

namespace {

std::string file_to_supply;

void SupplyFile() { std::fclose(std::fopen(file_to_supply.c_str(), "w")); }

// The characters of one text row of the screen, read from the top pixel rows of 8-pixel cells.
std::string ScreenText(int32_t x, int32_t y, int count, uint8_t paper) {
    std::string text;
    for (int c = 0; c < count; ++c) {
        int code = 0;
        for (int bit = 0; bit < 8; ++bit)
            code = code << 1 | (ScreenSurface.Offset()[y * 320 + x + c * 8 + bit] != paper);
        text += static_cast<char>(code);
    }
    return text;
}

// What the prompt showed while it waited for its key.
struct WhileWaiting {
    std::string text;
    uint8_t corner = 0;
    std::vector<uint8_t> palette;
};
WhileWaiting seen;

uint32_t script_tick = 0;
// Runs at the script's first tick, while the prompt waits for the key that comes at tick 2.
void (*while_waiting)() = nullptr;

// Plays the script on a clock of its own that moves one tick a pump.
void PlayScript(const char* script) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript(script, events, error)) << error;
    script_tick = 0;
    platform::PlayInputScript(events, [] {
        if (while_waiting != nullptr && script_tick == 1) while_waiting();
        return ++script_tick;
    });
}

void NoteThePrompt() {
    const TextWindow& frame = kInitialTextWindows[1];
    seen.text = ScreenText((frame.x + 1) * 8, frame.y + 8, 36, static_cast<uint8_t>(frame.background));
    seen.corner = ScreenSurface.Offset()[frame.y * 320 + frame.x * 8];
    seen.palette.assign(PaletteShadow, PaletteShadow + kPaletteBytes);
}

// The game's message palette: a grey ramp.
Palette message_palette;
const uint8_t* MessagePalette() { return message_palette; }

class DosFilePromptTest : public DosFileTest {
  protected:
    void SetUp() override {
        DosFileTest::SetUp();
        KeyboardInstall(KeyboardBlockImage);
    }
    void TearDown() override {
        while_waiting = nullptr;
        platform::StopInputScript();
        KeyboardRemove();
        InstallFileErrorPromptServices(NullFileErrorPromptServices());
        DosFileTest::TearDown();
    }
};

}  // namespace

TEST_F(DosFileTest, PromptInTextModeTakesTheEscPathWithoutAKeyboard) {
    testing::internal::CaptureStdout();
    const int code = CaptureExitCode([] { DosFile("RULES.INI").Open(FileRights::Read); });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FILE ERROR(RULES.INI): No such file or directory. \n"
              " Press any key to retry.\n Press <ESC> to exit program.\n");
}

// Without the game's prompt installed nothing can answer: the message goes to standard output and
// the error is given up.
TEST_F(DosFileTest, WithoutAPromptTheErrorIsPrintedAndGivenUp) {
    SetFileErrorPromptHook(nullptr);
    testing::internal::CaptureStdout();
    const int code = CaptureExitCode([] { DosFile("RULES.INI").Open(FileRights::Read); });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FILE ERROR(RULES.INI): No such file or directory. \n Press any key to exit program.\n");
}

// In a graphics mode with a font the prompt goes into text window 1, framed, over a saved copy of
// what it covers, in the game's message palette and the window's colours whatever the font's colour
// map held (the screen may have faded out first); any key but Esc puts the screen, the palette and the
// colour map back and retries.
TEST_F(DosFilePromptTest, PromptInAGraphicsModeRetriesOnAnyKeyButEsc) {
    const std::vector<uint8_t> font = BinaryFont();
    const uint8_t* previous_font = FontSelect(font.data());
    ASSERT_EQ(VideoModeSet(kVideoMode13), 1);
    for (int i = 0; i < 320 * 200; ++i) ScreenSurface.Offset()[i] = static_cast<uint8_t>(i * 13);
    const std::vector<uint8_t> before(ScreenSurface.Offset(), ScreenSurface.Offset() + 320 * 200);
    const TextWindow window = TextWindows[1];
    PixelBuffer other(8, 8);
    PixelView* previous_surface = SelectDrawSurface(&other);
    for (int i = 0; i < kPaletteBytes; ++i) message_palette[i] = static_cast<uint8_t>(i / 3 % 64);
    InstallFileErrorPromptServices({.message_palette = MessagePalette});
    const Palette faded = {};
    SetDisplayPalette(faded);
    // The last text printed left the ink's entry as the paper.
    const uint8_t ink_as_paper[1] = {static_cast<uint8_t>(window.background)};
    SetFontColorMap(ink_as_paper, 1, 1);
    const std::vector<uint8_t> colour_map(FontColorMap(), FontColorMap() + kFontColorMapSize);

    file_to_supply = HostPath("RULES.INI");
    while_waiting = [] {
        NoteThePrompt();
        SupplyFile();
    };
    PlayScript("2 key space\n");
    DosFile file("RULES.INI");
    EXPECT_TRUE(file.Open(FileRights::Read));
    file.Close();
    EXPECT_EQ(seen.text.substr(0, 35), "FILE ERROR(RULES.INI): No such file");  // "or" wraps
    EXPECT_EQ(seen.corner, window.foreground);
    EXPECT_EQ(seen.palette, std::vector<uint8_t>(message_palette, message_palette + kPaletteBytes));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenSurface.Offset()));
    EXPECT_TRUE(std::equal(faded, faded + kPaletteBytes, PaletteShadow));
    EXPECT_TRUE(std::equal(colour_map.begin(), colour_map.end(), FontColorMap()));
    EXPECT_EQ(CurrentDrawSurface, &other);
    EXPECT_EQ(CurrentFont, font.data());
    EXPECT_EQ(TextWindows[1].width, window.width);
    EXPECT_EQ(TextWindows[1].height, window.height);

    while_waiting = nullptr;
    PlayScript("2 key escape\n");
    EXPECT_EQ(CaptureExitCode([] { DosFile("MISSING.INI").Open(FileRights::Read); }), 255);
    TextWindows[1] = window;  // the program would have ended with the prompt on the screen
    RestoreDrawSurface(previous_surface);
    CurrentFont = previous_font;
    VideoModeSet(-1);
}

TEST_F(DosFilePromptTest, PromptBeforeAnyFontReturnsToTextModeAndOffersNoRetry) {
    const uint8_t* previous_font = CurrentFont;
    CurrentFont = nullptr;
    ASSERT_EQ(VideoModeSet(kVideoMode13), 1);
    PlayScript("2 key space\n");  // any key ends the program
    testing::internal::CaptureStdout();
    const int code = CaptureExitCode([] { DosFile("RULES.INI").Open(FileRights::Read); });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FILE ERROR(RULES.INI): No such file or directory. \n Press any key to exit program.\n");
    EXPECT_EQ(VideoModeGet(), 3);
    EXPECT_EQ(platform::InputScriptEventsLeft(), 0u) << "the key was waited for";
    CurrentFont = previous_font;
}

// With the keyboard installed and an input script playing, the prompt reads its key from the queue.
TEST_F(DosFilePromptTest, PromptReadsTheKeyQueueWhenInputCanArrive) {
    PlayScript("2 key escape\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(CaptureExitCode([] { DosFile("RULES.INI").Open(FileRights::Read); }), 255);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(platform::InputScriptEventsLeft(), 0u);

    testing::internal::CaptureStdout();
    file_to_supply = HostPath("RULES.INI");
    while_waiting = SupplyFile;  // the player puts the file in place, then presses the key
    PlayScript("2 key space\n");
    EXPECT_TRUE(DosFile("RULES.INI").IsAvailable(true));
    testing::internal::GetCapturedStdout();
}

// The player puts a missing file back in the directory of the search path it belongs in: the retry
// looks along the search path again and opens it there.
TEST_F(DosFilePromptTest, ARetryLooksAlongTheSearchPathAgain) {
    MakeDirectory("data");
    ASSERT_EQ(SetSearchPath("DATA"), 0);
    SearchPathFile file("RULES.INI");
    EXPECT_STREQ(file.FileName(), "RULES.INI");
    file_to_supply = HostPath("data/RULES.INI");
    while_waiting = SupplyFile;
    PlayScript("2 key space\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(file.Open(FileRights::Read));
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(file.FileName(), "DATA\\RULES.INI");
    file.Close();
    ClearSearchPath();
}
