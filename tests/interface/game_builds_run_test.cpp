#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "world/game_check.h"

// The five builds of the game program, each run as a player runs it: every build starts the first
// mission through the main menu and plays 2,000 frames of it. Where the builds' rules differ, the
// difference shows at the frame (or in the count) the rule names; where no rule differs, the game
// checks of every frame are the same in every build.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr const char* kPrograms[] = {"GAME.122", "GAME.120", "GAME.119", "GAME.118", "GAME.107"};
constexpr int kFrames = 2000;

// The frame lines of a check log ("FRAME CHECK"); the closing census line is not a frame.
std::vector<std::string> FrameLines(const std::string& path) {
    std::vector<std::string> lines = FileLines(path);
    std::erase_if(lines, [](const std::string& line) { return line.rfind("player ", 0) == 0; });
    return lines;
}

// The number of the first frame at which two logs differ (the frame after the shorter one's last when
// one is the start of the other); -1 when they are the same.
int FirstDifferentFrame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return std::stoi(a[i]);
    }
    if (a.size() == b.size()) return -1;
    return common == 0 ? 0 : std::stoi(a[common - 1]) + 1;
}

// A rectangle of the screen, both corners included.
struct ScreenArea {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr ScreenArea kWholeScreen = {0, 0, 319, 199};

// The pixels of two pictures of one size that differ inside `area`, and the rectangle that holds them.
struct PictureDifference {
    int count = 0;
    int left = 320, top = 200, right = -1, bottom = -1;
};

PictureDifference Compare(const std::string& a_path, const std::string& b_path,
                          const ScreenArea& area = kWholeScreen) {
    platform::IndexedImage a, b;
    PictureDifference d;
    std::string error;
    if (!platform::ReadPngFile(a_path, a, &error) || !platform::ReadPngFile(b_path, b, &error) ||
        a.width != b.width || a.height != b.height) {
        ADD_FAILURE() << a_path << " / " << b_path << ": " << error;
        d.count = -1;
        return d;
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if (a.pixels[i] == b.pixels[i] || !area.Holds(x, y)) continue;
            ++d.count;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

class GameBuildsRunTest : public testing::Test {
  protected:
    GameBuildsRunTest() : programs_(kBuild) {}
    GamePrograms programs_;
};

TEST_F(GameBuildsRunTest, EveryBuildPlaysTheFirstMissionAndDiffersWhereItsRulesDo) {
    // The first mission for 2,000 frames (at the standard speed, four ticks a frame), the main menu
    // captured on the way in.
    const std::string plain =
        AfterLogo("20 capture MENU.PNG\n" + NewCampaignScript(std::to_string(4 * kFrames + 400) + " quit\n"));
    // The player gives up at the mission's frame 300 or so: the surrender question, answered yes. The
    // side's forces go when its end delay has run out, and the game check shows it from that frame.
    const std::string surrender = AfterLogo(NewCampaignScript("1220 key r\n1280 key enter\n2800 quit\n"));
    struct Surrender {
        const char* program;
        std::vector<std::string> arguments;
        int delay;  // frames from the surrender to the end of the side's forces
    };
    const std::vector<Surrender> surrenders = {
        {"GAME.122", {}, 15},
        {"GAME.120", {}, 15},
        {"GAME.119", {}, 45},
        {"GAME.118", {}, 45},
        {"GAME.107", {}, 45},
        // The 1.07 rules switch: 1.22 waits as 1.07 did, 1.20 still 15 frames, 1.19 always 45.
        {"GAME.122", {"-O"}, 45},
        {"GAME.120", {"-O"}, 15},
        {"GAME.119", {"-0"}, 45},
    };
    for (const char* program : kPrograms) programs_.Start({}, plain, program);
    for (const Surrender& s : surrenders) programs_.Start({}, surrender, s.program, s.arguments);
    ASSERT_TRUE(programs_.WaitAll(240));
    for (int i = 0; i < programs_.Count(); ++i) ASSERT_EQ(programs_.Code(i), 0) << programs_.Output(i);

    // No rule of the builds comes up in the first mission left to itself: every frame's check is the
    // same in every build.
    const std::vector<std::string> reference = FrameLines(programs_.Log(0));
    ASSERT_GE(reference.size(), static_cast<size_t>(kFrames));
    const std::vector<std::string> first(reference.begin(), reference.begin() + kFrames);
    for (int b = 1; b < 5; ++b) {
        std::vector<std::string> log = FrameLines(programs_.Log(b));
        ASSERT_GE(log.size(), static_cast<size_t>(kFrames)) << kPrograms[b];
        log.resize(kFrames);
        EXPECT_EQ(FirstDifferentFrame(first, log), -1) << kPrograms[b];
    }

    // The end delay: the surrender itself leaves the check alone; the side's forces go when its
    // delay has run out, 15 frames after the surrender or 45, and the check shows it from that frame.
    const std::vector<std::string> quick = FrameLines(programs_.Log(5));
    const int gone = FirstDifferentFrame(first, quick);
    ASSERT_GT(gone, 100) << "the forces' end shows in the check";
    ASSERT_LT(gone, 600);
    for (size_t s = 1; s < surrenders.size(); ++s) {
        const std::vector<std::string> log = FrameLines(programs_.Log(static_cast<int>(5 + s)));
        const std::string name = std::string(surrenders[s].program) +
                                 (surrenders[s].arguments.empty() ? "" : " " + surrenders[s].arguments[0]);
        const int later = surrenders[s].delay - 15;
        EXPECT_EQ(FirstDifferentFrame(first, log), gone + later) << name;
        EXPECT_EQ(FirstDifferentFrame(quick, log), later == 0 ? -1 : gone) << name;
        // The mission's end comes as many frames later.
        EXPECT_EQ(log.size(), quick.size() + static_cast<size_t>(later)) << name;
    }

    // The version on the screen: each build prints its own suffix in the main menu's box (".22p ",
    // ".20 ", ".19p ", ".18p", ".07"), on one line of the box; 1.20 and the older builds print it on the
    // title picture's bottom right corner too, which shows under the menu. Each build against the next
    // newer one: 1.20 adds the corner, the older ones print other text there; 1.07's menu has no entry
    // for the expansion's missions, so its buttons stand elsewhere. Nothing else differs.
    constexpr ScreenArea kBoxLine = {200, 125, 236, 134};
    constexpr ScreenArea kTitleCorner = {240, 185, 319, 199};
    constexpr ScreenArea kButtons = {98, 35, 222, 124};
    for (int b = 1; b < 5; ++b) {
        const std::string newer = programs_.Folder(b - 1) + "/MENU.PNG";
        const std::string other = programs_.Folder(b) + "/MENU.PNG";
        const PictureDifference box = Compare(newer, other, kBoxLine);
        const PictureDifference corner = Compare(newer, other, kTitleCorner);
        const PictureDifference buttons = Compare(newer, other, kButtons);
        EXPECT_GT(box.count, 5) << kPrograms[b];
        EXPECT_GT(corner.count, 5) << kPrograms[b];
        EXPECT_GE(corner.left, 280) << kPrograms[b];  // right-aligned at the picture's edge
        EXPECT_GE(corner.top, 190) << kPrograms[b];
        if (b == 4) {
            EXPECT_GT(buttons.count, 500) << kPrograms[b];
        } else {
            EXPECT_EQ(buttons.count, 0) << kPrograms[b];
        }
        EXPECT_EQ(Compare(newer, other).count, box.count + corner.count + buttons.count) << kPrograms[b];
    }
}

// The frame lines of a check log by frame number.
std::map<int, std::string> FramesByNumber(const std::string& path) {
    std::map<int, std::string> frames;
    for (const std::string& line : FrameLines(path)) frames[std::stoi(line)] = line;
    return frames;
}

// Every build saves the first mission in its own layout: 1.20 and 1.22 with the Action movie name
// after the briefing, the older builds without its 14 bytes, the rest byte for byte the same. A
// build of each layout loads the other's save from the main menu and plays on with the very checks
// the saving game had.
TEST_F(GameBuildsRunTest, EveryBuildSavesInItsLayoutAndLoadsTheOther) {
    const std::string save = AfterLogo(NewCampaignScript(
        "600 key escape\n680 click left 160 85\n760 key o\n765 key n\n770 key e\n800 click left 130 162\n"
        "920 click left 100 139\n3200 quit\n"));
    for (const char* program : kPrograms) programs_.Start({}, save, program);
    ASSERT_TRUE(programs_.WaitAll(120));
    std::vector<std::string> files;
    for (int b = 0; b < 5; ++b) {
        ASSERT_EQ(programs_.Code(b), 0) << programs_.Output(b);
        files.push_back(ReadTextFile(programs_.Folder(b) + "/SAVEGAME.000"));
        ASSERT_GT(files.back().size(), 2000u) << kPrograms[b];
    }
    // After the briefing: the name (1.20 on), then the generators, whose pad byte marks the name's
    // absence, and the state of play. 1.22 and 1.20 write the same bytes, and so does 1.19 but for
    // the name; 1.18 and 1.07 keep the older layout too (their sides' records differ by their rules).
    const size_t tail = 12 + 16 + 4 * kGameCheckHistorySize;
    const std::string& named = files[0];
    const std::string& unnamed = files[2];
    ASSERT_EQ(unnamed.size() + 14, named.size());
    EXPECT_TRUE(files[1] == named);
    const size_t briefing_end = unnamed.size() - tail;
    EXPECT_EQ(named.compare(0, briefing_end, unnamed, 0, briefing_end), 0);
    EXPECT_TRUE(named.substr(briefing_end + 14 + 12) == unnamed.substr(briefing_end + 12));
    EXPECT_EQ(named[briefing_end + 14 + 11], 0);
    for (int b = 2; b < 5; ++b) {
        EXPECT_EQ(files[b].size(), unnamed.size()) << kPrograms[b];
        EXPECT_EQ(files[b][briefing_end + 11], 0x1A) << kPrograms[b];
    }

    // Each file loaded by a build of the other layout, through the main menu's load (four steps up).
    const std::string load = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n130 capture LOAD.PNG\n"
        "140 click left 130 162\n2200 quit\n");
    struct Load {
        int writer;
        const char* reader;
    };
    const Load loads[] = {{0, "GAME.119"}, {2, "GAME.122"}, {2, "GAME.107"}};
    for (const Load& l : loads) {
        std::filesystem::copy_file(programs_.Folder(l.writer) + "/SAVEGAME.000",
                                   programs_.NextFolder() + "/SAVEGAME.000");
        programs_.Start({}, load, l.reader);
    }
    ASSERT_TRUE(programs_.WaitAll(120));
    for (size_t i = 0; i < std::size(loads); ++i) {
        const int run = static_cast<int>(5 + i);
        const std::string name = std::string(kPrograms[loads[i].writer]) + " loaded by " + loads[i].reader;
        ASSERT_EQ(programs_.Code(run), 0) << name << programs_.Output(run);
        const std::map<int, std::string> saving = FramesByNumber(programs_.Log(loads[i].writer));
        const std::map<int, std::string> loaded = FramesByNumber(programs_.Log(run));
        ASSERT_GT(loaded.size(), 300u) << name;
        int alike = 0;
        for (const auto& [frame, line] : loaded) {
            const auto same = saving.find(frame);
            if (same == saving.end()) continue;
            if (line == same->second) ++alike;
        }
        EXPECT_EQ(alike, static_cast<int>(loaded.size())) << name;
        EXPECT_GT(alike, 300) << name;
    }
}

}  // namespace
