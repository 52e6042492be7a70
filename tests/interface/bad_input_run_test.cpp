#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/text_window.h"
#include "platform/png_file.h"
#include "platform/shared_clock.h"

#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// What a player may get wrong, each given to the game program as the player would: every case gives
// a clear message or the refusal it names, ends with its exit code or goes on, and keeps every file
// that was already there as it was.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int64_t kNanosecondsPerTick = 1000000000 / 60;

// The first mission's options menu, its save dialog, a name typed and the dialog's save button; the
// answer's box is captured, then closed, and the game resumes.
const std::string kSaveInTheMission = NewCampaignScript(
    "820 key escape\n900 click left 160 85\n980 key o\n985 key n\n990 key e\n"
    "1020 click left 130 162\n1080 capture ANSWER.PNG\n1100 key enter\n"
    "1140 click left 100 139\n1300 quit\n");

class BadInputRunTest : public RunFolderTest {
  protected:
    struct Outcome {
        int code = -1;
        std::string output;
    };
    // The game of folder `name` run with the script; `shell` goes before the program in its shell
    // (limits, signals); `clock` is its KORVALD_CLOCK.
    Outcome Run(const std::string& name, const std::string& script, const std::string& arguments = "",
                const std::string& shell = "", const std::string& clock = "virtual") const {
        const std::string folder = dir_ + "/" + name;
        std::ofstream(folder + "/input.txt") << AfterLogo(script);
        const std::string command = "cd " + folder + " && " + shell +
                                    " env KORVALD_VIDEO=headless KORVALD_CLOCK=" + clock +
                                    " KORVALD_INPUT=" + folder + "/input.txt ./GAME.122 -CDDATA " +
                                    arguments + " >output.txt 2>&1 </dev/null";
        const int status = std::system(("(" + command + ")").c_str());
        Outcome run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadTextFile(folder + "/output.txt");
        return run;
    }
    std::string Folder(const std::string& name) const { return dir_ + "/" + name; }
};

TEST_F(BadInputRunTest, SettingsFileMissingOrReadOnly) {
    // No settings file: the message, exit code 0, and no file made; the script's keys do not hold the
    // program (before its clock runs, no key can come).
    MakeGameFolder(kBuild, dir_, "none");
    fs::remove(Folder("none") + "/KORVALD.INI");
    Outcome run = Run("none", "30 key up\n40 key enter\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "Run SETUP program first.\n\n");
    EXPECT_FALSE(fs::exists(Folder("none") + "/KORVALD.INI"));

    // A settings file the player made read-only: the game plays and the game speed changes in the
    // game controls, but the file stays byte for byte.
    MakeGameFolder(kBuild, dir_, "kept");
    const std::string settings = Folder("kept") + "/KORVALD.INI";
    const std::string before = ReadTextFile(settings);
    ASSERT_EQ(chmod(settings.c_str(), 0444), 0);
    run = Run("kept", NewCampaignScript("820 key escape\n880 click left 160 107\n940 key right\n"
                                        "980 click left 160 160\n1040 click left 100 139\n1300 quit\n"));
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(ReadTextFile(settings), before);
    EXPECT_FALSE(fs::exists(settings + ".tmp"));
}

TEST_F(BadInputRunTest, AnUnknownSwitchIsPassedOver) {
    MakeGameFolder(kBuild, dir_, "game");
    const Outcome run = Run("game", NewCampaignScript("400 capture BATTLE.PNG\n500 quit\n"), "-FOO /BAR");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(Folder("game") + "/BATTLE.PNG")) << "the mission played";
}

TEST_F(BadInputRunTest, SavedGamesCutShortOrOnAFullDiscLoseNothing) {
    // A saved game made in the first mission.
    MakeGameFolder(kBuild, dir_, "made");
    ASSERT_EQ(Run("made", kSaveInTheMission).code, 0);
    const std::string saved = ReadTextFile(Folder("made") + "/SAVEGAME.000");
    ASSERT_GT(saved.size(), 20000u);

    // Cut short: the load is refused with its box, the menu stays, and the file is left as it was.
    MakeGameFolder(kBuild, dir_, "cut");
    const std::string cut = saved.substr(0, saved.size() / 2);
    std::ofstream(Folder("cut") + "/SAVEGAME.000", std::ios::binary) << cut;
    const Outcome load = Run("cut",
                             "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n"
                             "120 click left 130 162\n600 capture ANSWER.PNG\n700 quit\n");
    EXPECT_EQ(load.code, 0) << load.output;
    EXPECT_EQ(ReadTextFile(Folder("cut") + "/SAVEGAME.000"), cut);

    // A disc that fills while the game saves (the files the game writes may hold no more than 40 KB):
    // the save is refused with its box, the game goes on, the earlier saved game stays whole and no
    // part of the new one is left behind.
    MakeGameFolder(kBuild, dir_, "full");
    std::ofstream(Folder("full") + "/SAVEGAME.000", std::ios::binary) << saved;
    const Outcome full = Run("full", kSaveInTheMission, "", "trap '' XFSZ; ulimit -f 40;");
    EXPECT_EQ(full.code, 0) << full.output;
    EXPECT_EQ(ReadTextFile(Folder("full") + "/SAVEGAME.000"), saved);
    EXPECT_FALSE(fs::exists(Folder("full") + "/SAVEGAME.001"));
    // The refusal's box is on the screen where the good save showed none.
    EXPECT_NE(ReadTextFile(Folder("full") + "/ANSWER.PNG"), ReadTextFile(Folder("made") + "/ANSWER.PNG"));
    EXPECT_TRUE(fs::exists(Folder("cut") + "/ANSWER.PNG"));
}

