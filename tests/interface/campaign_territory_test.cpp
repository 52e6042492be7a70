#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/font.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/picture.h"
#include "core/surface.h"
#include "core/timer.h"
#include "interface/game_text.h"
#include "interface/shape_drawing.h"
#include "interface/territory_select.h"
#include "media/zva_animation.h"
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
            const TerritoryPoint site = TerritorySiteOf(TerritoryMapOf(side_, false), click_value_);
            ClickLeft(site.x, site.y);
            clicked_ = true;
        }
        if (!keyed_ && now >= kKeyTick) {
            KeyQueuePut(0x2B);
            keyed_ = true;
        }
    }

    std::unique_ptr<MixFile> archive_;
    struct KeptScenario {
        std::remove_reference_t<decltype(ScenarioNumber)> number;
        std::remove_reference_t<decltype(ScenarioDirection)> direction;
        std::remove_reference_t<decltype(ScenarioVariant)> variant;
    } kept_{};
    int32_t rotation_found_ = 0;
    static inline uint32_t start_ = 0;
    static inline size_t next_ = 0;
    static inline bool clicked_ = false;

  protected:
    static inline int32_t click_value_ = 0;
    static inline int32_t side_ = 0;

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
        House player(HouseIdOf(c.side));
        House* const kept_player = PlayerHouse;
        PlayerHouse = &player;
        ScenarioNumber = 1;
        ScenarioDirection = 0;
        ScenarioVariant = 0;
        click_value_ = c.click_value;
        side_ = c.side;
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

// Each map as a row leaves it waiting for the click: the countries its choices take, and only those,
// are lit in the turning colours 249 to 254, each over most of its land, and the marker stands on the
// first of them. The countries are not boxes.
TEST_F(TerritoryZoomTest, EveryRowLightsTheCountriesItCanTakeAndAimsAtOne) {
    struct Map {
        int32_t side;
        bool final;
        const char* zoom;
        const char* click;
    };
    for (const Map& map :
         {Map{0, false, "EUROPE.ZVA", "CLICK_E.CPS"}, Map{0, true, "BOSNIA.ZVA", "CLICK_EB.CPS"},
          Map{1, false, "AFRICA.ZVA", "CLICK_A.CPS"}, Map{1, true, "S_AFRICA.ZVA", "CLICK_SA.CPS"}}) {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(LocateMixEntry(map.click, &data, nullptr, nullptr, &size)) << map.click;
        std::vector<uint8_t> click(320 * 200);
        ASSERT_EQ(CpsLoadFromMemory(data, static_cast<size_t>(size), click.data(), click.size(), nullptr),
                  64000u);
        // The countries' land and bounding boxes.
        std::vector<int> area(256, 0), left(256, 320), right(256, -1), top(256, 200), bottom(256, -1);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const uint8_t v = click[y * 320 + x];
                ++area[v];
                left[v] = std::min(left[v], x), right[v] = std::max(right[v], x);
                top[v] = std::min(top[v], y), bottom[v] = std::max(bottom[v], y);
            }
        }
        for (int v = 1; v < 256; ++v) {
            if (area[v] == 0) continue;
            EXPECT_LT(area[v] * 10, (right[v] - left[v] + 1) * (bottom[v] - top[v] + 1) * 9)
                << map.click << " " << v;
        }
        std::vector<uint8_t> palette(768, 0);
        AnimFile* const zoom = AnimFileOpen(map.zoom, nullptr, 0, 0, palette.data());
        ASSERT_NE(zoom, nullptr) << map.zoom;
        PixelBuffer screen(320, 200);
        int rows = 0;
        for (int32_t scenario = 1; scenario <= TerritoryFinalScenario(map.side); ++scenario) {
            if ((scenario == TerritoryFinalScenario(map.side)) != map.final) continue;
            for (const TerritoryDirection& direction : TerritoryRowFor(scenario, map.side)->direction) {
                // A direction without a zoom of its own is never reached by the table's choices.
                if (direction.choices <= 0 || direction.zoom_frame_b == 0) continue;
                ++rows;
                const int steps = map.final ? AnimFrameCount(zoom) - 4 : 13;
                ASSERT_EQ(AnimFrameToView(zoom, screen, direction.zoom_frame_b + steps - 1, 0, 0), 1);
                const uint8_t* const shown = screen.Offset();
                std::vector<int> lit(256, 0);
                for (int at = 0; at < 320 * 200; ++at) {
                    if (shown[at] < 249 || shown[at] > 254) continue;
                    ++lit[click[at]];
                    ASSERT_GE(TerritoryChoiceAt(direction, click[at], nullptr), 0)
                        << map.zoom << " " << scenario << ": lit at " << at % 320 << ", " << at / 320;
                }
                for (int v = 1; v < 256; ++v) {
                    if (area[v] == 0 || TerritoryChoiceAt(direction, static_cast<uint8_t>(v), nullptr) < 0)
                        continue;
                    EXPECT_GT(lit[v] * 2, area[v]) << map.zoom << " " << scenario << " country " << v;
                }
                const TerritoryPoint site =
                    TerritorySiteOf(TerritoryMapOf(map.side, map.final), direction.choice[0].click_value);
                EXPECT_EQ(shown[site.y * 320 + site.x], 15) << map.zoom << " " << scenario << ": no marker";
            }
        }
        EXPECT_GT(rows, 0) << map.zoom;
        AnimFileClose(zoom);
    }
}

