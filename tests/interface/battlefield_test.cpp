/*
 * Checks the battlefield picture by moving the map view, drawing it into the hidden page, and
 * comparing the view's bytes and the draw's own counts with what a complete repaint or the map's
 * cells call for. A move is either made at once or requested, and a requested one is carried out
 * by the next Draw or Render. The page and the counts are shared state that the next draw
 * overwrites, so the tests copy them out before drawing again. Other tests on the same mission
 * cover stepping through the player's units, a saved and reloaded view, and the theater's colour
 * tables. The last test stands outside the fixture and loads a theater from an archive it packs
 * itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/mix_archive.h"
#include "core/search_path.h"
#include "core/surface.h"
#include "interface/cursor_layer.h"
#include "interface/tactical_map.h"
#include "interface/theater_colours.h"
#include "objects/building.h"
#include "objects/game_object.h"
#include "platform/disc.h"
#include "platform/png_file.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/file_io.h"
#include "tools/lib/map_capture.h"
#include "tools/lib/mix_writer.h"
#include "tools/lib/png_palette.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/save_game.h"

namespace {

// The first mission of the demo set read onto the game's map display object, drawn into the hidden
// page as the game draws it.
class FirstMissionOnScreen : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        DemoArchivesOnDisc::SetUp();
        std::string error;
        ASSERT_TRUE(capture_.Start(root_, "SCG01EA", error)) << error;
        // The earlier draw surface is kept so that TearDown can put it back; the draws below go to
        // whichever surface is selected.
        previous_surface_ = SelectDrawSurface(&HiddenPage);
    }
    void TearDown() override {
        RestoreDrawSurface(previous_surface_);
        ClearSearchPath();
        RequiredDisc = -1;
        // The display took its shapes and cursors from the capture's archives, which go with it: the
        // next test that installs the display sets it up anew.
        GameMap = nullptr;
        DemoArchivesOnDisc::TearDown();
    }

    TacticalMap& Map() { return MapDisplay(); }
    // Moves the view at once to a corner whose components lie on whole pixels.
    void PlaceAtPixels(int32_t x, int32_t y) {
        // With the setup depth raised, the position is taken immediately instead of waiting for
        // the next draw. The depth is a counter, so it goes back down by one rather than to zero.
        ++ScenarioSetupDepth;
        Map().SetTacticalPosition(MakeCoord(static_cast<uint32_t>(LeptonsFromPixels(x)),
                                            static_cast<uint32_t>(LeptonsFromPixels(y))));
        --ScenarioSetupDepth;
    }
    // Read from the position in force, not from a pending request, and in whole pixels, so a
    // fraction of a pixel is not seen here.
    int32_t PixelX() const { return PixelsFromLeptons(CoordX(MapDisplay().TacticalPosition())); }
    int32_t PixelY() const { return PixelsFromLeptons(CoordY(MapDisplay().TacticalPosition())); }
    // Asks for a move relative to the current position, in pixels. The setup depth is left alone,
    // so the view stays where it is until the next Draw or Render, and the map's edge may shorten
    // the move.
    void Request(int32_t dx, int32_t dy) {
        Map().SetTacticalPosition(MakeCoord(static_cast<uint32_t>(LeptonsFromPixels(PixelX() + dx)),
                                            static_cast<uint32_t>(LeptonsFromPixels(PixelY() + dy))));
    }
    // The view's rectangle of the hidden page.
    std::vector<uint8_t> View() const {
        const TacticalMap& map = MapDisplay();
        const int32_t width = PixelsFromLeptons(map.ViewWidth());
        const int32_t height = PixelsFromLeptons(map.ViewHeight());
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < height; ++y) {
            // Steps by the page's pitch but keeps just the view's width, so the result is packed:
            // pixel (x, y) of the view lies at y * width + x, with no screen offset in it.
            const uint8_t* row = HiddenPage.Offset() + (map.ViewY() + y) * HiddenPage.Pitch() + map.ViewX();
            pixels.insert(pixels.end(), row, row + width);
        }
        return pixels;
    }
    int32_t Count(const std::vector<uint8_t>& pixels, uint8_t colour) const {
        int32_t count = 0;
        for (const uint8_t pixel : pixels) count += pixel == colour ? 1 : 0;
        return count;
    }
    // The hidden page's picture, for a look at it.
    void WritePicture(const std::string& name) const {
        // Copies one unbroken run of bytes from the page's start, which relies on the page's rows
        // following one another without a gap.
        std::vector<uint8_t> pixels(HiddenPage.Offset(),
                                    HiddenPage.Offset() + kScreenPixelWidth * kScreenPixelHeight);
        const platform::IndexedImage image = MakeIndexedImage(
            kScreenPixelWidth, kScreenPixelHeight, std::move(pixels), CurrentTheaterColours.palette.data());
        platform::WritePngFile(test_folder_ + "/" + name, image);
    }

    ScenarioMapCapture capture_;
    PixelView* previous_surface_ = nullptr;
};

TEST_F(FirstMissionOnScreen, ScrollingDrawsWhatACompleteRepaintDraws) {
    // Puts the view on a whole pixel first, so that the moves below are exact pixel distances.
    PlaceAtPixels(PixelX(), PixelY());
    Map().Draw(true);
    const int32_t complete_cells = Map().LastDrawCounts().cells;
    // Makes sure the full repaint has enough cells for the later "fewer cells" comparison to mean
    // something.
    ASSERT_GT(complete_cells, 50);
    struct Move {
        int32_t dx, dy;
    };
    // The moves add up, since each starts where the one before it ended. They cover single pixels,
    // both axes at once, both directions, and 320 pixels, the full width of the view.
    const Move moves[] = {{1, 0}, {0, -7}, {23, 5}, {-1, 0}, {320, 0}, {0, 1}, {-23, -5}};
    for (const Move& move : moves) {
        const int32_t x = PixelX() + move.dx;
        const int32_t y = PixelY() + move.dy;
        Request(move.dx, move.dy);
        Map().Draw(false);
        // The map's edge may stop the view: hold the picture against the place it reached.
        ASSERT_EQ(Map().PendingPosition(), Map().TacticalPosition());
        // The picture and the counts are taken before the complete repaint below, which replaces
        // both.
        const std::vector<uint8_t> scrolled = View();
        const TacticalMap::DrawCounts counts = Map().LastDrawCounts();
        Map().Draw(true);
        EXPECT_EQ(scrolled, View()) << "after a move of " << move.dx << ", " << move.dy;
        const bool whole_view = move.dx >= 320;
        if (whole_view) {
            // After a shift by the whole width, the old and new views share no column, so there is
            // nothing to copy.
            EXPECT_EQ(counts.copied_rows, 0);
        } else if (PixelX() == x && PixelY() == y) {
            // A sideways move keeps all 192 rows, while a vertical one loses as many as it moves:
            // 185 rows for a dy of -7, 187 for 5. The check is left out when the map's edge
            // stopped the view short, as the distance moved is then not the one asked for.
            EXPECT_EQ(counts.copied_rows, 192 - std::abs(move.dy)) << move.dx << ", " << move.dy;
            EXPECT_LT(counts.cells, complete_cells) << move.dx << ", " << move.dy;
        }
    }
}

TEST_F(FirstMissionOnScreen, OnlyTheCellsAtTheEdgesOfTheKeptPictureAreRepainted) {
    // A view, on whole cells, with no object within two cells of it.
    const auto free_of_objects = [](int32_t column, int32_t row) {
        // Objects would have cells of their own repainted and spoil the exact counts below, so the
        // objects of every layer are looked at, with a margin around the view.
        for (DisplayLayer& layer : DisplayLayers) {
            for (int32_t i = 0; i < layer.Count(); ++i) {
                const CellNumber cell = CoordToCell(layer[static_cast<uint32_t>(i)]->coord);
                // A cell number is row * 64 + column, so cell 650 is column 10 of row 10.
                const int32_t c = cell % 64;
                const int32_t r = cell / 64;
                if (c >= column - 2 && c <= column + 16 && r >= row - 2 && r <= row + 11) return false;
            }
        }
        return true;
    };
    int32_t column = -1;
    int32_t row = -1;
    // The inner break leaves just the column loop; the test on column in this condition is what
    // ends the row loop. Starting one cell inside the map leaves room for the upward move of 7
    // pixels.
    for (int32_t r = Map().MapY() + 1; r + 9 < Map().MapY() + Map().MapHeight() && column < 0; ++r) {
        for (int32_t c = Map().MapX() + 1; c + 15 < Map().MapX() + Map().MapWidth(); ++c) {
            if (free_of_objects(c, r)) {
                column = c;
                row = r;
                break;
            }
        }
    }
    ASSERT_GE(column, 0);
    // Cells under the shroud are not counted as drawn, so the whole map is revealed to make the
    // counts depend on the view's geometry alone.
    RevealWholeMap = true;
    struct Move {
        int32_t dx, dy;
        int32_t cells;  // the first and last columns and rows of the view, and the rows that came in
    };
    // The view touches 14 columns (320 / 24, rounded up) and 8 rows. One pixel sideways repaints
    // its border: 2 * 8 + 2 * 14, less the 4 corners counted twice, is 40. Seven pixels up brings
    // in a ninth row: 3 * 14 + 2 * 9, less the 6 cells shared by rows and columns, is 54.
    const Move moves[] = {{1, 0, 2 * 8 + 2 * 14 - 4}, {0, -7, 3 * 14 + 2 * 9 - 6}};
    for (const Move& move : moves) {
        // Unlike the scrolling test, every move starts again from the same whole cell, with a
        // complete picture to copy from.
        PlaceAtPixels(column * 24, row * 24);
        Map().Draw(true);
        EXPECT_EQ(Map().LastDrawCounts().cells, 14 * 9);  // with the row just below the view
        Request(move.dx, move.dy);
        Map().Draw(false);
        EXPECT_EQ(Map().LastDrawCounts().cells, move.cells) << move.dx << ", " << move.dy;
        EXPECT_EQ(Map().LastDrawCounts().copied_rows, 192 - std::abs(move.dy));
    }
    // The fixture's TearDown does not touch this flag, so the test lowers it itself.
    RevealWholeMap = false;
}

TEST_F(FirstMissionOnScreen, AMoveOfLessThanAPixelCopiesAndDrawsNothing) {
    PlaceAtPixels(PixelX() + 24, PixelY() + 24);
    Map().Draw(true);
    const std::vector<uint8_t> before = View();
    // A cell is 256 leptons or 24 pixels wide, so a pixel is about 10.7 leptons and a shift of 3
    // does not reach the next one.
    const Coordinate requested = Map().TacticalPosition() + 3;
    Map().SetTacticalPosition(requested);
    Map().Draw(false);
    // The position is taken exactly as requested even though the picture stays the same, so small
    // moves are not lost to rounding.
    EXPECT_EQ(Map().TacticalPosition(), requested);
    EXPECT_EQ(Map().LastDrawCounts().copied_rows, 0);
    EXPECT_EQ(Map().LastDrawCounts().cells, 0);
    EXPECT_EQ(View(), before);
    // With nothing marked the next draw does nothing at all.
    Map().Draw(false);
    EXPECT_EQ(Map().LastDrawCounts().cells, 0);
    EXPECT_EQ(View(), before);
}

TEST_F(FirstMissionOnScreen, TheShroudCoversWhatNobodyHasSeen) {
    // The player's view at the start, moved ten cells east to where the ground the base has seen
    // ends (its headquarters sees far): mapped cells, colour 12 where nothing was seen.
    PlaceAtPixels(PixelX() + 10 * 24, PixelY());
    // Marks the whole display, so that Render paints the view afresh at its new place.
    MapDisplay().FlagToRedraw(true);
    MapDisplay().Render();
    const std::vector<uint8_t> start = View();
    WritePicture("first_mission_frame0.png");
    // Every cell wholly in view that nobody has seen is a square of colour 12.
    int32_t unseen = 0;
    // The 8 rows and 13 columns are those that fit completely into 320 by 192 pixels when the view
    // lies on whole cells.
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 13; ++column) {
            const CellNumber cell = static_cast<CellNumber>(Map().ViewTopLeftCell() + row * 64 + column);
            // Either flag is enough for a cell to count as seen; just those with neither must be
            // plain shroud.
            if (Map().CellAt(cell).flags & (kCellMapped | kCellVisible)) continue;
            ++unseen;
            int32_t x = 0;
            int32_t y = 0;
            ASSERT_TRUE(Map().CoordToPixel(MakeCoord((cell & 63) * 256u, (cell >> 6) * 256u), x, y));
            // A cell cut by the view's edge still counts as unseen, but its pixels are not
            // checked, as they would be read from outside the picture.
            if (x < 0 || y < 0 || x + 24 > 320 || y + 24 > 192) continue;
            for (int32_t dy = 0; dy < 24; ++dy) {
                for (int32_t dx = 0; dx < 24; ++dx) ASSERT_EQ(start[(y + dy) * 320 + x + dx], 12) << cell;
            }
        }
    }
    EXPECT_GT(unseen, 0);
    // Partly shrouded cells are counted too, so the draw's figure must exceed the fully unseen
    // cells found above.
    EXPECT_GT(Map().LastDrawCounts().shroud_cells, unseen);  // and edges around the seen area
    int32_t mapped = 0;
    for (int32_t cell = 0; cell < kMapCellCount; ++cell)
        mapped += (Map().CellAt(static_cast<CellNumber>(cell)).flags & kCellMapped) ? 1 : 0;
    EXPECT_GT(mapped, 20);

    // Runs the mission on for 600 steps; the view must then look different from the first picture.
    capture_.Step(600);
    MapDisplay().FlagToRedraw(true);
    MapDisplay().Render();
    WritePicture("first_mission_frame600.png");
    EXPECT_NE(View(), start);

    // With the whole map revealed no cell is shrouded.
    RevealWholeMap = true;
    // The draw records its counts while the flag is up, so the flag can be lowered before they are
    // checked.
    Map().Draw(true);
    RevealWholeMap = false;
    EXPECT_EQ(Map().LastDrawCounts().shroud_cells, 0);
}

TEST_F(FirstMissionOnScreen, TheFirstViewShowsThePlayersBase) {
    int32_t buildings = 0;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building* building = BuildingPool.LiveObjectAt(i);
        // Buildings of other sides and those not on the map say nothing about where the player's
        // view should open.
        if (building->Owner() != LocalPlayerHouse() || building->IsOffMap()) continue;
        ++buildings;
        EXPECT_TRUE(Map().IsCellInView(CoordToCell(building->coord))) << CoordToCell(building->coord);
    }
    EXPECT_GT(buildings, 2);
    for (int32_t i = 0; i < TacticalMapBase::kBookmarkCount; ++i)
        EXPECT_EQ(Map().Bookmark(i), Map().ViewTopLeftCell());
}

TEST_F(FirstMissionOnScreen, NextAndPreviousStepThroughThePlayersUnitsAndWrap) {
    std::vector<GameObject*> units;
    // Null asks for the first unit, and each unit found is the starting point for the next. The
    // limit of 500 ends the walk should it never come back to the first unit.
    for (GameObject* unit = Map().NextObject(nullptr); unit != nullptr && units.size() < 500;
         unit = Map().NextObject(unit)) {
        if (!units.empty() && unit == units.front()) break;
        units.push_back(unit);
    }
    ASSERT_GT(units.size(), 2u);
    for (const GameObject* unit : units) {
        EXPECT_EQ(unit->Owner(), LocalPlayerHouse());
        EXPECT_TRUE(unit->IsCombatObject());
    }
    // The order is a ring: the last unit leads to the first, and going backwards from the first,
    // or from null, gives the last.
    EXPECT_EQ(Map().NextObject(units.back()), units.front());
    EXPECT_EQ(Map().PrevObject(units.front()), units.back());
    EXPECT_EQ(Map().PrevObject(nullptr), units.back());
    EXPECT_EQ(Map().PrevObject(units[1]), units[0]);

    // Without a player there is nobody whose units could be stepped through, so both directions
    // give null, even from a valid unit. The player is put back afterwards.
    House* const player = PlayerHouse;
    SetPlayerHouse(nullptr);
    EXPECT_EQ(Map().NextObject(nullptr), nullptr);
    EXPECT_EQ(Map().PrevObject(units.front()), nullptr);
    SetPlayerHouse(player);
}

TEST_F(FirstMissionOnScreen, AGameSavedAndLoadedShowsTheSameScreen) {
    capture_.Step(30);
    Request(13, -7);
    // Carries out the requested move, so the picture and position noted below belong to the
    // scrolled view.
    MapDisplay().Render();
    const std::vector<uint8_t> before = View();
    const Coordinate position = Map().TacticalPosition();
    const std::string path = test_folder_ + "/view.sav";
    ASSERT_TRUE(SaveGameToPath(path, "the view"));

    // Scrolls away before loading, so that an unchanged screen cannot pass for a restored one.
    Request(-40, 20);
    MapDisplay().Render();
    ASSERT_NE(View(), before);
    ASSERT_EQ(LoadGameFromPath(path), LoadOutcome::Loaded);
    // The position must be back as soon as the load returns, before anything is drawn; the picture
    // follows with the next Render.
    EXPECT_EQ(Map().TacticalPosition(), position);
    MapDisplay().Render();
    EXPECT_EQ(View(), before);
    std::remove(path.c_str());
}

TEST_F(FirstMissionOnScreen, TheTheaterTablesAreTheArchiveMembers) {
    std::vector<uint8_t> archive;
    ASSERT_TRUE(ReadWholeFile(root_ + "/DATA/TEMPERAT.MIX", archive));
    std::string error;
    std::vector<uint8_t> member;
    ASSERT_EQ(CurrentTheaterColours.tables.size(), static_cast<size_t>(kTheaterTableCount));
    for (int32_t i = 0; i < kTheaterTableCount; ++i) {
        char name[24];
        TheaterTableFileName(name, sizeof name, Theater::Temperate, kTheaterTableNames[i]);
        ASSERT_TRUE(ExtractMixMember(archive, name, member, error)) << error;
        // The comparison covers the fixed number of bytes the game holds for this table, whatever
        // the length of the archive member.
        member.resize(kTheaterTableSizes[i]);
        EXPECT_EQ(CurrentTheaterColours.tables[i], member) << name;
    }
    ASSERT_TRUE(ExtractMixMember(archive, "TEMPERAT.PAL", member, error)) << error;
    member.resize(kTheaterPaletteSize);
    EXPECT_EQ(CurrentTheaterColours.palette, member);
    // The lookup gives a pointer into the loaded table itself, not a copy, and null for a name
    // that is not among the theater's tables.
    EXPECT_EQ(CurrentTheaterTable("shadow"), CurrentTheaterColours.tables[6].data());
    EXPECT_EQ(CurrentTheaterTable("CLOCK"), nullptr);
}

// A desert theater of our own: its archive holds the palette and the ten tables, each filled with
// one number, so that a table read from the wrong file or cut short shows.
TEST(DesertTheater, LoadsItsTablesAndMendsTheGreenTable) {
    // A writable array, because mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/korvald_desert_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::vector<MixMember> members;
    members.push_back({"DESERT.PAL", std::vector<uint8_t>(kTheaterPaletteSize, 21)});
    for (int32_t i = 0; i < kTheaterTableCount; ++i) {
        char name[24];
        TheaterTableFileName(name, sizeof name, Theater::Desert, kTheaterTableNames[i]);
        // Table i is filled with 100 + i, so table 3 holds 103 throughout; the palette's 21
        // differs from them all.
        members.push_back({name, std::vector<uint8_t>(kTheaterTableSizes[i], static_cast<uint8_t>(100 + i))});
    }
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(PackMixArchive(members, archive, error)) << error;
    ASSERT_TRUE(WriteWholeFile(folder + "/DESERT.MIX", archive));
    char cwd[PATH_MAX];
    // The old working folder must be noted before the change, as the test returns to it at the
    // end.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // With the search path and the disc folder emptied, DESERT.MIX is looked for in the working
    // folder.
    ClearSearchPath();
    platform::SetDiscDirectory("", "");
    RequiredDisc = -2;
    {
        // The display lives in a block of its own, so it is gone before its folder is removed.
        CursorLayer display;
        display.LoadTheater(-1);  // outside the table: the desert
        EXPECT_EQ(display.CurrentTheaterOfMap(), Theater::Desert);
        ASSERT_EQ(CurrentTheaterColours.tables.size(), static_cast<size_t>(kTheaterTableCount));
        for (int32_t i = 0; i < kTheaterTableCount; ++i) {
            std::vector<uint8_t> expected(kTheaterTableSizes[i], static_cast<uint8_t>(100 + i));
            // Loading the desert changes a single entry: number 196 of the first table becomes 160
            // instead of the 100 stored in the archive. The other tables must arrive byte for
            // byte.
            if (i == 0) expected[196] = 160;
            EXPECT_EQ(CurrentTheaterColours.tables[i], expected) << kTheaterTableNames[i];
        }
        EXPECT_EQ(CurrentTheaterColours.palette, std::vector<uint8_t>(kTheaterPaletteSize, 21));
        EXPECT_EQ(CurrentTheaterColours.shape_table[5], 0);
    }
    RequiredDisc = -1;
    // Leaves the temporary folder before deleting it, so that the process is not left in a folder
    // that no longer exists.
    EXPECT_EQ(chdir(cwd), 0);
    std::error_code ignored;
    // The form taking an error code reports a failed removal there instead of throwing, so
    // leftovers do not fail the test.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