// A saved game of the first mission with its teams formed (made by kvtool, which plays the mission
// headless as the game does), damaged where a load could once take it and crash later: a team without
// its team type, a team of no side there can be, the logic list naming an object twice. Each is
// refused from the main menu with the load's box, the menu comes back, the file stays as it was, and
// the program goes on to its end; the undamaged file loads and plays on past the frames where the
// damaged one failed.
TEST_F(BadInputRunTest, ADamagedSavedGameIsRefusedBeforeItCanCrashTheGame) {
    const std::string made = dir_ + "/made.sav";
    const std::string command = kBuild + "/kvtool scenario run SCG01EA --data=" + kBuild +
                                " --frames=1200 --save=1200:" + made + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string saved = ReadTextFile(made);
    ASSERT_GT(saved.size(), 20000u);
    const auto u32 = [&saved](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(saved[at]) |
                                     static_cast<uint8_t>(saved[at + 1]) << 8 |
                                     static_cast<uint8_t>(saved[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(saved[at + 3])) << 24);
    };
    // The first team's record, and the logic list.
    const uint32_t kSizes[15] = {1751, 159, 69, 29, 178, 46, 134, 60, 167, 30, 30, 30, 38, 172, 28};
    size_t at = 53 + 1 + 4 + 1432;
    const uint32_t cells = u32(at);
    at += 4;
    for (uint32_t i = 0; i < cells; ++i) at += 2 + 4 + 33 + ((saved[at + 6] & 0x10) != 0 ? 4 : 0);
    size_t team = 0;
    for (int32_t pool = 0; pool < 15; ++pool) {
        if (pool == 2) team = at + 4 + 8;
        at += 4 + size_t{u32(at)} * (8 + kSizes[pool]);
    }
    const size_t logic = at;
    ASSERT_GT(u32(team - 12), 0u) << "the mission has a team";
    ASSERT_GE(u32(logic), 2u);
    const auto put = [](std::string& file, size_t where, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[where + i] = static_cast<char>(value >> (8 * i));
    };
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"no_team_type", team + 12, 0},                   // the team's type, as no Target
        {"team_side_past_the_sides", team + 16, 10},      // one past the last side
        {"logic_list_twice", logic + 8, u32(logic + 4)},  // its second entry the first again
    };
    const std::string script =
        "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n120 click left 130 162\n"
        "300 capture ANSWER.PNG\n400 key enter\n500 capture AFTER.PNG\n8000 quit\n";
    MakeGameFolder(kBuild, dir_, "good");
    std::ofstream(Folder("good") + "/SAVEGAME.000", std::ios::binary) << saved;
    const Outcome good = Run("good", script);
    EXPECT_EQ(good.code, 0) << good.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = saved;
        put(damaged, c.at, c.value);
        MakeGameFolder(kBuild, dir_, c.name);
        std::ofstream(Folder(c.name) + "/SAVEGAME.000", std::ios::binary) << damaged;
        const Outcome load = Run(c.name, script);
        EXPECT_EQ(load.code, 0) << load.output;
        EXPECT_NE(load.output.find("The saved mission could not be loaded."), std::string::npos)
            << load.output;
        EXPECT_EQ(ReadTextFile(Folder(c.name) + "/SAVEGAME.000"), damaged);
        // The main menu again, where the good file showed its mission.
        EXPECT_TRUE(ReadTextFile(Folder(c.name) + "/AFTER.PNG") !=
                    ReadTextFile(Folder("good") + "/AFTER.PNG"));
    }
}

