#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/dos_file.h"
#include "core/file_error_prompt.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "flow/game_init.h"
#include "flow/main_loop.h"
#include "flow/program_entry.h"
#include "interface/background_work.h"
#include "interface/command_line.h"
#include "interface/multiplayer_state.h"
#include "media/sound_system.h"
#include "platform/dos_files.h"
#include "platform/settings.h"
#include "tests/support/exit_trap.h"
#include "tests/support/file_fixture.h"
#include "tests/support/tick_clock.h"
#include "world/front_end_services.h"

namespace {

using Log = std::vector<std::string>;

class ProgramEntryTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        ProgramServiceLog().clear();
        program_ = HostPath("GAME.122");
    }
    void TearDown() override {
        platform::SetSetting("FREE_MEMORY", "");
        platform::SetSetting("FREE_DISK", "");
        // What a start-up in the process took goes, as at the program's end: its archives, fonts and
        // palettes, and the front end it filled in.
        ReleaseGameArchives();
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        FileTest::TearDown();
    }

    // ProgramMain's exit code, its console output in `output`.
    int Run(std::vector<std::string> arguments, std::string* output = nullptr) {
        std::vector<char*> argv;
        argv.push_back(program_.data());
        for (std::string& argument : arguments) argv.push_back(argument.data());
        testing::internal::CaptureStdout();
        const int code = ProgramMain(static_cast<int>(argv.size()), argv.data());
        const std::string text = testing::internal::GetCapturedStdout();
        if (output != nullptr) *output = text;
        return code;
    }

    std::string program_;
};

TEST_F(ProgramEntryTest, ShortMemoryEndsBeforeAnythingIsInstalled) {
    platform::SetSetting("FREE_MEMORY", "4999999");
    std::string output;
    EXPECT_EQ(Run({}, &output), 255);
    EXPECT_EQ(output, "Insufficient RAM available.\n");
    EXPECT_TRUE(ProgramServiceLog().empty());
    platform::SetSetting("FREE_MEMORY", "5000000");
    EXPECT_EQ(Run({"-h"}), 0);
}

TEST_F(ProgramEntryTest, HelpAndARejectedSwitchEndWithZeroAndInstallNothing) {
    std::string output;
    EXPECT_EQ(Run({"-?"}, &output), 0);
    EXPECT_NE(output.find("Parameters:"), std::string::npos);
    EXPECT_EQ(Run({"-XQZ"}, &output), 0);
    EXPECT_EQ(output, "Invalid option switch.\n");
    EXPECT_TRUE(ProgramServiceLog().empty());
}

// A run starts from the front end's starting state, whatever the last run in the process left: the
// window's close, the command line's attract mode and socket, the hidden six-player allowance and the
// settings' slow palette.
TEST_F(ProgramEntryTest, ARunBeginsWithTheFrontEndsStartingState) {
    QuitRequested = true;
    AttractOn = 1;
    IpxSocketNumber = 0x4001;
    SlowPaletteFlag = 0;
    SetSixPlayers(true);
    EXPECT_EQ(Run({"-?"}), 0);
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(AttractOn, 0);
    EXPECT_EQ(IpxSocketNumber, 0);
    EXPECT_EQ(SlowPaletteFlag, 1);
    EXPECT_EQ(MaxPlayers(), 4);
}

TEST_F(ProgramEntryTest, DiskSpaceOfThreeMegabytesPassesAndOneByteLessFails) {
    platform::SetSetting("FREE_DISK", "3145727");
    std::string output;
    EXPECT_EQ(Run({}, &output), 255);
    EXPECT_EQ(output,
              "Insufficient Disk Space to run Vortaxis.\nYou must have 3 megabytes of free disk space.\n");
    EXPECT_EQ(ProgramServiceLog(), (Log{"+timer", "+keyboard", "-keyboard", "-timer"}));
    EXPECT_FALSE(KeyboardInstalled());
    EXPECT_FALSE(TimerSystemInstalled());

    // Exactly 3 MiB passes the test; without a settings file the program then ends with 0.
    platform::SetSetting("FREE_DISK", "3145728");
    ProgramServiceLog().clear();
    EXPECT_EQ(Run({}, &output), 0);
    EXPECT_EQ(output, "Run SETUP program first.\n\n");
    EXPECT_EQ(ProgramServiceLog(), (Log{"+timer", "+keyboard", "-keyboard", "-timer"}));
}

