/*
 * Checks the radar box beside the sidebar: how map cells and screen pixels convert into each other
 * at both zoom levels, how repaints are queued, how the box opens and closes, which frame it shows
 * when closed, and what clicks on it do. The display tests share a fixture that sets up a world, a
 * player's side and a timer, then places the map area and view through one helper. That helper
 * re-initialises the display, so tests that need the radar picture switch it on afterwards. The
 * last two tests need no display: they fill the global house and player tables by hand, check the
 * rows built from them, and empty the tables again.
 */
#include "interface/radar_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/draw_primitives.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/timer.h"
#include "interface/cursor_layer.h"
#include "interface/multiplayer_state.h"
#include "objects/game_sound.h"
#include "tests/support/file_fixture.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "tools/lib/demo_cursors.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "world/cell.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/scenario.h"

namespace {

// The display with the sidebar shown or hidden as a test wants it.
class RadarDisplay : public CursorLayer {
  public:
    bool IsSidebarShown() const override { return sidebar; }
    bool sidebar = true;
};

// Lives outside the fixture because the recorder is a free function; SetUp empties it so that one
// test's sounds don't count in the next.
std::vector<int32_t> HeardEffects;
// Drops sounds of other kinds, so the expected lists hold effect ids alone, in the order they were
// played.
void Hear(const GameSoundCall& call) {
    if (call.kind == GameSoundKind::Effect) HeardEffects.push_back(call.id);
}

// A display of its own beside a shown sidebar, the view ten cells wide as the sidebar makes it, in a
// directory of its own for the archives a test registers.
class RadarTest : public FileTest {
  protected:
    // The world has to begin on the display before Bounds places a map on it. The list is cleared
    // and the recorder attached last, so sounds from the setup itself are not counted.
    void SetUp() override {
        FileTest::SetUp();
        world_.Begin(display_);
        player_side_.Make(HouseId::kGoodGuy);
        TimerSystemStart(60, 1);
        Bounds(1, 1, 62, 62);
        HeardEffects.clear();
        RecordGameSounds(Hear);
    }
    // Undoes SetUp in reverse. The recorder goes first, so nothing played while the world ends
    // reaches Hear.
    void TearDown() override {
        RecordGameSounds(nullptr);
        TimerSystemStop();
        player_side_.Release();
        world_.End();
        FileTest::TearDown();
    }
    // Gives the map a playable area in cells and puts the view at its top left corner. A cell is
    // 256 coordinate units wide, so cell 12 starts at 3072. The setup depth is raised just around
    // the move and lowered again, which keeps the count balanced. Init comes last and leaves the
    // radar zoomed in, so a test that wants the other zoom toggles after this call.
    void Bounds(int32_t x, int32_t y, int32_t w, int32_t h) {
        display_.SetMapBounds(x, y, w, h);
        display_.SetViewDimensions(0, 8, 10, -1);
        ++ScenarioSetupDepth;
        display_.SetTacticalPosition(
            MakeCoord(static_cast<uint32_t>(x * 256), static_cast<uint32_t>(y * 256)));
        --ScenarioSetupDepth;
        display_.Init();
    }
    // Runs the display's logic the given number of times, with no key pressed and the pointer held
    // at (160, 100), left of the radar box, so that the pointer plays no part in the radar.
    void Step(int32_t passes) {
        for (int32_t i = 0; i < passes; ++i) {
            int32_t key = 0;
            display_.AI(key, 160, 100);
        }
    }
    // The radar's box on the hidden page.
    std::vector<uint8_t> RadarPixels() const {
        // 72 × 69 pixels, row by row from (244, 8), which makes 4968 bytes. Two of these vectors
        // can be compared directly.
        std::vector<uint8_t> pixels;
        for (int32_t y = 8; y < 8 + 69; ++y) {
            for (int32_t x = 244; x < 244 + 72; ++x) pixels.push_back(ViewReadPixel(HiddenPage, x, y));
        }
        return pixels;
    }

