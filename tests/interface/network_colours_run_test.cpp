#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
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

// The colours and sides players choose in the network set-up, as every machine shows them later: a
// chat line typed in the battle shows on the other machine in its sender's colour, and the score table
// at the round's end writes each player's row in that player's colour. Each machine is a GAME.122 of
// its own, headless, on a loopback address of its own, on one shared clock.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kScreenWidth = 320;

// The lines of an input script as (tick, action) pairs, to be merged with others by OrderedScript.
std::vector<std::pair<int, std::string>> ScriptLines(const std::string& script) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        lines.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    return lines;
}

// The palette entries a capture uses inside a rectangle, with how many pixels each.
std::vector<int> InkCounts(const platform::IndexedImage& image, int x0, int y0, int x1, int y1) {
    std::vector<int> counts(256, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[image.pixels[static_cast<size_t>(y * kScreenWidth + x)]];
    return counts;
}

// A whole-screen capture; one that cannot be read fails the test and reads as a blank screen.
platform::IndexedImage Capture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    if (image.width != kScreenWidth || image.height != 200) {
        ADD_FAILURE() << path << " is " << image.width << " x " << image.height;
        image.width = kScreenWidth;
        image.height = 200;
        image.pixels.assign(kScreenWidth * 200, 0);
    }
    return image;
}

// The outline every message line is drawn with, whoever's it is.
constexpr int kOutline = 12;

// The palette entries the glyphs of a message line in a player colour are shaded with.
std::set<uint8_t> MessageInks(int color) {
    const PrintSetup setup = MakePrintSetup(PlayerTextColorOf(color), 0, kPrintMessageLine);
    std::set<uint8_t> inks = {setup.colours[1]};
    for (int k = 4; k < 16; ++k) inks.insert(setup.colours[k]);
    inks.erase(kOutline);
    return inks;
}

// The join dialog's colour box `color` and its side buttons, where a player clicks them.
std::string ColorClick(int color) { return "click left " + std::to_string(149 + 10 * color + 5) + " 46"; }
std::string SideClick(int side) { return side == 0 ? "click left 164 35" : "click left 194 35"; }

// The host (machine 0, colour 2, the first side) and a joiner ("two", colour 4, the second side) set a
// game up, each choosing its colour and side in the join dialog before it hosts or joins. In the battle
// the joiner sends the host a line of its own (F1, the host's private line), the host answers everyone
// (F4); then the joiner gives up, and both machines show the round's score table.
TEST(NetworkColoursRunTest, ChosenColoursShowInTheOtherMachinesChatLineAndScoreTable) {
    constexpr int kGameStart = 2200;
    constexpr int kChat = 2700;
    constexpr int kChatShown = kChat + 60;
    constexpr int kGiveUp = kChat + 120;
    constexpr int kTable = 4700;
    const int colors[2] = {2, 4};
    GamePrograms programs(kBuild);
    const std::vector<uint16_t> ports = FreeUdpPorts(1);
    const std::string clock = programs.SharedClock(2);
    const char* const addresses[2] = {"127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<int, std::string>> lines = ScriptLines(
            MultiplayerMenuScript() + NetworkSetupScript(i == 0 ? nullptr : "two", 201, kGameStart, 2000));
        lines.emplace_back(360, ColorClick(colors[i]));
        lines.emplace_back(370, SideClick(i));
        lines.emplace_back(kChat - 100, "capture before.png");
        const std::string key = i == 0 ? "f4" : "f1";
        const std::string text = i == 0 ? "yo" : "hi";
        lines.emplace_back(kChat + 20 * i, "key " + key);
        for (size_t k = 0; k < text.size(); ++k)
            lines.emplace_back(kChat + 20 * i + 2 + static_cast<int>(k), std::string("key ") + text[k]);
        lines.emplace_back(kChat + 20 * i + 8, "key enter");
        lines.emplace_back(kChatShown, "capture chat.png");
        if (i == 1) {
            // R asks whether to give up, Enter answers yes.
            lines.emplace_back(kGiveUp, "key r");
            lines.emplace_back(kGiveUp + 30, "key enter");
        }
        lines.emplace_back(kTable, "capture table.png");
        lines.emplace_back(kTable + 20, "key space");
        lines.emplace_back(kTable + 100, "quit");
        programs.Start(GamePrograms::NetworkSettings(addresses[i], addresses[1 - i], ports[0], clock.c_str()),
                       OrderedScript(lines));
    }
    ASSERT_TRUE(programs.WaitAll(kSanitizedBuild ? 900 : 120));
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
        const platform::IndexedImage before = Capture(programs.Folder(i) + "/before.png");
        const platform::IndexedImage chat = Capture(programs.Folder(i) + "/chat.png");
        // Each machine looks at its own forces as the battle begins: the first side's heavy vehicles
        // in the host's colour, the second side's light ones in the joiner's.
        ExpectGoldenRectangle(before, 0, 8, kScreenWidth, 192, std::string("network_start_") + machines[i]);
        // The other machine's line, and nothing else, came onto the message line: in the sender's
        // colour (the outline aside), not in this machine's own.
        const std::set<uint8_t> sender = MessageInks(colors[1 - i]);
        EXPECT_NE(sender, MessageInks(colors[i]));
        const std::vector<int> was = InkCounts(before, 0, 9, 60, 17), is = InkCounts(chat, 0, 9, 60, 17);
        int shown = 0;
        for (int k = 0; k < 256; ++k) {
            if (k == kOutline || is[k] <= was[k]) continue;
            EXPECT_TRUE(sender.contains(static_cast<uint8_t>(k))) << "entry " << k;
            shown += is[k] - was[k];
        }
        EXPECT_GT(shown, 20);
        ExpectGoldenRectangle(chat, 0, 9, 60, 8, std::string("network_chat_on_") + machines[i]);
        tables[i] = Capture(programs.Folder(i) + "/table.png");
    }

    // The same table on both machines: the host's row, then the joiner's, each name in its player's
    // colours; nothing under them.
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
}

}  // namespace