// A start in a process left on the manual clock, which nothing in the program moves, runs on the
// virtual clock, which its own waits move.
TEST_F(ProgramEntryTest, AStartLeftOnTheManualClockRunsOnTheVirtualClock) {
    const KeptClockMode manual(platform::ClockMode::Manual);
    platform::SetSetting("FREE_DISK", "3145727");
    EXPECT_EQ(Run({}), 255);
    EXPECT_EQ(platform::CurrentClockMode(), platform::ClockMode::Virtual);
}

// Once the command line is taken, a file that cannot be opened brings up the game's prompt, which
// offers a retry, and not the bare message of a program without one.
TEST_F(ProgramEntryTest, TheStartUpInstallsTheFileErrorPrompt) {
    platform::SetSetting("FREE_DISK", "3145727");
    EXPECT_EQ(Run({}), 255);
    EXPECT_NE(FileErrorPrompt().message_palette, NullFileErrorPromptServices().message_palette);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CaptureExitCode([] { DosFile("RULES.INI").Open(FileRights::Read); }), 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FILE ERROR(RULES.INI): No such file or directory. \n"
              " Press any key to retry.\n Press <ESC> to exit program.\n");
    SetFileErrorPromptHook(nullptr);
    InstallFileErrorPromptServices(NullFileErrorPromptServices());
}

TEST_F(ProgramEntryTest, ProgramFolderComesFromTheProgramPath) {
    MakeDirectory("GAMES/KORVALD");
    EXPECT_EQ(ProgramFolderOf(nullptr), ".");
    EXPECT_EQ(ProgramFolderOf("GAME.122"), ".");
    EXPECT_EQ(ProgramFolderOf("/GAME.122"), "/");
    EXPECT_EQ(ProgramFolderOf("/opt/korvald/GAME.122"), "/opt/korvald");
    EXPECT_EQ(ProgramFolderOf("build/GAME.122"), "build");
    // DOS paths go through the drive map, whatever the letter case.
    const std::string games = ProgramFolderOf("c:\\games\\korvald\\GAME.EXE");
    EXPECT_NE(games.find("GAMES/KORVALD"), std::string::npos) << games;
    EXPECT_EQ(ProgramFolderOf("C:\\games\\korvald\\GAME.EXE"), games);
    EXPECT_NE(ProgramFolderOf("c:GAME.EXE"), "");
}

TEST_F(ProgramEntryTest, ShutDownRemovesKeyboardMouseSoundTimerInThatOrder) {
    TimerSystemStart(60, 1);
    KeyboardInstall(KeyboardBlockImage);
    SoundStart(0, -1, -1, -1, 22050, 8, 5, false);
    VideoModeSet(kVideoMode13);
    ASSERT_TRUE(MouseInstall(32, 24));
    ShutDown();
    EXPECT_EQ(ProgramServiceLog(), (Log{"video restored", "-keyboard", "-mouse", "-sound", "-timer"}));
    EXPECT_FALSE(KeyboardInstalled());
    EXPECT_FALSE(MouseInstalled);
    EXPECT_FALSE(TimerSystemInstalled());
}

TEST_F(ProgramEntryTest, NormalEndRemovesMouseSoundKeyboardTimerInThatOrder) {
    // The demo data set: headless with no input to come, the title leaves at once.
    program_ = std::string(KORVALD_BUILD_DIR) + "/GAME.122";
    EXPECT_EQ(Run({"-CDDATA"}), 0);
    EXPECT_EQ(ProgramServiceLog(), (Log{"+timer", "+keyboard", "+sound", "+mouse", "video restored", "-mouse",
                                        "-sound", "-keyboard", "-timer"}));
    EXPECT_EQ(platform::HostWorkingDirectory(), root_);  // the folder it was started from is given back
}