    RadarDisplay display_;
    TestWorld world_;
    PlayerSide player_side_;
};

TEST_F(RadarTest, ZoomSizesTheWindowAndCentresANarrowMap) {
    // Expected window size in cells and picture offset in pixels. Zoomed in, a cell takes 3
    // pixels, so the box holds 72 / 3 = 24 by 69 / 3 = 23 cells. Zoomed out, 40 cells leave (72 -
    // 40) / 2 = 16 pixels at the left and (69 - 40) / 2 = 14 at the top, the half dropped. A map
    // 64 cells wide is cut to a window of 62.
    struct Case {
        int32_t width;
        bool zoomed;
        int32_t window_width, window_height, x_offset, y_offset;
    };
    const Case cases[] = {
        {40, false, 40, 40, 16, 14}, {40, true, 24, 23, 0, 0},  {62, false, 62, 62, 0, 0},
        {62, true, 24, 23, 0, 0},    {64, false, 62, 62, 0, 0}, {64, true, 24, 23, 0, 0},
    };
    for (const Case& c : cases) {
        Bounds(0, 0, c.width, c.width);
        EXPECT_TRUE(display_.IsRadarZoomed());  // every scenario starts zoomed in
        if (!c.zoomed) display_.ToggleZoom(display_.ViewTopLeftCell());
        EXPECT_EQ(display_.RadarCellPixels(), c.zoomed ? 3 : 1);
        EXPECT_EQ(display_.RadarWindowWidth(), c.window_width) << c.width << " " << c.zoomed;
        EXPECT_EQ(display_.RadarWindowHeight(), c.window_height) << c.width << " " << c.zoomed;
        EXPECT_EQ(display_.RadarXOffset(), c.x_offset) << c.width << " " << c.zoomed;
        EXPECT_EQ(display_.RadarYOffset(), c.y_offset) << c.width << " " << c.zoomed;
    }
}

TEST_F(RadarTest, PixelToCellFindsTheCellUnderThePixel) {
    // The result is 1 for a pixel on a cell, -1 for one inside the box but beside the map picture,
    // and 0 for one outside the box. The column and row count for result 1 alone.
    struct Case {
        bool zoomed;
        int32_t x, y, result, column, row;
    };
    // Zoomed out, the picture starts at 244 + 16 = 260 and 8 + 14 = 22, so pixel 299 is column 12
    // + 39 = 51 and pixel 300 is already off the picture. Zoomed in, pixel 315 gives 71 / 3 = 23,
    // column 35, while 316 = 244 + 72 is past the box.
    const Case cases[] = {
        // Zoomed out on 40 × 40 cells at (12, 12): the picture starts 16 right and 14 down.
        {false, 260, 22, 1, 12, 12},
        {false, 259, 22, -1, 0, 0},
        {false, 299, 61, 1, 51, 51},
        {false, 300, 61, -1, 0, 0},
        {false, 243, 22, 0, 0, 0},
        {false, 260, 77, 0, 0, 0},
        // Zoomed in, the window at the area's corner: 3 pixels a cell.
        {true, 244, 8, 1, 12, 12},
        {true, 249, 10, 1, 13, 12},
        {true, 315, 76, 1, 35, 34},
        {true, 316, 76, 0, 0, 0},
    };
    Bounds(12, 12, 40, 40);
    // The qualified name calls RadarMap's own Activate, whatever the derived classes declare. Mode
    // 3 shows the radar at once, with no animation to step through.
    display_.RadarMap::Activate(3);
    for (const Case& c : cases) {
        if (display_.IsRadarZoomed() != c.zoomed) display_.ToggleZoom(display_.ViewTopLeftCell());
        // PixelToCell replaces the pixel in its arguments with the column and row, so it gets
        // copies and the table stays usable for the ClickToCell check below.
        int32_t x = c.x;
        int32_t y = c.y;
        EXPECT_EQ(display_.PixelToCell(x, y, true), c.result) << c.x << ", " << c.y;
        if (c.result != 1) continue;
        EXPECT_EQ(x, c.column) << c.x;
        EXPECT_EQ(y, c.row) << c.y;
        EXPECT_EQ(display_.ClickToCell(c.x, c.y), c.row * 64 + c.column);
    }
    display_.RadarMap::Activate(2);  // no radar: the box belongs to nobody
    int32_t x = 260;
    int32_t y = 22;
    EXPECT_EQ(display_.PixelToCell(x, y, true), 0);
}

TEST_F(RadarTest, RefusesCellsPastTheMap) {
    display_.RadarMap::Activate(3);
    display_.ToggleZoom(display_.ViewTopLeftCell());  // zoomed out: every cell of the map is in the window
    // The map has 64 × 64 = 4096 cells, so 4095 is the last valid number. The others are the first
    // two past it, a negative one and a large one.
    for (const int32_t cell : {4096, 4097, -1, 32767}) {
        EXPECT_FALSE(display_.InRadarWindow(static_cast<CellNumber>(cell))) << cell;
        display_.PlotCell(static_cast<CellNumber>(cell));
        display_.DrawCell(static_cast<CellNumber>(cell));
    }
    // PlotCell must have queued none of the four; a queued one would be looked up at the next
    // draw.
    EXPECT_EQ(display_.PendingCount(), 0);
    EXPECT_TRUE(display_.InRadarWindow(4095));
}

// Paints a full picture, changes many cells, lets partial draws catch up, then compares the result
// with a fresh full draw at both zoom levels.
TEST_F(RadarTest, IncrementalRepaintsEndWithTheSamePictureAsAFullOne) {
    for (const bool zoomed : {true, false}) {
        Bounds(1, 1, 62, 62);
        display_.RadarMap::Activate(3);
        if (!zoomed) display_.ToggleZoom(display_.ViewTopLeftCell());
        PixelView* const previous = SelectDrawSurface(&HiddenPage);
        display_.Draw(true);
        // 350 cells change between two draws: land, seen or not, all reported.
        uint32_t seed = 12345;
        for (int32_t i = 0; i < 350; ++i) {
            // A fixed seed and unsigned arithmetic, which wraps by definition, give the same cells
            // on every run. Land, column and row are taken from different bits of the seed.
            seed = seed * 1103515245u + 12345u;
            // Inside the radar's window, which zoomed in is a corner of the map.
            const int32_t column =
                display_.RadarWindowColumn() +
                static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(display_.RadarWindowWidth()));
            const int32_t row =
                display_.RadarWindowRow() +
                static_cast<int32_t>((seed >> 20) % static_cast<uint32_t>(display_.RadarWindowHeight()));
            const CellNumber number = static_cast<CellNumber>(row * 64 + column);
            Cell& cell = display_.CellAt(number);
            cell.land = static_cast<LandType>((seed >> 4) % kLandTypeCount);
            // Flips the flag rather than setting it, so cells change in both directions, and one
            // picked twice returns to its first state.
            cell.flags = static_cast<uint8_t>(cell.flags ^ kCellVisible);
            display_.PlotCell(number);
        }
        // The queue stops at 200 although 350 changes were reported. The comparison below
        // therefore also covers changes that found no room in it.
        EXPECT_EQ(display_.PendingCount(), 200);
        int32_t draws = 0;
        // A draw may leave the redraw flag set when work remains, so drawing repeats until it
        // clears. The limit of 20 keeps a flag that stays set from hanging the test.
        do {
            display_.Draw(false);
            ++draws;
        } while ((display_.RadarFlags() & RadarMap::kRadarRedraw) != 0 && draws < 20);
        EXPECT_GE(draws, zoomed ? 1 : 2);
        EXPECT_EQ(display_.PendingCount(), 0);
        // Has to be read before the full draw, which paints over the same box.
        const std::vector<uint8_t> incremental = RadarPixels();
        display_.Draw(true);
        EXPECT_EQ(RadarPixels(), incremental) << (zoomed ? "zoomed in" : "zoomed out");
        RestoreDrawSurface(previous);
    }
}