// The file error prompt as the player sees it in a captured frame: text window 1 of the screen,
// held against its golden picture with the colours the display showed, and readable (more than one
// colour inside the frame).
void ExpectThePrompt(const std::string& capture) {
    platform::IndexedImage screen;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(capture, screen, &error)) << capture << ": " << error;
    ASSERT_EQ(screen.width * screen.height, 320 * 200);
    const TextWindow& frame = kInitialTextWindows[1];
    platform::IndexedImage window;
    window.width = frame.width * kTextWindowColumnPixels;
    window.height = frame.height;
    window.palette = screen.palette;
    std::set<std::array<uint8_t, 3>> colours;
    for (int y = frame.y; y < frame.y + window.height; ++y) {
        for (int x = frame.x * kTextWindowColumnPixels; x < (frame.x + frame.width) * kTextWindowColumnPixels;
             ++x) {
            const uint8_t pixel = screen.pixels[static_cast<size_t>(y * screen.width + x)];
            window.pixels.push_back(pixel);
            const uint8_t* rgb = &screen.palette[pixel * 3u];
            colours.insert({rgb[0], rgb[1], rgb[2]});
        }
    }
    EXPECT_GE(colours.size(), 2u) << "the prompt is not to be seen";
    const std::string golden =
        std::string(KORVALD_DEMO_DATA) + "/../../tests/interface/golden/file_error_prompt.png";
    const char* update = std::getenv("KORVALD_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') {
        ASSERT_TRUE(platform::WritePngFile(golden, window));
        return;
    }
    platform::IndexedImage expected;
    ASSERT_TRUE(platform::ReadPngFile(golden, expected, &error)) << golden << ": " << error;
    std::vector<uint8_t> made, wanted;
    ASSERT_TRUE(platform::EncodePng(window, made));
    ASSERT_TRUE(platform::EncodePng(expected, wanted));
    if (made != wanted) platform::WritePngFile(capture + ".window.png", window);
    EXPECT_TRUE(made == wanted) << "the prompt differs from its golden picture";
}

TEST_F(BadInputRunTest, ADataFolderWithoutItsTheatersArchiveNamesItAndEnds) {
    // The data folder is the set's, less the first mission's theater archive: the mission's start
    // stops at the file error prompt on the screen, which names the archive; Esc ends the program with
    // its code, the settings file as it was.
    MakeGameFolder(kBuild, dir_, "game");
    const std::string data = Folder("game") + "/DATA";
    fs::remove(data);
    fs::create_directory(data);
    for (const auto& entry : fs::directory_iterator(kBuild + "/DATA")) {
        if (entry.path().filename() != "TEMPERAT.MIX")
            fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    const std::string settings = ReadTextFile(Folder("game") + "/KORVALD.INI");
    const Outcome run = Run("game", NewCampaignScript("400 capture PROMPT.PNG\n450 key escape\n"
                                                      "460 capture BATTLE.PNG\n500 quit\n"));
    EXPECT_EQ(run.code, 255) << run.output;
    ExpectThePrompt(Folder("game") + "/PROMPT.PNG");
    EXPECT_EQ(ReadTextFile(Folder("game") + "/KORVALD.INI"), settings);
    EXPECT_FALSE(fs::exists(Folder("game") + "/BATTLE.PNG")) << "no mission on a map without its ground";

    // The player puts the archive back while the prompt waits and presses a key: the open is tried
    // again and the mission plays. The test holds the game's clock (shared with it) at tick 500, between
    // the prompt's capture and the key, while it puts the archive in place.
    const std::string clock = dir_ + "/clock";
    ASSERT_TRUE(platform::CreateSharedClock(clock, 2));
    fs::remove(Folder("game") + "/PROMPT.PNG");
    Outcome again;
    std::thread game([&] {
        again = Run(
            "game",
            NewCampaignScript("400 capture PROMPT.PNG\n600 key space\n800 capture BATTLE.PNG\n900 quit\n"),
            "", "", "shared:" + clock);
    });
    {
        platform::SharedClockMember player(clock);
        EXPECT_TRUE(player.Joined());
        constexpr long kPutBack = 500;
        const long tick = kLogoTicks + kCampaignStartTicks + kFirstFactionMoviesTicks + kPutBack;
        player.Wait(tick * kNanosecondsPerTick + 1);
        EXPECT_TRUE(fs::exists(Folder("game") + "/PROMPT.PNG")) << "the prompt waits";
        fs::create_symlink(kBuild + "/DATA/TEMPERAT.MIX", data + "/TEMPERAT.MIX");
    }
    game.join();
    EXPECT_EQ(again.code, 0) << again.output;
    ExpectThePrompt(Folder("game") + "/PROMPT.PNG");
    EXPECT_TRUE(fs::exists(Folder("game") + "/BATTLE.PNG"));
    EXPECT_NE(ReadTextFile(Folder("game") + "/BATTLE.PNG"), ReadTextFile(Folder("game") + "/PROMPT.PNG"));
}

}  // namespace
