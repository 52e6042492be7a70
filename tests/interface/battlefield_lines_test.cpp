#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/palette.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/video_mode.h"
#include "core/video_state.h"
#include "flow/game_flow_install.h"
#include "interface/background_work.h"
#include "interface/battlefield_lines.h"
#include "interface/display_steps.h"
#include "interface/message_list.h"
#include "interface/shape_drawing.h"
#include "interface/theater_colours.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/mobile_object.h"
#include "objects/path_find.h"
#include "objects/unit.h"
#include "platform/png_file.h"
#include "tests/interface/battle_fixture.h"
#include "tests/interface/golden_picture.h"
#include "tests/tools/multiplayer_start.h"
#include "tools/lib/png_palette.h"
#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/scenario_start.h"
#include "world/screen_layer.h"
#include "world/world_state.h"

// What the battle screen draws for the simulation, in the world as the game starts it (the scenario
// read onto the game's map display with the world's install and then the front end's): the obelisk's
// beam and a selected vehicle's planned path on the first mission, and the whole map shown to a
// network player whose side was defeated.

namespace {

constexpr int32_t kViewTop = 8;
constexpr int32_t kViewWidth = 240;
constexpr int32_t kViewHeight = 192;

class BattlefieldLines : public TacticalOrders {
  protected:
    void SetUp() override {
        TacticalOrders::SetUp();
        InstallGameFlowServices();
        VideoModeSet(kVideoMode13);
        special_ = SpecialOptions;
    }
    void TearDown() override {
        SpecialOptions = special_;
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        TacticalOrders::TearDown();
    }

    // The view's rectangle of the screen, or of the hidden page, as an indexed picture.
    static platform::IndexedImage ViewPicture(const PixelView& page) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kViewWidth) * kViewHeight);
        for (int32_t y = 0; y < kViewHeight; ++y)
            for (int32_t x = 0; x < kViewWidth; ++x)
                pixels[static_cast<size_t>(y * kViewWidth + x)] = ViewReadPixel(page, x, kViewTop + y);
        // The theater's palette, as the game shows the battlefield.
        return MakeIndexedImage(kViewWidth, kViewHeight, std::move(pixels),
                                CurrentTheaterColours.palette.data());
    }
    static int32_t CountColour(const platform::IndexedImage& image, uint8_t colour) {
        int32_t count = 0;
        for (const uint8_t pixel : image.pixels) count += pixel == colour;
        return count;
    }

    // An obelisk of the other side standing at a cell; null when it cannot stand there.
    static Building* Obelisk(CellNumber cell) {
        const HouseId enemy = LocalPlayerHouse() == HouseId::kGoodGuy ? HouseId::kBadGuy : HouseId::kGoodGuy;
        auto* obelisk = static_cast<Building*>(BuildingTypeAt(BuildingId::kObli)->CreateObject(enemy));
        // Placed as the scenario places its buildings: standing, not rising.
        ++ScenarioSetupDepth;
        const bool placed = obelisk != nullptr && obelisk->PlaceOnMap(CellToCoord(cell), 0);
        --ScenarioSetupDepth;
        if (obelisk != nullptr && !placed) {
            delete obelisk;
            return nullptr;
        }
        return obelisk;
    }

    // The battle screen drawn and shown: the display renders (which takes its redraw flags down) and
    // its hidden page goes to the screen.
    void ShowBattlefield() {
        Map().Render();
        CopyHiddenPageToScreen();
    }

    uint32_t special_ = 0;
};

