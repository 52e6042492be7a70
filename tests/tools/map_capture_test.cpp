#include "tools/lib/map_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/icon_set.h"
#include "core/search_path.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "objects/building.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/run_kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/scenario_writer.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/tile_template.h"

namespace {

constexpr int kCell = 24;

// A 4 × 2 shape of two frames, colour 0 in its corner, drawn into an 8 × 6 page whose text window 2
// starts 8 pixels in (one column) and 1 row down.
class ShapeFrameDrawing : public testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::vector<uint8_t>> frames = {{0, 1, 2, 3, 4, 5, 6, 7}, {9, 9, 9, 9, 9, 9, 9, 9}};
        shape_ = WriteKeyframeShape(frames, 4, 2, PlanKeyframes(frames));
        saved_ = TextWindows[2];
        TextWindows[2] = {1, 1, 1, 4, 0, 0, 0, 0};
        previous_ = SelectDrawSurface(&page_);
        std::fill(storage_, storage_ + sizeof storage_, 50);
    }
    void TearDown() override {
        RestoreDrawSurface(previous_);
        TextWindows[2] = saved_;
    }
    uint8_t At(int x, int y) const { return storage_[y * 16 + x]; }

    std::vector<uint8_t> shape_;
    uint8_t storage_[16 * 7] = {};
    PixelBuffer page_{sizeof storage_, 16, 6, storage_};
    PixelView* previous_ = nullptr;
    TextWindow saved_{};
};

TEST_F(ShapeFrameDrawing, DrawsInsideTheWindowWithColourZeroTransparent) {
    EXPECT_EQ(KeyframeShapeSize(shape_.data()), shape_.size());
    DrawShapeFrame(shape_.data(), 0, 1, 0, 2, 0, nullptr, nullptr);
    EXPECT_EQ(At(9, 1), 50);  // colour 0 leaves the page
    EXPECT_EQ(At(10, 1), 1);
    EXPECT_EQ(At(12, 2), 7);
    DrawShapeFrame(shape_.data(), 1, 6, 3, 2, 0, nullptr, nullptr);  // cut at the window's right edge
    EXPECT_EQ(At(15, 4), 9);
    EXPECT_EQ(At(15, 5), 50);  // and at its bottom edge
    int drawn = 0;
    for (int x = 0; x < 16; ++x) drawn += At(x, 0) != 50 ? 1 : 0;
    EXPECT_EQ(drawn, 0);  // nothing above the window
}

TEST_F(ShapeFrameDrawing, CentresAndRefusesMissingFrames) {
    DrawShapeFrame(shape_.data(), 1, 4, 2, 2, 0x20, nullptr, nullptr);  // centred: from (2, 1) of the window
    EXPECT_EQ(At(10, 2), 9);
    EXPECT_EQ(At(9, 2), 50);
    const std::vector<uint8_t> before(storage_, storage_ + sizeof storage_);
    DrawShapeFrame(shape_.data(), -1, 0, 0, 2, 0, nullptr, nullptr);
    DrawShapeFrame(shape_.data(), 2, 0, 0, 2, 0, nullptr, nullptr);
    DrawShapeFrame(nullptr, 0, 0, 0, 2, 0, nullptr, nullptr);
    DrawShapeFrame(shape_.data(), 0, 0, 0, 7, 0, nullptr, nullptr);  // no such window
    EXPECT_EQ(std::vector<uint8_t>(storage_, storage_ + sizeof storage_), before);
}

