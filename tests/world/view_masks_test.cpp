#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/world/map_fixture.h"
#include "world/footprint_keep.h"

namespace {

// A cell map whose view the test sets as the tactical level would.
class ViewedMap : public RecordingMap {
  public:
    void ShowView(Coordinate corner, int32_t width, int32_t height) {
        shows_view_ = true;
        tactical_coord_ = corner;
        view_width_ = width;
        view_height_ = height;
    }
    void HideView() { shows_view_ = false; }
};

class ViewMasksTest : public MapTest {
  protected:
    void SetUp() override { SetUpOn(viewed_); }

    ViewedMap viewed_;
};

struct View {
    const char* name;
    bool shown;
    uint32_t x;  // the corner, in leptons
    uint32_t y;
    int32_t width;
    int32_t height;
};

constexpr View kViews[] = {
    {"none shown", false, 0, 0, 10 * 256, 8 * 256},
    {"top left", true, 0, 0, 10 * 256, 8 * 256},
    {"fractions dropped", true, 5 * 256 + 200, 7 * 256 + 13, 3 * 256 + 100, 2 * 256},
    {"bottom right", true, 58 * 256, 60 * 256, 10 * 256, 8 * 256},
    {"one cell", true, 30 * 256, 30 * 256, 1, 1},
    {"corner past the map, wrapping", true, 0xFF00, 0xFE00, 2 * 256, 3 * 256},
};

// The cells marked for redrawing, in order.
std::vector<CellNumber> RedrawnCells() {
    std::vector<CellNumber> cells;
    for (int32_t cell = 0; cell < kMapCellCount; ++cell) {
        if (IsCellMarkedForRedraw(static_cast<CellNumber>(cell)))
            cells.push_back(static_cast<CellNumber>(cell));
    }
    return cells;
}

// A step of the object kept within its cell redraws `redrawn` alone, and so does a plain lift and put
// there.
void ExpectStepRedraws(CellMap& map, TestObject& object, CellNumber cell,
                       const std::vector<CellNumber>& redrawn, const char* name) {
    CellRedrawMap.ResetAll();
    ASSERT_TRUE(KeepFootprint(map, &object, cell, object.type.occupy.data())) << name;
    EXPECT_EQ(RedrawnCells(), redrawn) << name;
    CellRedrawMap.ResetAll();
    map.LiftFootprint(&object, cell);
    map.PutFootprint(&object, cell);
    EXPECT_EQ(RedrawnCells(), redrawn) << name;
}

TEST_F(ViewMasksTest, EveryCellAndRunOfRowsAnswersAsTheViewTest) {
    for (const View& v : kViews) {
        if (v.shown) {
            viewed_.ShowView(MakeCoord(v.x, v.y), v.width, v.height);
        } else {
            viewed_.HideView();
        }
        const CellMap::ViewMasks& masks = viewed_.CurrentViewMasks();
        std::vector<bool> row_seen(64, false);
        for (int32_t cell = 0; cell < kMapCellCount; ++cell) {
            const bool in_view = viewed_.IsCellInView(static_cast<CellNumber>(cell));
            ASSERT_EQ(masks.Holds(static_cast<CellNumber>(cell)), in_view) << v.name << " cell " << cell;
            if (in_view) row_seen[static_cast<size_t>(cell >> 6)] = true;
        }
        for (int32_t first = 0; first < 64; ++first) {
            bool any = false;
            for (int32_t last = first; last < 64; ++last) {
                any = any || row_seen[static_cast<size_t>(last)];
                ASSERT_EQ(masks.AnyRow(first, last), any) << v.name << " rows " << first << "-" << last;
            }
        }
    }
}

TEST_F(ViewMasksTest, AStepWithinTheCellRedrawsWhatTheViewShowsAsItMoves) {
    // A soldier at column 11, row 20 whose picture reaches into the cell below; the view is 3 × 2
    // cells (columns 10 to 13 and three rows, counting the cells it shows in part). Each case moves
    // the view (or hides it) and steps the soldier within its cell: the masks follow the view, and
    // the marks' run of rows is tested from the first mark's row to the last's.
    constexpr CellNumber kCell = 20 * 64 + 11;
    struct Case {
        const char* name;
        bool shown;
        int32_t top_row;
        std::vector<CellNumber> redrawn;
    };
    const std::vector<Case> cases = {
        {"the mark below in view", true, 21, {kCell + 64}},
        {"above both", true, 17, {}},
        {"the soldier's cell in view", true, 18, {kCell}},
        {"both in view", true, 19, {kCell, kCell + 64}},
        {"below both", true, 22, {}},
        {"no view shown", false, 0, {kCell, kCell + 64}},
    };
    TestObject soldier(ObjectKind::Infantry, false);
    soldier.type.overlap = {0, 64, kCellListEnd};
    viewed_.PutFootprint(&soldier, kCell);
    for (const Case& c : cases) {
        if (c.shown) {
            viewed_.ShowView(MakeCoord(10 * 256, static_cast<uint32_t>(c.top_row) * 256), 3 * 256, 2 * 256);
        } else {
            viewed_.HideView();
        }
        ExpectStepRedraws(viewed_, soldier, kCell, c.redrawn, c.name);
    }
    viewed_.LiftFootprint(&soldier, kCell);
}

TEST_F(ViewMasksTest, AKeptStepAsksTheViewOfItsCellAndItsMarksByRowAndColumn) {
    // A vehicle at column 11, row 20 whose list (as a vehicle's, without its own cell) is the cell
    // below and to the right alone; each 2 × 2 view is set by its top-left cell. The views whose rows
    // and columns both meet those of the two cells without showing either redraw nothing.
    constexpr CellNumber kCell = 20 * 64 + 11;
    constexpr CellNumber kMark = kCell + 65;
    struct Case {
        const char* name;
        int32_t column;
        int32_t row;
        std::vector<CellNumber> redrawn;
    };
    const std::vector<Case> cases = {
        {"the vehicle's cell", 10, 19, {kCell}},
        {"its mark", 12, 21, {kMark}},
        {"both", 11, 20, {kCell, kMark}},
        {"the rows and columns of both, neither cell", 12, 19, {}},
        {"the columns of both, other rows", 11, 22, {}},
        {"the rows of both, other columns", 13, 20, {}},
        {"neither", 30, 40, {}},
    };
    TestObject vehicle(ObjectKind::Unit, false);
    vehicle.type.overlap = {65, kCellListEnd};
    viewed_.PutFootprint(&vehicle, kCell);
    for (const Case& c : cases) {
        viewed_.ShowView(MakeCoord(static_cast<uint32_t>(c.column) * 256, static_cast<uint32_t>(c.row) * 256),
                         1, 1);
        ExpectStepRedraws(viewed_, vehicle, kCell, c.redrawn, c.name);
    }
    viewed_.LiftFootprint(&vehicle, kCell);
}

}  // namespace