// The obelisk's shot draws its beam straight onto the screen: two edge lines from a pixel either side
// of the firing point and the core from the point itself, all meeting at the target; the beam leaves
// the whole display flagged for a redraw (which takes it off the screen) and the scorch mark is laid
// after it. A target outside the view draws nothing.
TEST_F(BattlefieldLines, TheObelisksBeamIsDrawnOntoTheScreenFromTheFiringPointToTheTarget) {
    const std::vector<GameObject*> tanks = Objects(ObjectKind::Unit, true);
    ASSERT_FALSE(tanks.empty());
    GameObject* tank = tanks[0];
    const CellNumber tank_cell = CoordToCell(tank->CenterCoord());
    LookAt(static_cast<CellNumber>(tank_cell - 3 * 64 - 5));
    Building* obelisk = Obelisk(static_cast<CellNumber>(tank_cell + 3 * 64 + 2));
    ASSERT_NE(obelisk, nullptr);

    ShowBattlefield();
    const platform::IndexedImage before = ViewPicture(ScreenSurface);
    ASSERT_EQ(CountColour(before, kBeamEdgeColour) + CountColour(before, kBeamCoreColour), 0);
    const Coordinate from = obelisk->FiringCoord();
    const Coordinate to = tank->CenterCoord();
    ASSERT_NE(obelisk->FireAt(tank->AsTarget(), 0), nullptr);
    const platform::IndexedImage shot = ViewPicture(ScreenSurface);
    int32_t fx = 0, fy = 0, tx = 0, ty = 0;
    ASSERT_TRUE(Map().CoordToPixel(from, fx, fy));
    ASSERT_TRUE(Map().CoordToPixel(to, tx, ty));
    const auto at = [&](int32_t x, int32_t y) {
        return shot.pixels[static_cast<size_t>(y * kViewWidth + x)];
    };
    EXPECT_EQ(at(fx, fy), kBeamCoreColour);
    EXPECT_EQ(at(fx - 1, fy), kBeamEdgeColour);
    EXPECT_EQ(at(fx + 1, fy), kBeamEdgeColour);
    EXPECT_EQ(at(tx, ty), kBeamCoreColour);
    // Only the beam's pixels changed.
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        if (shot.pixels[i] == before.pixels[i]) continue;
        ASSERT_TRUE(shot.pixels[i] == kBeamEdgeColour || shot.pixels[i] == kBeamCoreColour) << i;
    }
    ExpectGoldenPicture(shot, "obelisk_beam");
    EXPECT_NE(Map().RedrawFlags() & ScreenLayer::kRedrawComplete, 0);

    // The view moved away: the next shot at the same target draws nothing.
    LookAt(static_cast<CellNumber>(tank_cell + 16 * 64 + 20));
    ShowBattlefield();
    const platform::IndexedImage away = ViewPicture(ScreenSurface);
    ASSERT_NE(obelisk->FireAt(tank->AsTarget(), 0), nullptr);
    EXPECT_TRUE(ViewPicture(ScreenSurface).pixels == away.pixels);
    EXPECT_EQ(Map().RedrawFlags() & ScreenLayer::kRedrawComplete, 0);
}