TEST(CoordToViewPixel, CountsPixelsFromTheViewCornerAndRefusesFarPoints) {
    const Coordinate corner = MakeCoord(8 * 256, 8 * 256);
    struct Case {
        uint32_t x, y;
        bool inside;
        int32_t px, py;
    };
    const Case cases[] = {
        {8 * 256, 8 * 256, true, 0, 0},
        {9 * 256 + 128, 8 * 256 + 128, true, 36, 12},  // a cell's centre
        {8 * 256 - 512, 8 * 256, true, -48, 0},        // two cells out is still drawn
        {8 * 256 - 523, 8 * 256, false, 0, 0},         // a pixel further
        {8 * 256 + 10 * 256 + 512, 8 * 256, true, 288, 0},
        {8 * 256 + 10 * 256 + 523, 8 * 256, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        SCOPED_TRACE(c.x);
        ASSERT_EQ(CoordToViewPixel(MakeCoord(c.x, c.y), corner, 10 * 256, 10 * 256, x, y), c.inside);
        if (!c.inside) continue;
        EXPECT_EQ(x, c.px);
        EXPECT_EQ(y, c.py);
    }
    // Coordinate 0 is nowhere, even in a view at the map's corner; the lepton beside it is drawn.
    int32_t x = 0, y = 0;
    EXPECT_FALSE(CoordToViewPixel(0, 0, 10 * 256, 10 * 256, x, y));
    EXPECT_TRUE(CoordToViewPixel(MakeCoord(1, 0), 0, 10 * 256, 10 * 256, x, y));
}

// A scenario of the placed set captured in this process, so that the tests can hold the picture
// against the world it shows.
class MapCaptureOnDisc : public DemoArchivesOnDisc {
  protected:
    void TearDown() override {
        ClearSearchPath();
        RequiredDisc = -1;
        DemoArchivesOnDisc::TearDown();
    }
    void Capture(const std::string& scenario) {
        std::string error;
        ASSERT_TRUE(capture_.Start(root_, scenario, error)) << error;
        ASSERT_TRUE(capture_.Draw(image_, error)) << error;
    }

    // The picture's pixels of a rectangle whose top-left corner is the cell's.
    std::vector<uint8_t> Pixels(CellNumber cell, int width = kCell, int height = kCell) const {
        const int left = (cell % 64 - GameMap->MapX()) * kCell;
        const int top = (cell / 64 - GameMap->MapY()) * kCell;
        std::vector<uint8_t> pixels;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x)
                pixels.push_back(image_.pixels[static_cast<size_t>(y) * image_.width + x]);
        }
        return pixels;
    }

    // The ground icon a cell shows, read from its template's icon set: the clear template's icon
    // for its position where it has none.
    static std::vector<uint8_t> GroundIcon(const Cell& cell) {
        const bool clear = cell.templateType == kNoTemplate;
        const uint8_t* set = TemplateShape(clear ? kClearTemplate : cell.templateType);
        if (set == nullptr) return {};
        const uint8_t stored = IconSetMap(set)[clear ? ClearTileIcon(cell) : cell.icon];
        const uint8_t* pixels = IconSetPixels(set) + static_cast<size_t>(stored) * kCell * kCell;
        return std::vector<uint8_t>(pixels, pixels + kCell * kCell);
    }

    // Nothing lies on the cell, nothing stands in it or reaches into it.
    static bool Bare(const Cell& cell) {
        if (cell.occupiers != nullptr || cell.overlay != kNoOverlay || cell.smudge != kNoSmudge) return false;
        for (const GameObject* object : cell.overlappers) {
            if (object != nullptr) return false;
        }
        return true;
    }

    template <typename Visit>
    static void ForEachPlayableCell(Visit visit) {
        for (int row = GameMap->MapY(); row < GameMap->MapY() + GameMap->MapHeight(); ++row) {
            for (int column = GameMap->MapX(); column < GameMap->MapX() + GameMap->MapWidth(); ++column)
                visit(static_cast<CellNumber>(row * 64 + column));
        }
    }

    // Every bare cell whose neighbours are bare too (so that no picture of a neighbour reaches into
    // it) shows exactly the icon of its template; returns the cells checked.
    int CheckBareCells(bool templates_only) const {
        int checked = 0;
        ForEachPlayableCell([&](CellNumber cell) {
            for (const int offset : {0, -65, -64, -63, -1, 1, 63, 64, 65}) {
                if (!Bare(GameMap->CellAt(static_cast<CellNumber>(cell + offset)))) return;
            }
            if (templates_only && GameMap->CellAt(cell).templateType == kNoTemplate) return;
            const std::vector<uint8_t> icon = GroundIcon(GameMap->CellAt(cell));
            ASSERT_EQ(icon.size(), static_cast<size_t>(kCell * kCell)) << "cell " << cell;
            EXPECT_EQ(Pixels(cell), icon) << "cell " << cell;
            ++checked;
        });
        return checked;
    }

    ScenarioMapCapture capture_;
    platform::IndexedImage image_;
};

// The first mission at its start.
class FirstMissionCapture : public MapCaptureOnDisc {
  protected:
    void SetUp() override {
        MapCaptureOnDisc::SetUp();
        Capture("SCG01EA");
    }
};