TEST_F(RadarTest, TheViewBoxFramesTheTacticalView) {
    Bounds(1, 1, 62, 62);
    display_.RadarMap::Activate(3);
    display_.ToggleZoom(display_.ViewTopLeftCell());  // one pixel a cell, the whole area shown
    ++ScenarioSetupDepth;
    display_.SetTacticalPosition(MakeCoord(20 * 256, 30 * 256));
    --ScenarioSetupDepth;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    display_.Draw(true);
    // The view's corner cell (20, 30) lies at 19, 29 of the window; the box is 10 × 8 cells.
    const int32_t x0 = 244 + 19;
    const int32_t y0 = 8 + 29;
    // Colour 3 is the box's line. Ten by eight cells at one pixel each put the opposite corner at
    // +9 and +7.
    EXPECT_EQ(ViewReadPixel(HiddenPage, x0, y0), 3);
    EXPECT_EQ(ViewReadPixel(HiddenPage, x0 + 9, y0 + 7), 3);
    EXPECT_EQ(ViewReadPixel(HiddenPage, x0 + 9, y0), 3);
    EXPECT_NE(ViewReadPixel(HiddenPage, x0 + 5, y0 + 4), 3);  // the middle is the map
    EXPECT_NE(display_.CellAt(30 * 64 + 20).flags & kCellRadarViewBox, 0);
    RestoreDrawSurface(previous);
}

