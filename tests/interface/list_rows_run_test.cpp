#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text_style.h"
#include "interface/text_print.h"
#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/sanitized_build.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_fonts.h"
#include "tools/lib/demo_set.h"

// Every list of the game's screens as a player meets them, in the real programs headless: the new
// missions' chooser, the sound controls' tracks, the save and load lists, the network join and host
// dialogs' games, players and scenarios, the serial settings' ports, interrupts, speeds, modem
// strings and call waiting, the phone book, and the serial host dialog's scenarios. Each capture is
// read line by line: the letters of every row stand on lines of their own, apart from the next row's
// by a blank line, within the row's own place at the list's row spacing for its font.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kScreenWidth = 320;
// The list's fill and the bar of its current row: every other colour inside the frame is a letter's.
constexpr uint8_t kListFill = 12;
constexpr uint8_t kCurrentRowBar = 140;
// The scroll arrows and slider take this many columns at a list's right edge while its rows do not
// fit.
constexpr int kScrollPartsWidth = 12;

// A list box on a captured screen: its frame (as the dialog places it), its print style, and how many
// rows it shows.
struct ShownList {
    const char* name;
    int x, y, width, height;
    uint32_t style;
    int rows;
};

// The lines from one list row to the next: the font's height and the style's line spacing, less one.
int RowSpacing(uint32_t style) {
    DemoContext context;
    std::string error;
    EXPECT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, context, error)) << error;
    const DemoLetterDesigns designs{context.smallLetters, context.largeLetters};
    const DemoFont fonts[] = {DemoFont::k6Point, DemoFont::k8Point, DemoFont::k3Point,
                              DemoFont::kLed,    DemoFont::kVcr,    DemoFont::kGrad6};
    const uint32_t slot = style & kPrintFontMask;
    EXPECT_TRUE(slot >= 1 && slot <= 6) << style;
    const FontDesign font = MakeDemoFontDesign(designs, fonts[std::clamp<uint32_t>(slot, 1, 6) - 1]);
    return font.height + MakePrintSetup(3, 0, style).lineSpacing - 1;
}

// The runs of lines of a list's inside that hold letters: first and last line of each, top down.
std::vector<std::pair<int, int>> InkedRuns(const platform::IndexedImage& screen, const ShownList& list) {
    std::vector<std::pair<int, int>> runs;
    for (int y = list.y + 1; y < list.y + list.height - 1; ++y) {
        bool inked = false;
        for (int x = list.x + 1; x < list.x + list.width - 1 - kScrollPartsWidth && !inked; ++x) {
            const uint8_t pixel = screen.pixels[static_cast<size_t>(y * kScreenWidth + x)];
            inked = pixel != kListFill && pixel != kCurrentRowBar;
        }
        if (!inked) continue;
        if (!runs.empty() && runs.back().second == y - 1) {
            runs.back().second = y;
        } else {
            runs.emplace_back(y, y);
        }
    }
    return runs;
}

// The list's rows as the capture shows them: as many runs of lettered lines as rows, each within the
// lines of its own row (the row's first line is y + 1 + row × spacing), so that a blank line parts
// every row's letters from the next row's.
void ExpectRowsApart(const platform::IndexedImage& screen, const ShownList& list) {
    SCOPED_TRACE(list.name);
    const int spacing = RowSpacing(list.style);
    const std::vector<std::pair<int, int>> runs = InkedRuns(screen, list);
    EXPECT_EQ(static_cast<int>(runs.size()), list.rows) << "rows whose letters run into each other";
    for (const auto& [first, last] : runs) {
        const int row = (first - (list.y + 1)) / spacing;
        const int row_top = list.y + 1 + row * spacing;
        EXPECT_LE(last, row_top + spacing - 1)
            << "the letters of row " << row << " (lines " << first << " to " << last
            << ") reach into the next row's, from line " << row_top + spacing;
    }
}

using Lines = std::vector<std::pair<int, std::string>>;

void AddKeys(Lines& lines, int at, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k)
        lines.emplace_back(at + 5 * static_cast<int>(k), std::string("key ") + text[k]);
}

// The options menu's buttons and those of the save and load dialogs.
constexpr const char* kOptionsLoad = "click left 160 75";
constexpr const char* kOptionsSave = "click left 160 85";
constexpr const char* kOptionsGameControls = "click left 160 107";
constexpr const char* kDialogAccept = "click left 130 162";

constexpr uint32_t kDialogLists = kPrintDialogFont;  // the single player's lists
constexpr uint32_t kSetupLists = kPrintDialogText;   // the multiplayer set-ups' lists