// The score screen of each side as its backdrop and shapes show it: every text typed and every number
// printed stands on a panel's plain fill, clear of the panels' frames, of the clock and of each
// other, and the first faction's top left panel holds its emblem.
TEST_F(TerritoryZoomTest, EachSidesScoreScreenPrintsOnAPanelClearOfFramesAndOfEachOther) {
    struct Place {
        std::string text;
        int32_t x, y;
        bool typed;  // typed in 6-pixel cells; otherwise printed in the font's widths
    };
    const auto t = [](int32_t number) { return std::string(GameText(number)); };
    FontSelect(GameFonts.score);
    const std::vector<Place> both = {
        {t(580), 206, 3, true},   {t(581), 182, 26, true},  {t(582), 182, 38, true},
        {t(583), 182, 50, true},  {"100%", 264, 26, false}, {"100%", 264, 38, false},
        {"1000", 264, 50, false}, {"9:59", 275, 9, false},  {t(590), 28, 110, true}};
    struct Side {
        const char* backdrop;
        std::vector<Place> places;
    };
    const Side sides[] = {
        {"S-KELIN2.ZVA",
         {{t(584), 144, 78, true},
          {t(586), 150, 90, true},
          {t(594), 150, 102, true},
          {t(587), 144, 126, true},
          {t(586), 150, 138, true},
          {t(594), 150, 150, true},
          {t(591), 182, 167, true},
          {"99999", 228, 177, false},
          {std::string(21, ' '), 172, 88, false},  // the bars, 125 pixels long
          {std::string(21, ' '), 172, 100, false},
          {std::string(21, ' '), 172, 136, false},
          {std::string(21, ' '), 172, 148, false},
          {"999", 297, 90, false},
          {"999", 297, 102, false},
          {"999", 297, 138, false},
          {"999", 297, 150, false}}},
        {"SCRSCN1.ZVA",
         {{t(584), 146, 90, true},
          {t(585), 200, 114, true},
          {t(586), 224, 90, true},
          {t(594), 224, 102, true},
          {"99", 248, 90, false},
          {"99", 248, 102, false},
          {"99", 248, 114, false},
          {t(588), 146, 128, true},
          {t(589), 146, 136, true},
          {t(585), 200, 152, true},
          {t(586), 224, 128, true},
          {t(594), 224, 140, true},
          {t(591), 182, 62, true},
          {"99999", 236, 74, false}}},
    };
    // Where the clock draws at (233, 2).
    int32_t clock_left = 320;
    {
        const uint8_t* const clock = RetrieveMixData("TIME.SHP");
        ASSERT_NE(clock, nullptr);
        ViewClear(VisiblePage, 0);
        for (int32_t frame = 0; frame < 30; ++frame)
            DrawShapeFrame(clock, frame, 233, 2, 0, 0, nullptr, nullptr);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 200; x < 260; ++x)
                if (ViewReadPixel(VisiblePage, x, y) != 0) clock_left = std::min(clock_left, x);
    }
    for (const Side& side : sides) {
        AnimFile* const anim = AnimFileOpen(side.backdrop, nullptr, 0, 0, nullptr);
        ASSERT_NE(anim, nullptr) << side.backdrop;
        PixelBuffer backdrop(320, 200);
        ASSERT_EQ(AnimFrameToView(anim, backdrop, AnimFrameCount(anim) - 1, 0, 0), 1);
        AnimFileClose(anim);
        std::vector<Place> places = both;
        places.insert(places.end(), side.places.begin(), side.places.end());
        struct Rect {
            int32_t left, top, right, bottom;
        };
        std::vector<Rect> rects;
        for (const Place& place : places) {
            const int32_t width = place.typed ? 6 * static_cast<int32_t>(place.text.size()) - 1
                                  : place.text.find(' ') != std::string::npos
                                      ? 125
                                      : FontTextWidth(place.text.c_str());
            const Rect r{place.x, place.y, place.x + width, place.y + (place.text[0] == ' ' ? 9 : 6)};
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ASSERT_EQ(ViewReadPixel(backdrop, x, y), 12)
                        << side.backdrop << " \"" << place.text << "\" at " << x << ", " << y;
            for (const Rect& other : rects) {
                EXPECT_FALSE(r.left < other.right && other.left < r.right && r.top < other.bottom &&
                             other.top < r.bottom)
                    << side.backdrop << " \"" << place.text << "\" at " << place.x << ", " << place.y;
            }
            rects.push_back(r);
        }
        EXPECT_LT(206 + 6 * static_cast<int32_t>(t(580).size()) - 1, clock_left)
            << "the heading runs under the clock";
        if (std::string(side.backdrop) == "S-KELIN2.ZVA") {
            int32_t emblem = 0;
            for (int32_t y = 2; y < 94; ++y)
                for (int32_t x = 2; x < 126; ++x) emblem += ViewReadPixel(backdrop, x, y) != 12 ? 1 : 0;
            EXPECT_GT(emblem, 2000) << "the top left panel is empty";
        }
    }
}

}  // namespace