// Each return value checked here equals whether the radar was present before the call. Opening
// runs frames 0 to 22 and the radar counts as present at 22, not at 21; closing runs on from 22 to
// 41.
TEST_F(RadarTest, OpensAndClosesWithTheAnimationOrAtOnceBesideAHiddenSidebar) {
    EXPECT_FALSE(display_.RadarMap::Activate(1));
    EXPECT_EQ(HeardEffects, std::vector<int32_t>{37});
    Step(21);
    EXPECT_EQ(display_.RadarAnimationFrame(), 21);
    EXPECT_FALSE(display_.IsRadarPresent());
    Step(1);
    EXPECT_EQ(display_.RadarAnimationFrame(), 22);
    EXPECT_TRUE(display_.IsRadarPresent());
    EXPECT_NE(display_.RadarFlags() & RadarMap::kRadarOpenedOnce, 0u);

    EXPECT_TRUE(display_.RadarMap::Activate(0));
    EXPECT_TRUE(display_.RadarMap::Activate(0) == false);  // already closing: nothing more, no sound
    // One sound for each call that changed direction: 37 for opening, 56 for closing.
    EXPECT_EQ(HeardEffects, (std::vector<int32_t>{37, 56}));
    Step(19);
    EXPECT_EQ(display_.RadarAnimationFrame(), 41);
    EXPECT_EQ(display_.RadarFlags() & RadarMap::kRadarClosing, 0u);

    display_.RadarMap::Activate(1);  // later openings run the closing backwards
    Step(5);
    // Five passes back from 41.
    EXPECT_EQ(display_.RadarAnimationFrame(), 36);
    display_.RadarMap::Activate(0);  // turned round mid-way: the frame stays and goes forward again
    EXPECT_EQ(display_.RadarAnimationFrame(), 36);
    Step(5);
    EXPECT_EQ(display_.RadarAnimationFrame(), 41);
    display_.RadarMap::Activate(1);
    Step(19);
    EXPECT_TRUE(display_.IsRadarPresent());
    EXPECT_EQ(display_.RadarAnimationFrame(), 22);
    // Turning round mid-way sounds too, so five changes of direction give five entries.
    EXPECT_EQ(HeardEffects, (std::vector<int32_t>{37, 56, 37, 56, 37}));

    HeardEffects.clear();
    // With the sidebar hidden, presence changes within the call itself: no Step is needed, neither
    // direction flag is left set and no effect is played.
    display_.sidebar = false;
    EXPECT_TRUE(display_.RadarMap::Activate(0));
    EXPECT_FALSE(display_.IsRadarPresent());
    EXPECT_FALSE(display_.RadarMap::Activate(1));
    EXPECT_TRUE(display_.IsRadarPresent());
    EXPECT_EQ(display_.RadarFlags() & (RadarMap::kRadarOpening | RadarMap::kRadarClosing), 0u);
    EXPECT_TRUE(HeardEffects.empty());
}

// The closed frame beside the sidebar is the player's side's, or the "Special" side's in the bonus
// mode; the mode's change between two draws shows the other frame, either way.
TEST_F(RadarTest, TheFrameFollowsTheBonusModeBetweenDraws) {
    constexpr int kWidth = 8, kHeight = 4;
    // Builds a shape file with a single key frame filled with one colour, so that one pixel tells
    // which shape was drawn.
    const auto solid = [](uint8_t colour) {
        const std::vector<std::vector<uint8_t>> frames{std::vector<uint8_t>(kWidth * kHeight, colour)};
        return WriteKeyframeShape(frames, kWidth, kHeight, {KeyframeKind::kKey});
    };
    constexpr uint8_t kSideColour = 0x51, kSpecialColour = 0x62;
    // The first entry's name is built from the tag of the player's house, so it follows whichever
    // side the fixture made.
    PackArchive("RADARS.MIX",
                {{std::string("RADAR.") + HouseTypeAt(PlayerHouse->Id()).tag, solid(kSideColour)},
                 {"RADAR.JP", solid(kSpecialColour)}});
    MixFile archive("RADARS.MIX");
    ASSERT_TRUE(CacheMixFile("RADARS.MIX"));
    // Runs after the archive is cached, so the two frames can be found by then.
    display_.OneTimeInit();
    // Both settings are global and are put back at the end, so later tests find them unchanged.
    // The assertion above comes before the first change and can leave the test early without harm.
    const uint32_t saved_options = SpecialOptions;
    const bool saved_bonus = BonusMissionMode;
    SpecialOptions |= kSpecialBonusMissions;
    struct Case {
        bool bonus;
        uint8_t colour;
    };
    for (const Case& step :
         {Case{false, kSideColour}, Case{true, kSpecialColour}, Case{false, kSideColour}}) {
        BonusMissionMode = step.bonus;
        // Wipes the page so that a pixel from the previous step can't pass for this one.
        ViewClear(HiddenPage, 0);
        display_.Draw(true);
        // Samples the middle of the 8 × 4 shape, pixel (244, 10). The int conversion makes a
        // failure print numbers rather than characters.
        EXPECT_EQ(int{ViewReadPixel(HiddenPage, 240 + kWidth / 2, 8 + kHeight / 2)}, int{step.colour})
            << (step.bonus ? "bonus mode" : "normal mode");
    }
    SpecialOptions = saved_options;
    BonusMissionMode = saved_bonus;
}