// A beam that leaves the view is cut where it crosses the view's edge: the part kept lies on the beam's
// own line, in its direction, and a beam that passes by the view outside it keeps nothing.
TEST_F(BattlefieldLines, ABeamPartlyOutsideTheViewIsCutAlongItsLine) {
    const CellNumber corner = 10 * 64 + 10;
    LookAt(corner);
    const int64_t left = 10 * 256, top = 10 * 256;
    const int64_t right = left + Map().ViewWidth(), bottom = top + Map().ViewHeight();
    const auto coord = [](int64_t x, int64_t y) {
        return MakeCoord(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    struct Case {
        int64_t ax, ay, bx, by;
    };
    const Case cases[] = {
        {left + 300, top + 300, right + 2000, top + 900},       // out through the right edge, shallow
        {left + 300, bottom - 200, left + 900, bottom + 3000},  // out through the bottom, steep
        {left - 1500, top - 700, right - 100, bottom - 100},    // in through the corner's side
        {left - 800, top + 100, right + 800, bottom - 50},      // through the view, both ends outside
        {left + 100, top + 100, right - 100, bottom - 100},     // wholly inside: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " to " << c.bx << "," << c.by);
        Coordinate a = coord(c.ax, c.ay);
        Coordinate b = coord(c.bx, c.by);
        ASSERT_TRUE(Map().ClipSegmentToView(a, b));
        for (const Coordinate end : {a, b}) {
            const int64_t x = CoordX(end), y = CoordY(end);
            EXPECT_GE(x, left);
            EXPECT_LE(x, right);
            EXPECT_GE(y, top);
            EXPECT_LE(y, bottom);
            // On the beam's line, within the rounding of a step: the cross product against the whole
            // beam, over its length.
            const int64_t cross = (c.bx - c.ax) * (y - c.ay) - (c.by - c.ay) * (x - c.ax);
            const int64_t length = std::max(std::abs(c.bx - c.ax), std::abs(c.by - c.ay));
            EXPECT_LE(std::abs(cross), 2 * length);
        }
        // The direction is the beam's.
        EXPECT_GE((CoordX(b) - static_cast<int64_t>(CoordX(a))) * (c.bx - c.ax) +
                      (CoordY(b) - static_cast<int64_t>(CoordY(a))) * (c.by - c.ay),
                  0);
    }
    // Beside the view and past its corner: nothing is kept.
    Coordinate a = coord(left - 500, top + 400);
    Coordinate b = coord(left + 400, top - 500);
    EXPECT_FALSE(Map().ClipSegmentToView(a, b));
    a = coord(left - 100, bottom + 10);
    b = coord(left - 10, bottom + 3000);
    EXPECT_FALSE(Map().ClipSegmentToView(a, b));
}

// The theater loaded for the mission sets the tint that cloaked objects are drawn through: its
// palette's fade toward colour 12, behind a ghost row of zeros.
TEST_F(BattlefieldLines, TheTheatersLoadSetsTheCloakTint) {
    ASSERT_EQ(CurrentTheaterColours.palette.size(), kTheaterPaletteSize);
    uint8_t expected[256];
    BuildFadeTable(CurrentTheaterColours.palette.data(), expected, kCloakTintColour, kCloakTintFraction);
    const uint8_t* table = CloakTintTable();
    EXPECT_TRUE(std::all_of(table, table + 256, [](uint8_t entry) { return entry == 0; }));
    EXPECT_TRUE(std::equal(expected, expected + 256, table + 256));
    int32_t changed = 0;
    for (int32_t colour = 0; colour < 256; ++colour) changed += table[256 + colour] != colour ? 1 : 0;
    EXPECT_GT(changed, 100);
}

// With the planned-path option on, a selected vehicle draws its path as lines from the centre of its
// cell through the centre of each cell it steps into; with the option off, or unselected, nothing.
TEST_F(BattlefieldLines, ASelectedVehiclesPlannedPathIsDrawnWithTheOption) {
    const std::vector<GameObject*> tanks = Objects(ObjectKind::Unit, true);
    ASSERT_FALSE(tanks.empty());
    auto* tank = static_cast<MobileUnit*>(tanks[0]);
    const CellNumber tank_cell = CoordToCell(tank->CenterCoord());
    LookAt(static_cast<CellNumber>(tank_cell - 3 * 64 - 4));
    // East twice, south-east, south, then south-west.
    const uint8_t path[] = {2, 2, 3, 4, 5};
    std::fill(std::begin(tank->path), std::end(tank->path), kPathEnd);
    std::copy(std::begin(path), std::end(path), tank->path);
    ASSERT_TRUE(tank->Select(VoiceReply::Spoken));

    struct Row {
        bool option;
        bool selected;
        const char* golden;
    } rows[] = {{true, true, "planned_path_on"}, {false, true, "planned_path_off"}, {true, false, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option ? "option on" : "option off");
        if (row.option) {
            SpecialOptions |= kSpecialShowPaths;
        } else {
            SpecialOptions &= ~kSpecialShowPaths;
        }
        if (!row.selected) tank->Unselect();
        Map().FlagToRedraw(true);
        Map().Render();
        const platform::IndexedImage picture = ViewPicture(HiddenPage);
        // The path's last cell centre: two east, one south-east, one south, one south-west.
        int32_t x = 0, y = 0;
        ASSERT_TRUE(
            Map().CoordToPixel(CellToCoord(static_cast<CellNumber>(tank_cell + 2 + 65 + 64 + 63)), x, y));
        const uint8_t end = picture.pixels[static_cast<size_t>(y * kViewWidth + x)];
        if (row.option && row.selected) {
            EXPECT_EQ(end, kPlannedPathColour);
        } else {
            EXPECT_NE(end, kPlannedPathColour);
        }
        if (row.golden != nullptr) ExpectGoldenPicture(picture, row.golden);
    }
}

// A network game of two players read onto the game's map display, started with the game's own
// install sequence.
class DefeatedPlayer : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        DemoArchivesOnDisc::SetUp();
        OpenArchives({"GENERAL.MIX", "TEMPERAT.MIX"}, {});
        GameFrame = 0;
        ResetEventQueues();
        GameWinFlag = false;
        GameLoseFlag = false;
        RevealWholeMap = false;
        StartTwoPlayerNetworkGame();
        InstallGameServices();
        ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
        ScenarioSetupDepth = 0;
        ASSERT_NE(PlayerHouse, nullptr);
    }
    void TearDown() override {
        RevealWholeMap = false;
        GameWinFlag = false;
        GameLoseFlag = false;
        GameRunning = false;
        GameType = GameMode::Single;
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        // The defeat messages go with the game: left in the list, they would mark the top of a later
        // test's battlefield for redrawing.
        TheMessageList.Reset(0, 0, 0, 0, 0);
        // The game read goes with the test: its sides, pools and waypoints start the next one afresh.
        ResetGameState();
        CloseArchives();
        // The display took its shapes and cursors from the archives that go now: the next test that
        // installs the display sets it up anew.
        GameMap = nullptr;
        DemoArchivesOnDisc::TearDown();
        EndTestSession();  // the network game's settings go with the test
    }
    // The view drawn from nothing into the hidden page: what the draw counted.
    static TacticalMap::DrawCounts DrawView() {
        PixelView* const previous = SelectDrawSurface(&HiddenPage);
        MapDisplay().Draw(true);
        RestoreDrawSurface(previous);
        return MapDisplay().LastDrawCounts();
    }
    // The other human player's side.
    static House* OtherPlayer() {
        for (int32_t i = 0; i < HousePool.LiveCount(); ++i) {
            House* house = HousePool.LiveObjectAt(i);
            if (house != PlayerHouse && house->IsHuman()) return house;
        }
        return nullptr;
    }
};