// A second run in the same process starts from the run's starting state: the picture palette the first
// run took is given back (the sanitized build's leak check sees a block lost here), and the second
// run installs and removes the same services in the same order.
TEST_F(ProgramEntryTest, ASecondRunInTheProcessGivesBackWhatTheFirstTook) {
    program_ = std::string(KORVALD_BUILD_DIR) + "/GAME.122";
    ASSERT_EQ(Run({"-CDDATA"}), 0);
    const Log first = ProgramServiceLog();
    ReleaseGameArchives();
    ProgramServiceLog().clear();
    EXPECT_EQ(Run({"-CDDATA"}), 0);
    EXPECT_EQ(ProgramServiceLog(), first);
}

// The settings file's write-back.
class SettingsWriteBackTest : public FileTest {
  protected:
    std::string ReadText() {
        const std::vector<uint8_t> bytes = ReadHostFile("KORVALD.INI");
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(SettingsWriteBackTest, FileWithoutIntroGainsPlayIntroNoAndKeepsEveryOtherByte) {
    const std::string original =
        "; the player's own note\r\n[Sound]\r\nCard=0\r\n\r\n[Options]\r\nSlowPalette=0\r\nOdd line";
    WriteHostFile("KORVALD.INI", original);
    int32_t slow = -1;
    EXPECT_TRUE(ReadAndMarkSettings(slow));  // PlayIntro absent: "Yes"
    EXPECT_EQ(slow, 0);
    const std::string text = ReadText();
    ASSERT_GE(text.size(), original.size());
    EXPECT_EQ(text.substr(0, original.size()), original);
    EXPECT_NE(text.find("[Intro]\r\nPlayIntro=No\r\n", original.size()), std::string::npos) << text;

    // Read again, the intro is no longer asked for and nothing changes.
    EXPECT_FALSE(ReadAndMarkSettings(slow));
    EXPECT_EQ(ReadText(), text);
}

TEST_F(SettingsWriteBackTest, PlayIntroValuesAndTheDefaults) {
    const struct {
        const char* value;
        bool request;
    } cases[] = {{"No", false}, {"no", false}, {"NO", false}, {"Yes", true}, {"", true}, {"Nope", true}};
    for (const auto& c : cases) {
        WriteHostFile("KORVALD.INI",
                      std::string("[Intro]\r\nPlayIntro=") + c.value + "\r\n[Sound]\r\nCard=0\r\n");
        int32_t slow = -1;
        EXPECT_EQ(ReadAndMarkSettings(slow), c.request) << c.value;
        EXPECT_EQ(slow, 1);
        EXPECT_EQ(ReadText(), "[Intro]\r\nPlayIntro=No\r\n[Sound]\r\nCard=0\r\n") << c.value;
    }
    // Without a settings file nothing is made.
    std::remove(HostPath("KORVALD.INI").c_str());
    int32_t slow = -1;
    EXPECT_TRUE(ReadAndMarkSettings(slow));
    EXPECT_EQ(slow, 1);
    EXPECT_FALSE(std::ifstream(HostPath("KORVALD.INI")).good());
}

TEST_F(SettingsWriteBackTest, SeventyKilobyteFileStaysWhole) {
    std::string original = "[PhoneBook]\r\n";
    for (int i = 0; original.size() < 70000; ++i)
        original += std::to_string(1000 + i) + "=Name|555-0100|0|1|2|x|0|0|\r\n";
    original += "[Sound]\r\nCard=0\r\n";
    WriteHostFile("KORVALD.INI", original);
    int32_t slow = -1;
    EXPECT_TRUE(ReadAndMarkSettings(slow));
    const std::string text = ReadText();
    ASSERT_GE(text.size(), original.size());
    EXPECT_EQ(text.substr(0, original.size()), original);
    EXPECT_NE(text.find("PlayIntro=No"), std::string::npos);
}

}  // namespace