TEST_F(FirstMissionCapture, IsThePlayableMapAt24PixelsACellInTheTheaterPalette) {
    EXPECT_EQ(GameMap->MapWidth(), 48);
    EXPECT_EQ(GameMap->MapHeight(), 40);
    EXPECT_EQ(image_.width, 48 * kCell);
    EXPECT_EQ(image_.height, 40 * kCell);
    ASSERT_EQ(image_.pixels.size(), static_cast<size_t>(image_.width) * image_.height);
    ASSERT_EQ(CurrentTheaterColours.palette.size(), 768u);
    // The theater's 6-bit palette, widened for the file: the grass green is the same colour.
    const uint8_t* palette = CurrentTheaterColours.palette.data();
    const uint8_t ground = image_.pixels[0];
    EXPECT_NEAR(image_.palette[ground * 3 + 1], palette[ground * 3 + 1] * 4, 3);
}

TEST_F(FirstMissionCapture, BareCellsShowTheirGroundIcons) { EXPECT_GT(CheckBareCells(false), 1000); }

// A map of water, shores, roads and a bridge: each template's cells show its icons.
TEST_F(MapCaptureOnDisc, TemplateCellsShowTheirIcons) {
    constexpr const char* kDescription = R"([Basic]
Player=GoodGuy

[MAP]
X=2
Y=2
Width=16
Height=12
Theater=TEMPERATE

[GoodGuy]
Credits=10
Allies=GoodGuy

[Legend]
w=template W1
s=template SH1
d=template D01
e=template D05
b=template BRIDGE1
p=template P01

[Grid]
at=2,2
................
..w.w.w.........
................
..s.....d.......
................
..........e.....
....b...........
................
.........p......
................
................
................
)";
    ScenarioFiles files;
    std::string error;
    ASSERT_TRUE(EncodeScenario(kDescription, files, error)) << error;
    ASSERT_TRUE(WriteScenarioFiles(files, root_ + "/TEMPLATES", error)) << error;
    Capture("TEMPLATES");
    std::set<int> types;
    ForEachPlayableCell([&](CellNumber cell) {
        if (GameMap->CellAt(cell).templateType != kNoTemplate)
            types.insert(GameMap->CellAt(cell).templateType);
    });
    EXPECT_EQ(types.size(), 6u);
    EXPECT_GT(CheckBareCells(true), 10);
}

// A scenario whose playable map reaches past the 64 x 64 cells, or has none, is refused rather than
// drawn from cells that are not there.
TEST_F(MapCaptureOnDisc, MapsOutsideTheGridAreRefused) {
    const char* const bounds[] = {"X=40\nY=2\nWidth=62\nHeight=20", "X=2\nY=40\nWidth=20\nHeight=62",
                                  "X=-4\nY=2\nWidth=20\nHeight=20", "X=2\nY=2\nWidth=0\nHeight=20"};
    for (const char* map : bounds) {
        SCOPED_TRACE(map);
        const std::string description = std::string("[Basic]\nPlayer=GoodGuy\n\n[MAP]\n") + map +
                                        "\nTheater=TEMPERATE\n\n[GoodGuy]\nCredits=10\nAllies=GoodGuy\n";
        ScenarioFiles files;
        std::string error;
        ASSERT_TRUE(EncodeScenario(description, files, error)) << error;
        ASSERT_TRUE(WriteScenarioFiles(files, root_ + "/OUTSIDE", error)) << error;
        ASSERT_TRUE(capture_.Start(root_, "OUTSIDE", error)) << error;
        EXPECT_FALSE(capture_.Draw(image_, error));
        EXPECT_NE(error.find("playable map"), std::string::npos) << error;
    }
}

// A building is drawn over its footprint in its own side's colours, and the two sides' colours differ.
TEST_F(FirstMissionCapture, BuildingsShowTheirSideColours) {
    std::set<int> sides;
    for (int i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building& building = *BuildingPool.LiveObjectAt(i);
        SCOPED_TRACE(building.TypeOf()->IniName());
        const uint8_t* remap = HouseColorRemap(*HouseAt(building.owner), true, false);
        ASSERT_NE(remap, nullptr);
        std::set<uint8_t> side_colours;
        for (int c = kRemapFirst; c < kRemapFirst + kRemapLength; ++c) side_colours.insert(remap[c]);
        int width = 0, height = 0;
        building.CombatTypeOf()->Dimensions(width, height);
        const std::vector<uint8_t> pixels = Pixels(CoordToCell(building.coord), width, height);
        int shown = 0;
        for (const uint8_t pixel : pixels) shown += side_colours.count(pixel) != 0 ? 1 : 0;
        EXPECT_GT(shown, 20);
        sides.insert(IndexOf(building.owner));
    }
    ASSERT_EQ(sides.size(), 2u);
    const uint8_t* first = HouseColorRemap(*HouseAt(HouseIdOf(*sides.begin())), true, false);
    const uint8_t* second = HouseColorRemap(*HouseAt(HouseIdOf(*sides.rbegin())), true, false);
    EXPECT_NE(std::vector<uint8_t>(first + kRemapFirst, first + kRemapFirst + kRemapLength),
              std::vector<uint8_t>(second + kRemapFirst, second + kRemapFirst + kRemapLength));
}

