#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text_style.h"
#include "interface/multiplayer_score.h"
#include "interface/multiplayer_state.h"
#include "interface/text_print.h"
#include "platform/png_file.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/sanitized_build.h"

// The colours and sides players choose in a network or a serial game's set-up, as both machines show
// them later: each player's forces in its colour, a chat line typed in the battle on the other machine
// in its sender's colour, and the score table at the round's end with each player's row in that
// player's colour. Each machine is a GAME.122 of its own, headless, on one shared clock with the other.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kScreenWidth = 320;

// The palette entries a capture uses inside a rectangle, with how many pixels each.
std::vector<int> InkCounts(const platform::IndexedImage& image, int x0, int y0, int x1, int y1) {
    std::vector<int> counts(256, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[image.pixels[static_cast<size_t>(y * kScreenWidth + x)]];
    return counts;
}

// The outline every message line is drawn with, whoever's it is.
constexpr int kOutline = 12;

// The palette entries the glyphs of a message line in a text colour are shaded with.
std::set<uint8_t> MessageInks(int text_colour) {
    const PrintSetup setup = MakePrintSetup(text_colour, 0, kPrintMessageLine);
    std::set<uint8_t> inks = {setup.colours[1]};
    for (int k = 4; k < 16; ++k) inks.insert(setup.colours[k]);
    inks.erase(kOutline);
    return inks;
}

// What a host (machine 0) and the player who joined it (machine 1) do once their battle runs: each
// captures its view, then the joiner sends a line (F1) and the host one (F4), both capture the message
// line, the joiner gives up (R asks, Enter answers yes), and both capture the round's score table and
// leave.
void AddBattleLines(std::vector<std::pair<int, std::string>>& lines, int machine, int chat, int table) {
    lines.emplace_back(chat - 100, "capture before.png");
    const int at = chat + 20 * machine;
    const std::string text = machine == 0 ? "yo" : "hi";
    lines.emplace_back(at, machine == 0 ? "key f4" : "key f1");
    for (size_t k = 0; k < text.size(); ++k)
        lines.emplace_back(at + 2 + static_cast<int>(k), std::string("key ") + text[k]);
    lines.emplace_back(at + 8, "key enter");
    lines.emplace_back(chat + 60, "capture chat.png");
    if (machine == 1) {
        lines.emplace_back(chat + 120, "key r");
        lines.emplace_back(chat + 150, "key enter");
    }
    lines.emplace_back(table, "capture table.png");
    lines.emplace_back(table + 20, "key space");
    lines.emplace_back(table + 100, "quit");
}

// What the two machines of AddBattleLines showed, the host having chosen colours[0] and the joiner
// colours[1]: both ended cleanly and in step; each machine's view as the battle began is its golden
// picture (`game`_start_host, `game`_start_joiner); each showed the other's line, and nothing else
// came onto its message line, in the sender's colours (the outline aside), not in its own (a network
// battle prints a player's line in the text colour of its player colour, a serial battle's frame step
// in the colour of the player colour's number itself: `number_as_text_colour`); and both
// showed the same score table, the host's row and then the joiner's, each name in its player's
// colours and nothing under them.
void ExpectChosenColoursShown(const GamePrograms& programs, const int colors[2], const std::string& game,
                              bool number_as_text_colour) {
    const auto chat_inks = [&](int color) {
        return MessageInks(number_as_text_colour ? color : PlayerTextColorOf(color));
    };
    for (int i = 0; i < 2; ++i) EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);
    const std::vector<std::string> host_log = FrameLines(programs.Log(0)),
                                   joiner_log = FrameLines(programs.Log(1));
    EXPECT_GT(std::min(host_log.size(), joiner_log.size()), 100u);
    for (size_t f = 0; f < std::min(host_log.size(), joiner_log.size()); ++f)
        ASSERT_EQ(host_log[f], joiner_log[f]) << "the machines part at frame line " << f + 1;

    const char* const machines[2] = {"host", "joiner"};
    platform::IndexedImage tables[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string(machines[i]) + " in " + programs.Folder(i));
        const platform::IndexedImage before = ReadScreenCapture(programs.Folder(i) + "/before.png");
        const platform::IndexedImage chat = ReadScreenCapture(programs.Folder(i) + "/chat.png");
        ExpectGoldenRectangle(before, 0, 8, kScreenWidth, 192, game + "_start_" + machines[i]);
        const std::set<uint8_t> sender = chat_inks(colors[1 - i]);
        EXPECT_NE(sender, chat_inks(colors[i]));
        const std::vector<int> was = InkCounts(before, 0, 9, 60, 17), is = InkCounts(chat, 0, 9, 60, 17);
        int shown = 0;
        for (int k = 0; k < 256; ++k) {
            if (k == kOutline || is[k] <= was[k]) continue;
            EXPECT_TRUE(sender.contains(static_cast<uint8_t>(k))) << "entry " << k;
            shown += is[k] - was[k];
        }
        EXPECT_GT(shown, 20);
        ExpectGoldenRectangle(chat, 0, 9, 60, 8, game + "_chat_on_" + machines[i]);
        tables[i] = ReadScreenCapture(programs.Folder(i) + "/table.png");
    }

    EXPECT_EQ(tables[1].pixels, tables[0].pixels);
    const uint8_t background = tables[0].pixels[150 * kScreenWidth + 20];
    for (int row = 0; row < 3; ++row) {
        const std::vector<int> inks = InkCounts(tables[0], 15, 41 + 12 * row, 100, 51 + 12 * row);
        std::set<uint8_t> allowed;
        if (row < 2) {
            const uint8_t* const map = MultiplayerScoreColours(colors[row]);
            for (int k = 1; k < 16; ++k)
                if (map[k] != 0) allowed.insert(map[k]);
        }
        int inked = 0;
        for (int k = 0; k < 256; ++k) {
            if (k == background || inks[k] == 0) continue;
            EXPECT_TRUE(allowed.contains(static_cast<uint8_t>(k))) << "row " << row << " entry " << k;
            inked += inks[k];
        }
        if (row < 2) {
            EXPECT_GT(inked, 10) << "row " << row;
        }
    }
    // Each row's letters show the colour its player played, as the battle showed that colour.
    const platform::IndexedImage battle = ReadScreenCapture(programs.Folder(0) + "/before.png");
    for (int row = 0; row < 2; ++row) {
        const size_t ink = MultiplayerScoreColours(colors[row])[14];
        const size_t played = PlayerColorSwatch[colors[row]];
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(tables[0].palette[ink * 3 + k], battle.palette[played * 3 + k])
                << "row " << row << " colour " << colors[row] << " component " << k;
    }
    // The columns have headings above the first row: the names', the wins' and the rounds'.
    for (const int column : {15, 118, 225}) {
        const std::vector<int> heading = InkCounts(tables[0], column, 32, column + 40, 40);
        int lettered = 0;
        for (int k = 0; k < 256; ++k)
            if (k != background) lettered += heading[k];
        EXPECT_GT(lettered, 15) << "no heading at x " << column;
    }
}

