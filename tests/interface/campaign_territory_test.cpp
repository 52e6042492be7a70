#include <gtest/gtest.h>

#include <cstdint>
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
#include "world/scenario.h"

// The territory screen between the first faction's first two missions, on the virtual clock with the
// demo set's pictures and animations: its zoom from the grey earth to the map, the click on the
// country and the country's statistics, held against golden frames at chosen ticks.

namespace {

// The ticks after the screen's start at which the screen is held against its golden frame, and
// what it shows then.
struct ZoomFrame {
    uint32_t tick;
    const char* golden;
};
constexpr ZoomFrame kZoomFrames[] = {
    {40, "territory_zoom_0040"},    // the grey earth
    {80, "territory_zoom_0080"},    // the globe in colour
    {120, "territory_zoom_0120"},   // the map of the zoom
    {200, "territory_zoom_0200"},   // the title typed
    {400, "territory_zoom_0400"},   // the target moving
    {600, "territory_zoom_0600"},   // ... with the texts below it
    {900, "territory_zoom_0900"},   // the prompt, waiting for the click
    {1200, "territory_zoom_1200"},  // the country lit, its statistics typing
    {1500, "territory_zoom_1500"},  // ... and typed, waiting for a key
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
        start_ = SystemClockTicks();
        next_ = 0;
        shots_.assign(std::size(kZoomFrames), {});
        palettes_.assign(std::size(kZoomFrames), {});
        clicked_ = keyed_ = false;
        kept_ = {ScenarioNumber, ScenarioDirection, ScenarioVariant};
        platform::AddPumpHook(Watch);
    }
    void TearDown() override {
        platform::RemovePumpHook(Watch);
        ScenarioNumber = kept_.number;
        ScenarioDirection = kept_.direction;
        ScenarioVariant = kept_.variant;
        archive_.reset();
        ScoreScreenTest::TearDown();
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
            const TerritoryRegion region = TerritoryClickRegion(149);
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
    static inline uint32_t start_ = 0;
    static inline size_t next_ = 0;
    static inline bool clicked_ = false;
    static inline bool keyed_ = false;
};

TEST_F(TerritoryZoomTest, TheFirstFactionsZoomClickAndStatisticsAfterTheFirstMission) {
    ScenarioNumber = 1;
    ScenarioDirection = 0;
    ScenarioVariant = 0;
    TerritorySelectScreen();
    // The only country of the row was chosen: the second mission keeps direction and variant 0.
    EXPECT_EQ(ScenarioDirection, 0);
    EXPECT_EQ(ScenarioVariant, 0);
    for (size_t i = 0; i < std::size(kZoomFrames); ++i) {
        ASSERT_EQ(shots_[i].size(), 320u * 200) << "the screen ended before tick " << kZoomFrames[i].tick;
        ExpectGolden(MakeIndexedImage(320, 200, shots_[i], palettes_[i].data()), kZoomFrames[i].golden);
    }
}

}  // namespace
