#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/surface.h"
#include "tests/support/front_end_entry.h"
#include "tests/world/map_fixture.h"
#include "tools/lib/file_io.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/mix_writer.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/tile_template.h"

namespace {

constexpr int32_t kViewColumns = 11;
constexpr int32_t kViewRows = 8;

// A map that draws the marked cells of an 11 × 8 view at the top left of the screen.
class ViewMap : public RecordingMap {
  public:
    void Draw(bool complete) override {
        for (int32_t row = 0; row < kViewRows; ++row) {
            for (int32_t column = 0; column < kViewColumns; ++column) {
                const CellNumber cell = static_cast<CellNumber>(row * 64 + column);
                if (!complete && !IsCellMarkedForRedraw(cell)) continue;
                CellDraw(CellAt(cell), row * 24, column * 24);
                ++drawn;
            }
        }
        CellRedrawMap.ResetAll();
    }
    int drawn = 0;
};

std::vector<uint8_t> ColouredIcons(int32_t count, uint8_t first) {
    IconSetSource source;
    for (int32_t i = 0; i < count; ++i) {
        for (int p = 0; p < 24 * 24; ++p) source.pixels.push_back(static_cast<uint8_t>(first + i + (p % 3)));
        source.map.push_back(static_cast<uint8_t>(i));
        source.transparency.push_back(0);
    }
    return BuildIconSetImage(source);
}

class CellRenderTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        GameMap = &view_;
        view_.OneTimeInit();
        view_.Init();
        view_.SetMapBounds(0, 0, 64, 64);
        clear_ = ColouredIcons(16, 20);
        water_ = ColouredIcons(1, 100);
        SetTemplateShape(kClearTemplate, clear_.data());
        SetTemplateShape(1, water_.data());
    }
    void TearDown() override {
        SetTemplateShape(kClearTemplate, nullptr);
        SetTemplateShape(1, nullptr);
        MapTest::TearDown();
    }

    // True when the screen shows the hidden page's pixels in the rectangle.
    static bool ScreenShows(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t row = y; row < y + h; ++row) {
            if (std::memcmp(ScreenSurface.Offset() + row * ScreenSurface.Pitch() + x,
                            HiddenPage.Offset() + row * HiddenPage.Pitch() + x, static_cast<size_t>(w)) != 0)
                return false;
        }
        return true;
    }

    ViewMap view_;
    std::vector<uint8_t> clear_;
    std::vector<uint8_t> water_;
};

}  // namespace

TEST_F(CellRenderTest, SecondPassWithoutChangeWritesNothingAndAChangeWritesOnlyItsCell) {
    std::memset(ScreenSurface.Offset(), 0, 320 * 200);
    view_.Render();
    EXPECT_EQ(view_.drawn, kViewColumns * kViewRows);
    EXPECT_EQ(view_.RedrawFlags(), 0);
    ASSERT_TRUE(ScreenShows(0, 0, kViewColumns * 24, kViewRows * 24));
    // The clear template's icon by position: (row & 3) × 4 + (column & 3).
    EXPECT_EQ(HiddenPage.Offset()[24 * 320 * 2 + 24 * 3], 20 + 2 * 4 + 3);

    // A byte of the screen that the shadow does not know about: a pass with nothing changed leaves it.
    ScreenSurface.Offset()[5 * 320 + 5] = 77;
    view_.drawn = 0;
    view_.FlagToRedraw(false);
    view_.Render();
    EXPECT_EQ(view_.drawn, 0);
    EXPECT_EQ(ScreenSurface.Offset()[5 * 320 + 5], 77);

    // One changed cell is drawn and copied alone.
    Cell& changed = view_.CellAt(64 * 3 + 4);
    changed.templateType = 1;
    changed.icon = 0;
    CellRedraw(changed, false);
    view_.Render();
    EXPECT_EQ(view_.drawn, 1);
    EXPECT_TRUE(ScreenShows(4 * 24, 3 * 24, 24, 24));
    EXPECT_EQ(ScreenSurface.Offset()[3 * 24 * 320 + 4 * 24 + 1], 100 + 1);
    EXPECT_EQ(ScreenSurface.Offset()[5 * 320 + 5], 77);

    // A complete redraw takes the screen into the shadow first, so the stray byte is put right.
    view_.FlagToRedraw(true);
    view_.Render();
    EXPECT_NE(ScreenSurface.Offset()[5 * 320 + 5], 77);
    EXPECT_TRUE(ScreenShows(0, 0, kViewColumns * 24, kViewRows * 24));
}

TEST_F(CellRenderTest, CellDrawsTemplateSmudgeOverlayAndFlagInThatOrder) {
    struct Call {
        const uint8_t* shape;
        int32_t frame;
        int32_t x;
        int32_t y;
        uint32_t flags;
    };
    static std::vector<Call> calls;
    calls.clear();
    // The flag's shape comes from the archives, as the game's does.
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(PackMixArchive({{"FLAGFLY.SHP", {1, 2, 3, 4}}}, archive, error)) << error;
    ASSERT_TRUE(WriteWholeFile("CELLFLAG.MIX", archive));
    const int32_t disc = RequiredDisc;
    RequiredDisc = -2;  // no data disc asked for
    MixFile flags("CELLFLAG.MIX");
    RequiredDisc = disc;
    ASSERT_TRUE(flags.Cache());
    const uint8_t* flag = FlagShape();
    ASSERT_NE(flag, nullptr);
    SetFrontEndEntry(&FrontEndServices::draw_shape,
                     [](const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t, uint32_t flags,
                        const uint8_t*, const uint8_t*) {
                         calls.push_back({shape, frame, x, y, flags});
                     });
    Cell& cell = view_.CellAt(64 * 2 + 2);
    cell.smudge = 3;
    cell.smudgeData = 2;
    cell.overlay = kOverlayBrick;
    cell.overlayData = 0x15;
    cell.flags |= kCellHouseFlag;
    cell.owner = HouseId::kBadGuy;
    GameFrame = 17;
    PixelView* previous = SelectDrawSurface(&HiddenPage);
    CellDraw(cell, 48, 48);
    RestoreDrawSurface(previous);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].frame, 2);  // the smudge with its depth as frame
    EXPECT_EQ(calls[0].x, 48);
    EXPECT_EQ(calls[1].frame, 0x15);  // the overlay with its data as frame, centred in the cell
    EXPECT_EQ(calls[1].x, 60);
    EXPECT_EQ(calls[2].shape, flag);
    EXPECT_EQ(calls[2].frame, 17 % 14);
    EXPECT_EQ(HiddenPage.Offset()[48 * 320 + 48], 20 + 2 * 4 + 2);  // the ground under them
    InstallFrontEndServices(NullFrontEndServices());
    std::remove("CELLFLAG.MIX");
}