// The host (colour 2, the first side: heavy vehicles) and a joiner ("two", colour 4, the second side:
// light ones) set a network game up, each choosing its colour and side in the join dialog before it
// hosts or joins.
TEST(MultiplayerColoursRunTest, ANetworkGameShowsTheColoursAndSidesChosenOnEveryMachine) {
    constexpr int kGameStart = 2200;
    const int colors[2] = {2, 4};
    GamePrograms programs(kBuild);
    const std::vector<uint16_t> ports = FreeUdpPorts(1);
    const std::string clock = programs.SharedClock(2);
    const char* const addresses[2] = {"127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines = LinesOfScript(
            MultiplayerMenuScript() + NetworkSetupScript(i == 0 ? nullptr : "two", 201, kGameStart, 2000));
        // The join dialog's colour boxes, box j at x 149 + 10 j, and its side buttons.
        lines.emplace_back(360, "click left " + std::to_string(154 + 10 * colors[i]) + " 46");
        lines.emplace_back(370, i == 0 ? "click left 164 35" : "click left 194 35");
        AddBattleLines(lines, i, 2700, 4700);
        programs.Start(GamePrograms::NetworkSettings(addresses[i], addresses[1 - i], ports[0], clock.c_str()),
                       OrderedScript(lines));
    }
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
    ExpectChosenColoursShown(programs, colors, "network", false);
}