// Every cell of the mineral field looks unlike the clear ground under it.
TEST_F(FirstMissionCapture, MineralCellsDifferFromTheGround) {
    int minerals = 0;
    ForEachPlayableCell([&](CellNumber cell) {
        const Cell& at = GameMap->CellAt(cell);
        if (at.overlay < kOverlayFirstMineral || at.overlay > kOverlayLastMineral) return;
        EXPECT_NE(Pixels(cell), GroundIcon(at)) << "cell " << cell;
        ++minerals;
    });
    EXPECT_GT(minerals, 10);
}

std::string CaptureCommand(const std::string& arguments) { return "scenario capture " + arguments; }

// The command writes the same picture as the capture above, byte for byte the same each time; frames
// played first change it.
TEST_F(FirstMissionCapture, CommandWritesTheSamePictureEveryTime) {
    const std::string folder = root_ + "/captures";
    std::filesystem::create_directories(folder);
    const std::string data = " --data=" + root_;
    // Three runs of their own, side by side.
    const std::vector<KvtoolRun> runs =
        RunKvtoolAll({"scenario capture SCG01EA " + folder + "/a.png" + data,
                      "scenario capture SCG01EA " + folder + "/b.png" + data + " --frames=0",
                      "scenario capture SCG01EA " + folder + "/c.png" + data + " --frames=300"});
    for (const KvtoolRun& run : runs) ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> a, b, c;
    ASSERT_TRUE(ReadWholeFile(folder + "/a.png", a));
    ASSERT_TRUE(ReadWholeFile(folder + "/b.png", b));
    ASSERT_TRUE(ReadWholeFile(folder + "/c.png", c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    platform::IndexedImage written;
    ASSERT_TRUE(platform::DecodePng(a.data(), a.size(), written));
    EXPECT_EQ(written.width, image_.width);
    EXPECT_EQ(written.height, image_.height);
    EXPECT_EQ(written.pixels, image_.pixels);
}

TEST_F(FirstMissionCapture, CommandRefusesBadArguments) {
    const std::string out = root_ + "/captures/bad.png";
    const std::string data = " --data=" + root_;
    struct Case {
        std::string arguments;
        int status;
        std::string named = "";  // what a failure's line names
    };
    const Case cases[] = {
        {"SCG01EA" + data, 2},                          // no picture named
        {"SCG01EA " + out + data + " --frames=-1", 2},  // a negative frame count
        {"SCG01EA " + out + data + " --frames=x", 2},
        {"SCG01EA " + out + data + " --frames=99999999999999999999", 2},  // past any count
        {"SCG01EA \"\"" + data, 2},                                       // an empty picture name
        {"SCG01EA " + out + data + " --speed=2", 2},                      // an option it does not know
        {"SCX99EA " + out + data, 1, "SCX99EA"},                          // no such scenario
        {"SCG01EA " + out + " --data=" + root_ + "/none", 1, root_ + "/none"},
        {"SCG01EA " + root_ + "/none/bad.png" + data, 1, root_ + "/none/bad.png"},  // nowhere to write
    };
    // No case writes anything: the runs go side by side.
    std::vector<std::string> commands;
    for (const Case& c : cases) commands.push_back(CaptureCommand(c.arguments));
    const std::vector<KvtoolRun> runs = RunKvtoolAll(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const KvtoolRun& run = runs[i];
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // Bad arguments get the usage line once; a failure gets one line naming it.
        const std::string usage = "usage: kvtool scenario capture SCENARIO OUT.png";
        const size_t at = run.output.find(usage);
        EXPECT_EQ(at != std::string::npos, c.status == 2) << run.output;
        if (at != std::string::npos) {
            EXPECT_EQ(run.output.find(usage, at + 1), std::string::npos) << run.output;
        }
        if (c.status == 1) {
            EXPECT_EQ(run.output.rfind("kvtool: " + c.named + ": ", 0), 0u) << run.output;
            EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