TEST(ListRowsRun, EveryListOfTheGamesScreensShowsItsRowsApart) {
    GamePrograms programs(kBuild);
    // The main menu's new missions (its first button), the third row chosen. Every capture is taken
    // with the pointer out of the lists.
    const int missions =
        programs.Start({}, AfterLogo("40 key enter\n90 move 0 199\n100 capture missions.png\n"
                                     "110 click left 100 54\n120 move 0 199\n"
                                     "130 capture missions_third.png\n140 quit\n"));
    // The serial menu's settings, and its phone book (dial) with two numbers.
    const std::string serial_settings = "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n";
    const int settings =
        programs.Start({}, SerialMenuScript(79) + "390 move 0 199\n400 capture settings.png\n420 quit\n",
                       "GAME.122", {}, serial_settings);
    const int phone_book = programs.Start(
        {"KORVALD_COM2=modem"},
        SerialMenuScript(46) + "390 move 0 199\n400 capture phone_book.png\n420 quit\n", "GAME.122", {},
        serial_settings +
            "[PhoneBook]\n1=KEL HQ|5551234|2f8|3|9600|T|0|0|\n2=ZUR POST|5559876|2f8|3|9600|T|0|0|\n");
    // A mission with sound (the sound controls open only then): its options' sound controls, a save
    // as "one", the save list with it, a save as "two", and the load list with both.
    programs.with_sound = true;
    Lines mission = {
        {400, "key escape"},
        {470, kOptionsGameControls},
        {540, "click left 160 142"},
        {590, "move 0 199"},
        {595, "capture sound.png"},
        {630, "click left 260 160"},  // done: back to the options
        {700, kOptionsSave},
        {780, kDialogAccept},
        {900, kOptionsSave},
        {950, "move 0 199"},
        {960, "capture save_list.png"},
        {990, kDialogAccept},
        {1120, kOptionsLoad},
        {1170, "move 0 199"},
        {1180, "capture load_list.png"},
        {1200, "quit"},
    };
    AddKeys(mission, 760, "one");
    AddKeys(mission, 970, "two");
    const int battle = programs.Start({}, AfterLogo(NewCampaignScript(OrderedScript(mission))));
    programs.with_sound = false;
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
    for (const int i : {missions, settings, phone_book, battle})
        EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);

    const auto in = [&](int program, const char* name) {
        return ReadScreenCapture(programs.Folder(program) + "/" + name);
    };
    for (const char* name : {"missions.png", "missions_third.png"})
        ExpectRowsApart(in(missions, name), {name, 52, 39, 216, 122, kDialogLists, 5});
    const platform::IndexedImage settings_screen = in(settings, "settings.png");
    ExpectRowsApart(settings_screen, {"ports", 19, 39, 80, 33, kSetupLists, 5});
    ExpectRowsApart(settings_screen, {"interrupts", 119, 39, 80, 33, kSetupLists, 5});
    ExpectRowsApart(settings_screen, {"speeds", 219, 39, 80, 33, kSetupLists, 5});
    ExpectRowsApart(settings_screen, {"modem strings", 34, 105, 251, 21, kSetupLists, 1});
    ExpectRowsApart(settings_screen, {"call waiting", 34, 152, 147, 27, kSetupLists, 4});
    ExpectRowsApart(in(phone_book, "phone_book.png"), {"phone book", 26, 50, 268, 87, kSetupLists, 2});
    ExpectRowsApart(in(battle, "sound.png"), {"tracks", 15, 81, 290, 72, kDialogLists, 11});
    ExpectRowsApart(in(battle, "save_list.png"), {"save list", 42, 47, 236, 74, kDialogLists, 2});
    ExpectRowsApart(in(battle, "load_list.png"), {"load list", 42, 47, 236, 104, kDialogLists, 2});
}

// The set-up dialogs of a network game (the joiner's games and players, the host's players and
// scenarios) and of a serial game over the cable (the host's scenarios).
TEST(ListRowsRun, TheMultiplayerSetUpListsShowTheirRowsApart) {
    GamePrograms programs(kBuild);
    const std::vector<uint16_t> ports = FreeUdpPorts(1);
    const std::string network_clock = programs.SharedClock(2);
    const char* const addresses[2] = {"127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 2; ++i) {
        Lines lines = LinesOfScript(MultiplayerMenuScript() +
                                    NetworkSetupScript(i == 0 ? nullptr : "two", 201, 2200, 2000));
        lines.emplace_back(1490, "move 0 199");
        lines.emplace_back(1500, "capture setup.png");
        lines.emplace_back(1520, "quit");
        programs.Start(
            GamePrograms::NetworkSettings(addresses[i], addresses[1 - i], ports[0], network_clock.c_str()),
            OrderedScript(lines));
    }
    const std::string serial_clock = programs.SharedClock(2);
    const std::string cable = "tcp:" + std::to_string(FreeTcpPorts(1).front());
    for (int i = 0; i < 2; ++i) {
        Lines lines = LinesOfScript(SerialMenuScript(68));
        if (i == 1) lines.back().first += 40;
        lines.emplace_back(1490, "move 0 199");
        lines.emplace_back(1500, "capture setup.png");
        lines.emplace_back(1520, "quit");
        programs.Start({"KORVALD_COM2=" + cable, "KORVALD_CLOCK=" + serial_clock}, OrderedScript(lines),
                       "GAME.122", {}, "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n");
    }
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);
    const platform::IndexedImage host = ReadScreenCapture(programs.Folder(0) + "/setup.png");
    const platform::IndexedImage joiner = ReadScreenCapture(programs.Folder(1) + "/setup.png");
    const platform::IndexedImage serial_host = ReadScreenCapture(programs.Folder(2) + "/setup.png");
    ExpectRowsApart(joiner, {"games", 21, 63, 160, 27, kSetupLists, 1});
    ExpectRowsApart(joiner, {"joiner's players", 192, 63, 106, 27, kSetupLists, 2});
    ExpectRowsApart(host, {"host's players", 21, 37, 106, 27, kSetupLists, 2});
    ExpectRowsApart(host, {"network scenarios", 136, 37, 162, 27, kSetupLists, 4});
    ExpectRowsApart(serial_host, {"serial scenarios", 69, 68, 182, 27, kSetupLists, 4});
}

}  // namespace