// The local player's side defeated in a network game: he looks on over the whole map, every cell of
// the view drawn and none under the shroud, while the others play on; once no human side is left the
// game ends, lost for him.
TEST_F(DefeatedPlayer, SeesTheWholeMapAndTheGameEndsByItsRules) {
    // The view over ground nobody has seen.
    ++ScenarioSetupDepth;
    MapDisplay().SetTacticalPosition(MakeCoord(static_cast<uint32_t>(MapDisplay().MapX() * 256),
                                               static_cast<uint32_t>(MapDisplay().MapY() * 256)));
    --ScenarioSetupDepth;
    const TacticalMap::DrawCounts shrouded = DrawView();
    ASSERT_GT(shrouded.shroud_cells, 0);

    const auto page_blank = [] {
        for (int32_t y = 0; y < kScreenPixelHeight; ++y)
            for (int32_t x = 0; x < kScreenPixelWidth; ++x)
                if (ViewReadPixel(HiddenPage, x, y) != 0) return false;
        return true;
    };
    ASSERT_FALSE(page_blank());
    DeclareHouseDefeated(*PlayerHouse);
    EXPECT_TRUE(page_blank());  // the picture that showed the shroud is gone
    EXPECT_TRUE(RevealWholeMap);
    EXPECT_TRUE(PlayerDefeatedInMultiplayer());
    EXPECT_FALSE(GameWinFlag || GameLoseFlag);  // the other player and the computer play on
    EXPECT_NE(MapDisplay().RedrawFlags() & ScreenLayer::kRedrawComplete, 0);
    const TacticalMap::DrawCounts revealed = DrawView();
    EXPECT_EQ(revealed.shroud_cells, 0);
    EXPECT_GT(revealed.cells, shrouded.cells);

    House* other = OtherPlayer();
    ASSERT_NE(other, nullptr);
    DeclareHouseDefeated(*other);
    EXPECT_TRUE(GameLoseFlag);
    EXPECT_FALSE(GameWinFlag);
}

}  // namespace
