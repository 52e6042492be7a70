#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"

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

// The pixels of two pictures of one size that differ, and the rectangle that holds them.
struct PictureDifference {
    int count = 0;
    int left = 320, top = 200, right = -1, bottom = -1;
};

PictureDifference Compare(const std::string& a_path, const std::string& b_path) {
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
            if (a.pixels[i] == b.pixels[i]) continue;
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
    // ".19p ", ".18p", ".07"), on one line of the box and nowhere else; 1.20 prints none there (its
    // version goes on the title picture's corner instead).
    const std::string menu = programs_.Folder(0) + "/MENU.PNG";
    for (int b = 1; b < 5; ++b) {
        const PictureDifference d = Compare(menu, programs_.Folder(b) + "/MENU.PNG");
        EXPECT_GT(d.count, 5) << kPrograms[b];
        EXPECT_GE(d.left, 200) << kPrograms[b];
        EXPECT_LE(d.right, 236) << kPrograms[b];
        EXPECT_GE(d.top, 125) << kPrograms[b];
        EXPECT_LE(d.bottom, 134) << kPrograms[b];
    }
}

}  // namespace