TEST_F(RadarTest, ClicksWithNothingSelectedMoveTheViewOrZoom) {
    std::vector<uint8_t> cursors = MakeCursorFile();
    display_.UseCursorFile(cursors.data(), cursors.size());
    Bounds(1, 1, 62, 62);
    display_.RadarMap::Activate(3);
    display_.ToggleZoom(display_.ViewTopLeftCell());  // zoomed out: one pixel a cell
    Widget& button = display_.RadarButtonWidget();
    uint16_t key = 0;
    // Cell (30, 40) lies at pixel (244 + 29, 8 + 39).
    EXPECT_TRUE(button.Clicked(key, kInputLeftPress, 244 + 29, 8 + 39));
    // The area starts at cell 1, so pixel 29 is cell 30 and pixel 39 is cell 40. The extra 128 is
    // half a cell, the middle of the one clicked.
    EXPECT_EQ(display_.PendingPosition(), MakeCoord(30 * 256 + 128, 40 * 256 + 128));
    EXPECT_EQ(display_.ViewBoxStep(), 4);
    EXPECT_EQ(display_.CursorShape(), kCursorRadarMove);
    EXPECT_TRUE(display_.IsSmallCursor());
    Step(4);  // the box shrinks back to the view in four passes
    EXPECT_EQ(display_.ViewBoxStep(), 0);

    // Near the map's corner the view is kept inside the playable area.
    button.Clicked(key, kInputLeftPress, 244 + 61, 8 + 61);
    // The area ends at 1 + 62 = 63 cells, or 16128 units. The middle of the clicked cell, 62 × 256
    // + 128 = 16000, would push the view over that edge, so the position stops one view size
    // before it.
    EXPECT_EQ(display_.PendingPosition(), MakeCoord(static_cast<uint32_t>(63 * 256 - display_.ViewWidth()),
                                                    static_cast<uint32_t>(63 * 256 - display_.ViewHeight())));

    button.Clicked(key, kInputRightPress, 244 + 29, 8 + 39);
    EXPECT_TRUE(display_.IsRadarZoomed());
    EXPECT_EQ(display_.CursorShape(), kCursorRadarMove);

    // Off the map picture of a narrow map: the small arrow and nothing else.
    Bounds(10, 10, 40, 40);
    display_.RadarMap::Activate(3);
    display_.ToggleZoom(display_.ViewTopLeftCell());
    const Coordinate before = display_.PendingPosition();
    // The picture of a 40-cell map starts at (260, 22), so (246, 10) is inside the box but on no
    // cell.
    button.Clicked(key, kInputLeftPress, 246, 10);
    EXPECT_EQ(display_.CursorShape(), kCursorArrow);
    EXPECT_TRUE(display_.IsSmallCursor());
    EXPECT_EQ(display_.PendingPosition(), before);
}