// Over the null-modem cable the host (Nora, colour 1, the second side) and the other player (Nomad,
// colour 5, the first side) choose in their setup dialogs, the host's boxes at x 232 and y 41, the other's at
// x 160 and y 48. The second machine chooses the cable a little later and so joins the first.
TEST(MultiplayerColoursRunTest, ASerialGameShowsTheColoursAndSidesChosenOnBothMachines) {
    const int colors[2] = {1, 5};
    GamePrograms programs(kBuild);
    const std::string clock = programs.SharedClock(2);
    const std::string cable = "tcp:" + std::to_string(FreeTcpPorts(1).front());
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines = LinesOfScript(SerialMenuScript(68));
        if (i == 1) lines.back().first += 40;
        // "Noname" becomes "Nora" and "Nomad".
        if (i == 0) {
            AddEdit(lines, 1100, 140, 33, 4, "ra");
        } else {
            AddEdit(lines, 1100, 180, 29, 4, "mad");
        }
        const int boxes_x = i == 0 ? 232 : 160, boxes_y = i == 0 ? 44 : 51;
        lines.emplace_back(1200, "click left " + std::to_string(boxes_x + 5 + 10 * colors[i]) + " " +
                                     std::to_string(boxes_y));
        // The side buttons stand 12 above the boxes, the second 32 to the right of the first.
        lines.emplace_back(1210, "click left " + std::to_string(boxes_x + (i == 0 ? 47 : 15)) + " " +
                                     std::to_string(boxes_y - 11));
        // Both click the host dialog's start: the other dialog has no such button.
        lines.emplace_back(2000, "click left 103 135");
        AddBattleLines(lines, i, 2700, 4700);
        programs.Start({"KORVALD_COM2=" + cable, "KORVALD_CLOCK=" + clock}, OrderedScript(lines), "GAME.122",
                       {}, "\n[SerialDefaults]\nPort=2f8\nIRQ=3\nBaud=9600\n");
    }
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
    ExpectChosenColoursShown(programs, colors, "serial", true);
}

// The host of a network game turns the computer players on (the opponents' button) and chooses colour
// 2, the joiner colour 4. Some thousand frames into the battle the computer side taunts the players:
// each machine shows the same line on its message line, in the text colour of a player colour that
// no human player chose.
TEST(MultiplayerColoursRunTest, AComputerSideTauntsBothPlayersInItsOwnColour) {
    constexpr int kGameStart = 2200;
    // Captures over the ticks the first taunt comes and goes in.
    constexpr int kFirstLook = 6200, kLastLook = 7400, kLookStep = 200;
    const int colors[2] = {2, 4};
    GamePrograms programs(kBuild);
    const std::vector<uint16_t> ports = FreeUdpPorts(1);
    const std::string clock = programs.SharedClock(2);
    const char* const addresses[2] = {"127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines = LinesOfScript(
            MultiplayerMenuScript() + NetworkSetupScript(i == 0 ? nullptr : "two", 201, kGameStart, 2000));
        lines.emplace_back(360, "click left " + std::to_string(154 + 10 * colors[i]) + " 46");
        if (i == 0) lines.emplace_back(500, "click left 211 111");  // no opponents: computer players
        for (int t = kFirstLook; t <= kLastLook; t += kLookStep)
            lines.emplace_back(t, "capture look" + std::to_string(t) + ".png");
        lines.emplace_back(kLastLook + 20, "quit");
        programs.Start(GamePrograms::NetworkSettings(addresses[i], addresses[1 - i], ports[0], clock.c_str()),
                       OrderedScript(lines));
    }
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);

    // The message line of each look: the player colours whose text shades it holds, with their pixels.
    const auto colours_on_line = [](const platform::IndexedImage& look) {
        const std::vector<int> inks = InkCounts(look, 0, 9, 160, 17);
        std::vector<int> counts;
        for (int color = 0; color < kPlayerColorCount; ++color) {
            int count = 0;
            for (const uint8_t k : MessageInks(PlayerTextColorOf(color))) count += inks[k];
            counts.push_back(count);
        }
        return counts;
    };
    int seen = 0;
    for (int t = kFirstLook; t <= kLastLook; t += kLookStep) {
        SCOPED_TRACE("tick " + std::to_string(t) + " in " + programs.Folder(0));
        const std::string name = "/look" + std::to_string(t) + ".png";
        const platform::IndexedImage host = ReadScreenCapture(programs.Folder(0) + name);
        const platform::IndexedImage joiner = ReadScreenCapture(programs.Folder(1) + name);
        const std::vector<int> counts = colours_on_line(host);
        EXPECT_EQ(colours_on_line(joiner), counts);
        const int shown =
            static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }));
        if (shown == 0) continue;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(counts[static_cast<size_t>(colors[0])], 0);
        EXPECT_EQ(counts[static_cast<size_t>(colors[1])], 0);
        if (seen++ == 0) {
            ExpectGoldenRectangle(host, 0, 9, 160, 8, "computer_taunt_on_host");
            ExpectGoldenRectangle(joiner, 0, 9, 160, 8, "computer_taunt_on_joiner");
        }
    }
    EXPECT_GT(seen, 0) << "no taunt came";
}

}  // namespace
