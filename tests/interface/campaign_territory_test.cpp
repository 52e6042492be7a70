#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/surface.h"
#include "core/timer.h"
#include "interface/territory_select.h"
#include "platform/vga.h"
#include "platform/window_events.h"
#include "tests/interface/score_screen_fixture.h"
#include "tools/lib/demo_scores.h"
#include "world/house.h"
#include "world/scenario.h"

// The territory screen between each faction's first two missions, on the virtual clock with the demo
// set's pictures and animations: its zoom from the grey earth to the map, the click on the
// country and the country's statistics, held against golden frames at chosen ticks.

namespace {

// The ticks after the screen's start at which the screen is held against its golden frame, and
// what it shows then.
struct ZoomFrame {
    uint32_t tick;
    const char* shows;
};
constexpr ZoomFrame kZoomFrames[] = {
    {40, "the grey earth"},
    {80, "the globe in colour"},
    {120, "the map of the zoom"},
    {200, "the title typed"},
    {400, "the target moving"},
    {600, "the target with the texts below it"},
    {900, "the prompt, waiting for the click"},
    {1200, "the country lit, its statistics typing"},
    {1500, "the statistics typed, waiting for a key"},
};
// The click on the country comes while the screen waits for it, the key that ends the statistics
// after they have been typed.
constexpr uint32_t kClickTick = 1100;
constexpr uint32_t kKeyTick = 1550;

class TerritoryZoomTest : public ScoreScreenTest {
  protected:
    void SetUp() override {
        ScoreScreenTest::SetUp();
        std::vector<MixMember> members;
        for (const DemoMember& member : ScoreScreenMembers()) {
            DemoBytes bytes;
            std::string error;
            ASSERT_TRUE(member.make(context_, member.name, bytes, error)) << member.name << ": " << error;
            members.push_back({member.name, bytes});
        }
        PackArchive("TERRITORY.MIX", members);
        archive_ = std::make_unique<MixFile>("TERRITORY.MIX");
        ASSERT_TRUE(CacheMixFile("TERRITORY.MIX"));
        kept_ = {ScenarioNumber, ScenarioDirection, ScenarioVariant};
        // The map's colours turn every fourth call of the run: the pictures are those of the first
        // screen of a run.
        rotation_found_ = RotationCountToZero();
        platform::AddPumpHook(Watch);
    }
    void TearDown() override {
        platform::RemovePumpHook(Watch);
        RotationCountToZero();
        std::vector<uint8_t> probe(768, 0);
        RotateMapColors(rotation_found_, probe.data());
        ScenarioNumber = kept_.number;
        ScenarioDirection = kept_.direction;
        ScenarioVariant = kept_.variant;
        archive_.reset();
        ScoreScreenTest::TearDown();
    }

    // Brings the count of the colour rotation's calls to a multiple of four, found by rotating a probe
    // palette, and returns the count found (modulo four).
    static int32_t RotationCountToZero() {
        std::vector<uint8_t> probe(768, 0);
        for (int32_t calls = 0; calls < 4; ++calls) {
            probe[249 * 3] = 1;
            RotateMapColors(1, probe.data());
            if (probe[249 * 3] != 1) {  // this call turned them: the count is now one past a multiple of four
                RotateMapColors(3, probe.data());
                return (4 - calls) & 3;
            }
        }
        ADD_FAILURE() << "the map colours never turned";
        return 0;
    }

    // The watch starts again from now.
    static void Restart() {
        start_ = SystemClockTicks();
        next_ = 0;
        shots_.assign(std::size(kZoomFrames), {});
        palettes_.assign(std::size(kZoomFrames), {});
        clicked_ = keyed_ = false;
    }

    // The screen and the palette on display at each chosen tick.
    static inline std::vector<std::vector<uint8_t>> shots_;
    static inline std::vector<std::vector<uint8_t>> palettes_;

  private:
    // Takes the screen at each chosen tick and gives the click and the key at theirs.
    static void Watch() {
        const uint32_t now = SystemClockTicks() - start_;
        while (next_ < std::size(kZoomFrames) && now >= kZoomFrames[next_].tick) {
            shots_[next_].assign(320 * 200, 0);
            ViewToBuffer(VisiblePage, 0, 0, 320, 200, shots_[next_].data(), 320 * 200);
            palettes_[next_].assign(platform::DacEntries(), platform::DacEntries() + 768);
            ++next_;
        }
        if (!clicked_ && now >= kClickTick) {
            const TerritoryRegion region = TerritoryClickRegion(click_value_);
            ClickLeft(region.x + region.width / 2, region.y + region.height / 2);
            clicked_ = true;
        }
        if (!keyed_ && now >= kKeyTick) {
            KeyQueuePut(0x2B);
            keyed_ = true;
        }
    }

    std::unique_ptr<MixFile> archive_;
    struct KeptScenario {
        decltype(ScenarioNumber) number;
        decltype(ScenarioDirection) direction;
        decltype(ScenarioVariant) variant;
    } kept_{};
    int32_t rotation_found_ = 0;
    static inline uint32_t start_ = 0;
    static inline size_t next_ = 0;
    static inline bool clicked_ = false;

  protected:
    static inline int32_t click_value_ = 0;

  private:
    static inline bool keyed_ = false;
};

// Each faction after its first mission: the first faction's one country, the second's second of two.
TEST_F(TerritoryZoomTest, EachFactionsZoomClickAndStatisticsAfterTheFirstMission) {
    struct Case {
        int32_t side;
        int32_t click_value;
        uint8_t direction, variant;  // of the next scenario
        const char* golden;
    };
    for (const Case& c : {Case{0, 149, 0, 0, "territory_first_"}, Case{1, 129, 0, 1, "territory_second_"}}) {
        // The screen asks only the player's side of the player's House.
        House player(c.side);
        House* const kept_player = PlayerHouse;
        PlayerHouse = &player;
        ScenarioNumber = 1;
        ScenarioDirection = 0;
        ScenarioVariant = 0;
        click_value_ = c.click_value;
        Restart();
        TerritorySelectScreen();
        PlayerHouse = kept_player;
        EXPECT_EQ(ScenarioDirection, c.direction) << c.golden;
        EXPECT_EQ(ScenarioVariant, c.variant) << c.golden;
        for (size_t i = 0; i < std::size(kZoomFrames); ++i) {
            ASSERT_EQ(shots_[i].size(), 320u * 200) << c.golden << " ended before " << kZoomFrames[i].shows;
            char name[64];
            std::snprintf(name, sizeof name, "%s%04u", c.golden, kZoomFrames[i].tick);
            ExpectGolden(MakeIndexedImage(320, 200, shots_[i], palettes_[i].data()), name);
        }
    }
}

}  // namespace