// The tables are global, so they are emptied before and after, and the player count is put back.
TEST(RadarPlayers, TheListCutsLongNamesAndCountsBothKillTables) {
    ResetHouseState();
    struct Player {
        HouseId house;
        int32_t scheme, side;
        const char* name;
        int32_t unit_kills, building_kills;
        bool defeated;
    };
    const Player players[] = {
        {HouseId::kMulti1, 2, 0, "Alexandrina", 3, 2, false},  // 11 letters: nine and a full stop
        {HouseId::kMulti2, 4, 1, "Bo", 0, 0, true},            // defeated: grey
        {HouseId::kMulti3, 1, 0, "", 7, 0, false},             // no name: no row
        {HouseId::kMulti4, 5, 1, "Ninechars", 12, 30, false},  // exactly nine: kept
    };
    std::memset(PlayerIds, 0, sizeof PlayerIds);
    const int32_t kept_count = PlayerCount;
    PlayerCount = static_cast<int32_t>(std::size(players));
    for (size_t i = 0; i < std::size(players); ++i) {
        const Player& p = players[i];
        House* house = AllocateHouse(p.house);
        ASSERT_NE(house, nullptr);
        house->Set(HouseFlag::kHuman, true);
        house->Set(HouseFlag::kDefeated, p.defeated);
        house->SetScheme(static_cast<uint8_t>(p.scheme));
        house->SetActLike(HouseIdOf(p.side));
        // The two kinds of kills are booked against different houses, so the score comes out right
        // only if both tables are added up across their entries: 3 + 2 = 5 and 12 + 30 = 42.
        house->SetUnitsKilled(HouseId::kGoodGuy, p.unit_kills);
        house->SetBuildingsKilled(HouseId::kSpecial, p.building_kills);
        // Made from the same scheme and side as the house above, so the id and the house describe
        // the same player.
        PlayerIds[i] = MakeNetPlayerId(p.scheme, p.side);
        std::snprintf(PlayerNames[i], sizeof PlayerNames[i], "%s", p.name);
    }
    RadarPlayerRow rows[8];
    // The nameless third player takes no row, so the fourth moves up to rows[2]. The assertion
    // ends the test before rows that weren't filled are read.
    ASSERT_EQ(RadarPlayerRows(rows, 8), 3);
    EXPECT_STREQ(rows[0].name, "Alexandri.");
    EXPECT_EQ(rows[0].score, 5);
    EXPECT_EQ(rows[0].colour, PlayerTextColorOf(2));
    EXPECT_EQ(rows[0].style, 0x4016u);
    EXPECT_STREQ(rows[1].name, "Bo");
    EXPECT_EQ(rows[1].colour, 13);
    EXPECT_EQ(rows[1].style, 0x16u);
    EXPECT_STREQ(rows[2].name, "Ninechars");
    EXPECT_EQ(rows[2].score, 42);
    ResetHouseState();
    std::memset(PlayerIds, 0, sizeof PlayerIds);
    for (auto& name : PlayerNames) name[0] = '\0';
    PlayerCount = kept_count;
}

// A network game's host in the first colour on the first side has the id 0, as the player table's
// unused entries do: the list still names it, beside the player who joined.
TEST(RadarPlayers, ThePlayerOfTheFirstColourAndSideIsNamed) {
    ResetHouseState();
    std::memset(PlayerIds, 0, sizeof PlayerIds);
    for (auto& name : PlayerNames) name[0] = '\0';
    const int32_t kept_count = PlayerCount;
    PlayerCount = 2;
    // Skips kMulti2, so a player's place in the table doesn't match the place of its house.
    const HouseId houses[2] = {HouseId::kMulti1, HouseId::kMulti3};
    const char* const names[2] = {"Noname", "two"};
    for (int i = 0; i < 2; ++i) {
        House* house = AllocateHouse(houses[i]);
        ASSERT_NE(house, nullptr);
        house->Set(HouseFlag::kHuman, true);
        house->SetScheme(static_cast<uint8_t>(i));
        house->SetActLike(HouseId::kGoodGuy);
        // Gives 0 for the first player, the same value the memset above leaves in unused entries.
        PlayerIds[i] = MakeNetPlayerId(i, 0);
        std::snprintf(PlayerNames[i], sizeof PlayerNames[i], "%s", names[i]);
    }
    RadarPlayerRow rows[8];
    // Both players must be listed; treating id 0 as an empty entry would lose the first.
    ASSERT_EQ(RadarPlayerRows(rows, 8), 2);
    EXPECT_STREQ(rows[0].name, "Noname");
    EXPECT_EQ(rows[0].colour, PlayerTextColorOf(0));
    EXPECT_STREQ(rows[1].name, "two");
    EXPECT_EQ(rows[1].colour, PlayerTextColorOf(1));
    ResetHouseState();
    std::memset(PlayerIds, 0, sizeof PlayerIds);
    for (auto& name : PlayerNames) name[0] = '\0';
    PlayerCount = kept_count;
}

}  // namespace
