#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "tests/world/map_fixture.h"
#include "tools/lib/file_io.h"
#include "tools/lib/icon_set_writer.h"
#include "world/footprint_keep.h"
#include "world/overlay.h"
#include "world/tile_template.h"

using CellMapTest = MapTest;

TEST_F(CellMapTest, NeighboursWrapAtTheSidesAndStopAtTopAndBottom) {
    struct Case {
        int32_t cell;
        int32_t facing;
        int32_t expected;
    };
    const Case cases[] = {
        {64 * 10 + 10, 0, 64 * 9 + 10},
        {64 * 10 + 10, 3, 64 * 11 + 11},
        {64 * 10 + 10, 7, 64 * 9 + 9},
        {0, 0, 0},  // off the top: the cell itself
        {5, 7, 5},
        {4095, 4, 4095},  // off the bottom
        {4095, 2, 4095},
        {64 * 3, 6, 64 * 3 - 1},   // the left edge wraps a row up
        {64 * 3 + 63, 2, 64 * 4},  // the right edge wraps a row down
        {100, 8, 100},
        {100, -1, 100},  // no such facing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellNumberOf(CellNeighbour(At(c.cell), c.facing)), c.expected)
            << c.cell << " facing " << c.facing;
    }
}

TEST_F(CellMapTest, DistancesRegionsAndBounds) {
    EXPECT_EQ(CellDistance(64 * 10 + 10, 64 * 13 + 11), 3);
    EXPECT_EQ(CellDistance(64 * 10 + 10, 64 * 14 + 13), 5);
    EXPECT_EQ(RegionOfCell(0), 19);
    EXPECT_EQ(RegionOfCell(64 * 63 + 63), 15 + 15 * 18 + 19);
    EXPECT_TRUE(map_.InMapBounds(64 + 1));
    EXPECT_FALSE(map_.InMapBounds(64));
    EXPECT_FALSE(map_.InMapBounds(64 * 63 + 5));
    EXPECT_FALSE(map_.InMapBounds(-1));
    EXPECT_FALSE(map_.InMapBounds(4096));
}

TEST_F(CellMapTest, RevealRingsAddUpToTheirCumulativeCounts) {
    const int16_t expected[kRevealRingCount] = {1, 9, 21, 37, 61, 89, 121, 161, 205, 253, 309};
    for (int ring = 0; ring < kRevealRingCount; ++ring) EXPECT_EQ(RevealRingEnd[ring], expected[ring]);
    // Ring 1 lists its offsets row by row from the top.
    const std::vector<int16_t> ring1(RevealOffsets + 1, RevealOffsets + 9);
    EXPECT_EQ(ring1, (std::vector<int16_t>{-65, -64, -63, -1, 1, 63, 64, 65}));

    const CellNumber centre = 64 * 30 + 30;
    for (int radius = 1; radius <= 10; ++radius) {
        map_.ClearCells();
        map_.revealed.clear();
        map_.RevealAround(false, radius, centre);
        EXPECT_EQ(map_.revealed.size(), static_cast<size_t>(expected[radius])) << radius;
    }
}

TEST_F(CellMapTest, RevealSkipsBadRadiiMappedCellsAndTheFarSideOfTheMap) {
    map_.RevealAround(false, 0, 64 * 30 + 30);
    map_.RevealAround(false, 11, 64 * 30 + 30);
    EXPECT_TRUE(map_.revealed.empty());

    // Incremental: only the two outer rings.
    map_.RevealAround(true, 3, 64 * 30 + 30);
    EXPECT_EQ(map_.revealed.size(), static_cast<size_t>(37 - 9));
    // Cells already mapped are not revealed again.
    map_.revealed.clear();
    map_.RevealAround(false, 3, 64 * 30 + 30);
    EXPECT_EQ(map_.revealed.size(), 9u);

    // Next to the left edge nothing of the right edge of the rows above or below.
    map_.ClearCells();
    map_.revealed.clear();
    map_.RevealAround(false, 2, 64 * 20 + 1);
    for (const CellNumber cell : map_.revealed) EXPECT_LE(cell & 63, 3) << cell;
    EXPECT_EQ(map_.revealed.size(), 21u - 3u);  // the cells two columns to the left would wrap
}

// The reveal against every cell of the map: the cells within the radius (the two outer rings for an
// incremental reveal), whatever side or corner of the map the centre is near.
TEST_F(CellMapTest, RevealCoversExactlyTheCellsWithinTheRadiusNearEverySide) {
    map_.SetMapBounds(0, 0, 64, 64);
    const CellNumber centres[] = {0,          63,           64 * 63,     4095, 64 * 20, 64 * 20 + 63,
                                  64 * 5 + 9, 64 * 58 + 54, 64 * 30 + 30};
    for (const CellNumber centre : centres) {
        for (int radius = 1; radius <= 10; ++radius) {
            for (const bool incremental : {false, true}) {
                map_.ClearCells();
                map_.revealed.clear();
                map_.RevealAround(incremental, radius, centre);
                std::vector<CellNumber> revealed = map_.revealed;
                std::sort(revealed.begin(), revealed.end());
                std::vector<CellNumber> expected;
                const int nearest = incremental && radius > 1 ? radius - 1 : 0;
                for (int32_t cell = 0; cell < kMapCellCount; ++cell) {
                    const int32_t distance = CellDistance(static_cast<CellNumber>(cell), centre);
                    if (distance >= nearest && distance <= radius)
                        expected.push_back(static_cast<CellNumber>(cell));
                }
                EXPECT_EQ(revealed, expected)
                    << "centre " << centre << " radius " << radius << (incremental ? " incremental" : "");
            }
        }
    }
}

namespace {

// A temporary directory that stands for the program's directory.
class BinaryMapTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        char pattern[] = "/tmp/korvald_map_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(chdir(root_.c_str()), 0);
        ClearSearchPath();
        platform::SetDiscDirectory("", "");
        RequiredDisc = -2;
    }
    void TearDown() override {
        RequiredDisc = -1;
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(root_);
        for (int id = 0; id < kTemplateTypeCount; ++id) SetTemplateShape(static_cast<uint8_t>(id), nullptr);
        MapTest::TearDown();
    }
    void WriteMap(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteWholeFile(root_ + "/SCG01EA.BIN", bytes));
    }

    std::string root_;
    std::string previous_;
};

uint32_t ExpectedCheck(const std::vector<uint8_t>& bytes) {
    uint32_t check = 0;
    for (const uint8_t byte : bytes) {
        check = std::rotl(check, 1) + static_cast<uint32_t>(static_cast<int8_t>(byte));
    }
    return check;
}

}  // namespace

TEST_F(BinaryMapTest, FullFileLoadsEveryCellWithItsCheckValue) {
    // W2 (2 × 2) with its last icon marked empty in its icon set.
    IconSetSource w2;
    w2.pixels.assign(3 * 24 * 24, 9);
    w2.map = {0, 1, 2, 255};
    w2.transparency = {0, 0, 0};
    const std::vector<uint8_t> image = BuildIconSetImage(w2);
    SetTemplateShape(2, image.data());

    std::vector<uint8_t> bytes(8192);
    for (int cell = 0; cell < 4096; ++cell) {
        bytes[2 * cell] = static_cast<uint8_t>(cell % 3 == 0 ? 255 : 2);
        bytes[2 * cell + 1] = static_cast<uint8_t>(cell % 4);
    }
    bytes[2 * 7] = 230;  // an id past the table is kept
    bytes[2 * 7 + 1] = 1;
    WriteMap(bytes);

    // The empty icon becomes (255, 0) before the check value takes it.
    std::vector<uint8_t> stored = bytes;
    for (int cell = 0; cell < 4096; ++cell) {
        if (stored[2 * cell] == 2 && stored[2 * cell + 1] == 3) {
            stored[2 * cell] = 255;
            stored[2 * cell + 1] = 0;
        }
    }
    uint32_t check = 0;
    ASSERT_TRUE(map_.ReadMapBinary(check, "SCG01EA"));
    EXPECT_EQ(check, ExpectedCheck(stored));
    EXPECT_EQ(At(1).templateType, 2);
    EXPECT_EQ(At(1).icon, 1);
    EXPECT_EQ(At(1).land, LandType::Water);
    EXPECT_EQ(At(11).templateType, 255);  // icon 3 of W2 is empty
    EXPECT_EQ(At(11).icon, 0);
    EXPECT_EQ(At(11).land, LandType::Clear);
    EXPECT_EQ(At(3).icon, 3);  // no template: the icon stays as it stands
    EXPECT_EQ(At(7).templateType, 230);
    EXPECT_EQ(At(7).land, LandType::Clear);  // an unknown template acts as the clear one
    EXPECT_FALSE(map_.ValidateMap());
}

TEST_F(BinaryMapTest, ShortOrMissingFileGivesFalse) {
    std::vector<uint8_t> bytes(8191, 2);
    WriteMap(bytes);
    uint32_t check = 0;
    EXPECT_FALSE(map_.ReadMapBinary(check, "SCG01EA"));
    EXPECT_EQ(At(4094).templateType, 2);
    EXPECT_EQ(At(4095).templateType, 255);
    std::vector<uint8_t> read(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(check, ExpectedCheck(read));

    uint32_t untouched = 5;
    EXPECT_FALSE(map_.ReadMapBinary(untouched, "NOSUCH"));
    EXPECT_EQ(untouched, 5u);
}

TEST_F(CellMapTest, OverlapperSlotsFillFromTheLastAndGiveBuildingsTheirPlace) {
    TestObject a(ObjectKind::Unit), b(ObjectKind::Infantry), c(ObjectKind::Unit),
        terrain(ObjectKind::Terrain);
    TestObject building(ObjectKind::Building), late(ObjectKind::Unit);
    Cell& cell = At(10, 10);
    CellAddOverlapper(cell, &a);
    CellAddOverlapper(cell, &a);  // no second entry
    EXPECT_EQ(cell.overlappers[2], &a);
    EXPECT_EQ(cell.overlappers[1], nullptr);
    CellAddOverlapper(cell, &b);
    CellAddOverlapper(cell, &c);
    EXPECT_EQ(cell.overlappers[0], &c);
    CellAddOverlapper(cell, &late);  // full: a vehicle is not recorded
    EXPECT_EQ(cell.overlappers[0], &c);
    CellAddOverlapper(cell, &building);  // a building takes the first slot of a non-building
    EXPECT_EQ(cell.overlappers[0], &building);

    Cell& other = At(12, 10);
    TestObject b1(ObjectKind::Building), b2(ObjectKind::Building);
    CellAddOverlapper(other, &terrain);
    CellAddOverlapper(other, &b1);
    CellAddOverlapper(other, &b2);
    CellAddOverlapper(other, &building);  // buildings and terrain are never replaced
    EXPECT_EQ(std::count(std::begin(other.overlappers), std::end(other.overlappers), &building), 0);

    CellRemoveOverlapper(cell, &b);
    EXPECT_EQ(cell.overlappers[1], nullptr);
    CellAddOverlapper(cell, nullptr);
    EXPECT_EQ(cell.overlappers[1], nullptr);
}

TEST_F(CellMapTest, FootprintsSkipCellsOffTheArrayAndKeepOccupancy) {
    TestObject tree(ObjectKind::Terrain, false);
    tree.type.occupy = {0, 64, -64, kCellListEnd};
    tree.type.overlap = {1, 65, kCellListEnd};
    map_.PutFootprint(&tree, 10);  // cell 10 - 64 lies off the array
    EXPECT_EQ(At(10).occupiers, &tree);
    EXPECT_EQ(At(74).occupiers, &tree);
    EXPECT_EQ(At(10).occupancy, kOccupiedByTerrain);
    EXPECT_EQ(At(11).overlappers[2], &tree);
    EXPECT_EQ(At(75).overlappers[2], &tree);

    TestObject unit(ObjectKind::Unit);
    CellAddOccupier(At(10), &unit);
    CellAddOccupier(At(10), &unit);  // already there
    EXPECT_EQ(At(10).occupiers, &unit);
    EXPECT_EQ(unit.next, &tree);
    EXPECT_EQ(At(10).occupancy, kOccupiedByTerrain | kOccupiedByVehicle);

    map_.LiftFootprint(&tree, 10);
    EXPECT_EQ(At(10).occupiers, &unit);
    EXPECT_EQ(unit.next, nullptr);
    EXPECT_EQ(At(10).occupancy, kOccupiedByVehicle);
    EXPECT_EQ(At(74).occupiers, nullptr);
    EXPECT_EQ(At(11).overlappers[2], nullptr);
    EXPECT_EQ(std::count(map_.plotted.begin(), map_.plotted.end(), 10), 3);  // put, add, lift
}

TEST_F(CellMapTest, FirstOccupierDropsInactiveHeadEntries) {
    TestObject gone(ObjectKind::Unit), live(ObjectKind::Unit);
    CellAddOccupier(At(300), &live);
    CellAddOccupier(At(300), &gone);
    gone.active = 0;
    EXPECT_EQ(CellFirstOccupier(At(300)), &live);
    EXPECT_EQ(At(300).occupiers, &live);
}

TEST_F(CellMapTest, ClosestObjectTakesTheNearestInItsOrderWithinReach) {
    const CellNumber centre = 64 * 20 + 20;
    const Coordinate point = CellToCoord(centre);
    TestObject west(ObjectKind::Unit), east(ObjectKind::Unit), far(ObjectKind::Unit);
    west.coord = point - 100;  // 100 to the west, on cell -1
    east.coord = point + 100;  // as far to the east: the earlier cell wins the tie
    CellAddOccupier(At(centre - 1), &west);
    CellAddOccupier(At(centre + 1), &east);
    EXPECT_EQ(map_.ClosestObject(point), &west);

    far.coord = MakeCoord(CoordX(point), CoordY(point) - 182);
    CellAddOccupier(At(centre - 64), &far);
    west.coord = point - 190;
    east.coord = point + 190;
    EXPECT_EQ(map_.ClosestObject(point), nullptr);  // every one farther than 181

    // A building counts from the centre of the cell it stands in.
    TestObject building(ObjectKind::Building);
    building.coord = CellToCoord(centre - 64) & 0xFF00FF00;
    CellAddOccupier(At(centre + 64), &building);
    EXPECT_EQ(map_.ClosestObject(MakeCoord(CoordX(point), CoordY(point) + 75)), &building);
    EXPECT_EQ(map_.ClosestObject(MakeCoord(CoordX(point), CoordY(point) - 182 + 256)), nullptr);
}

// The map-wide passes go over whole rows of cleared cells at once: a cell that differs from a cleared
// one in any field, even one only the saved record keeps, brings back its row and no other.
TEST_F(CellMapTest, MapWidePassesSkipOnlyRowsOfClearedCells) {
    struct Case {
        int32_t cell;
        void (*change)(Cell&);
    };
    const Case cases[] = {
        {0, [](Cell& cell) { cell.flags = kCellWaypoint; }},
        {64 * 20 + 63, [](Cell& cell) { cell.land = LandType::Water; }},
        {64 * 7 + 5, [](Cell& cell) { cell.overlappers[2] = reinterpret_cast<GameObject*>(0x3001); }},
        {4095, [](Cell& cell) { cell.reserved29[2] = 1; }},
    };
    for (const Case& c : cases) {
        map_.ClearCells();
        c.change(At(c.cell));
        std::vector<uint32_t> visited;
        EXPECT_TRUE(map_.ForEachUnclearedCell([&](Cell&, uint32_t number) {
            visited.push_back(number);
            return true;
        }));
        ASSERT_EQ(visited.size(), 64u) << c.cell;
        EXPECT_EQ(visited.front(), static_cast<uint32_t>(c.cell / 64 * 64));
        EXPECT_EQ(visited.back(), static_cast<uint32_t>(c.cell / 64 * 64 + 63));
        // A visit that answers false ends the walk.
        int32_t visits = 0;
        EXPECT_FALSE(map_.ForEachUnclearedCell([&](Cell&, uint32_t) { return ++visits < 3; }));
        EXPECT_EQ(visits, 3);
    }
    map_.ClearCells();
    EXPECT_TRUE(map_.ForEachUnclearedCell([](Cell&, uint32_t) { return false; }));
}

// A soldier's or a vehicle's lift and put under a footprint hold, and a step that keeps its footprint
// where that is allowed (a plain lift and put where it is refused), leave the cells (their occupancy bits
// too), the marks, the radar plots and the redrawing as the plain lift and put do: back in place, behind
// a second soldier in its cell, into a slot that changes, with another overlap list, into another cell,
// and for a vehicle, also one whose cell's vehicle bit a second vehicle cleared on leaving.
TEST_F(CellMapTest, HeldLiftAndPutEndAsWithoutAHold) {
    struct Case {
        const char* name;
        ObjectKind kind;
        std::vector<int16_t> before, after;
        int32_t moved;          // cells between the lift and the put
        bool behind;            // a second soldier enters the cell after the first
        bool slot_freed_above;  // in the next cell, a slot above the soldier's mark is freed
        bool vehicle_left;      // a vehicle enters the cell and leaves again before the lift
    };
    const std::vector<Case> cases = {
        {"in place",
         ObjectKind::Infantry,
         {0, 1, 64, kCellListEnd},
         {0, 1, 64, kCellListEnd},
         0,
         false,
         false,
         false},
        {"behind another",
         ObjectKind::Infantry,
         {0, 1, kCellListEnd},
         {0, 1, kCellListEnd},
         0,
         true,
         false,
         false},
        {"slot changes",
         ObjectKind::Infantry,
         {0, 1, kCellListEnd},
         {0, 1, kCellListEnd},
         0,
         false,
         true,
         false},
        {"other list",
         ObjectKind::Infantry,
         {0, 1, kCellListEnd},
         {0, 64, kCellListEnd},
         0,
         false,
         false,
         false},
        {"longer list", ObjectKind::Infantry, {0, kCellListEnd}, {0, 1, kCellListEnd}, 0, true, false, false},
        {"next cell",
         ObjectKind::Infantry,
         {0, 1, kCellListEnd},
         {0, 1, kCellListEnd},
         1,
         false,
         false,
         false},
        {"vehicle", ObjectKind::Unit, {0, 1, kCellListEnd}, {0, 1, kCellListEnd}, 0, true, false, false},
        {"vehicle, slot changes",
         ObjectKind::Unit,
         {0, 1, kCellListEnd},
         {0, 1, kCellListEnd},
         0,
         false,
         true,
         false},
        {"vehicle, bit cleared",
         ObjectKind::Unit,
         {0, 1, kCellListEnd},
         {0, 1, kCellListEnd},
         0,
         false,
         false,
         true},
        {"vehicle, other list",
         ObjectKind::Unit,
         {0, 1, kCellListEnd},
         {0, 64, kCellListEnd},
         0,
         false,
         false,
         false},
    };
    constexpr CellNumber kCell = 64 * 10 + 10;
    // What a run leaves: every nearby cell's occupiers, slots and redraw bit (objects by number), the
    // soldier's marks, the radar's plots and the redraw requests of the others.
    enum class Walk { Plain, Held, Kept };
    auto run = [&](const Case& c, Walk walk) {
        map_.ClearCells();
        CellRedrawMap.ResetAll();
        map_.plotted.clear();
        TestObject soldier(c.kind, false), other(ObjectKind::Infantry, false),
            blocker(ObjectKind::Unit, false);
        soldier.type.overlap = c.before;
        std::vector<const GameObject*> objects = {nullptr, &soldier, &other, &blocker};
        auto id = [&](const GameObject* object) {
            return static_cast<int32_t>(std::find(objects.begin(), objects.end(), object) - objects.begin());
        };
        if (c.slot_freed_above) CellAddOverlapper(At(kCell + 1), kCell + 1, &blocker);
        map_.PutFootprint(&soldier, kCell);
        if (c.behind) map_.PutFootprint(&other, kCell);
        if (c.slot_freed_above) CellRemoveOverlapper(At(kCell + 1), kCell + 1, &blocker);
        if (c.vehicle_left) {
            map_.PutFootprint(&blocker, kCell);
            map_.LiftFootprint(&blocker, kCell);
        }
        CellRedrawMap.ResetAll();
        map_.plotted.clear();
        other.marks.clear();
        if (walk == Walk::Kept) {
            const std::vector<int16_t> lifted = soldier.type.occupy;
            soldier.type.overlap = c.after;
            // Kept wherever the soldier stays in its cell; its marks are lifted and put again where the
            // list or a slot changes.
            const bool kept = c.moved == 0 && KeepFootprint(map_, &soldier, kCell, lifted.data());
            EXPECT_EQ(kept, c.moved == 0) << c.name;
            if (!kept) {
                soldier.type.overlap = c.before;
                map_.LiftFootprint(&soldier, kCell);
                soldier.type.overlap = c.after;
                map_.PutFootprint(&soldier, static_cast<CellNumber>(kCell + c.moved));
            }
        } else {
            std::optional<FootprintHold> hold;
            if (walk == Walk::Held) hold.emplace();
            map_.LiftFootprint(&soldier, kCell);
            soldier.type.overlap = c.after;
            map_.PutFootprint(&soldier, static_cast<CellNumber>(kCell + c.moved));
        }
        std::vector<int32_t> state;
        for (int32_t number = kCell - 70; number <= kCell + 70; ++number) {
            Cell& cell = At(number);
            for (const GameObject* in = cell.occupiers; in != nullptr; in = in->next) state.push_back(id(in));
            state.push_back(-1);
            for (const GameObject* in : cell.overlappers) state.push_back(id(in));
            state.push_back(IsCellMarkedForRedraw(static_cast<CellNumber>(number)));
            state.push_back(cell.occupancy);
        }
        for (int32_t i = 0; i < soldier.overlap_marks.Count(); ++i)
            state.push_back(soldier.overlap_marks.At(i));
        state.push_back(-2);
        state.insert(state.end(), map_.plotted.begin(), map_.plotted.end());
        state.push_back(-3);
        for (const MarkMode mode : other.marks) state.push_back(static_cast<int32_t>(mode));
        // The test objects answer every redraw request, so the soldier's own are left out: the real
        // one, already marked for redrawing when put, ignores them.
        return state;
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> plain = run(c, Walk::Plain);
        EXPECT_EQ(run(c, Walk::Held), plain) << c.name;
        EXPECT_EQ(run(c, Walk::Kept), plain) << c.name;
    }
}

// A step kept within the cell leaves a mark's slot as a lift and put there would, whatever the slots
// hold: every placing of the soldier's one mark among free slots and the marks of others.
TEST_F(CellMapTest, AKeptStepLeavesEveryMarkInTheSlotALiftAndPutWouldGiveIt) {
    constexpr CellNumber kCell = 64 * 10 + 10;
    constexpr CellNumber kMarked = kCell + 1;
    enum Slot { kFree, kSoldier, kOther };
    struct Case {
        Slot slots[3];
        bool same_slot;  // whether the put gives the soldier's mark its slot again
    };
    const std::vector<Case> cases = {
        {{kSoldier, kFree, kFree}, false},  {{kSoldier, kOther, kFree}, false},
        {{kSoldier, kFree, kOther}, false}, {{kSoldier, kOther, kOther}, true},
        {{kFree, kSoldier, kFree}, false},  {{kOther, kSoldier, kFree}, false},
        {{kFree, kSoldier, kOther}, true},  {{kOther, kSoldier, kOther}, true},
        {{kFree, kFree, kSoldier}, true},   {{kOther, kFree, kSoldier}, true},
        {{kFree, kOther, kSoldier}, true},  {{kOther, kOther, kSoldier}, true},
    };
    enum class Walk { Plain, Kept };
    auto run = [&](const Case& c, Walk walk) {
        map_.ClearCells();
        TestObject soldier(ObjectKind::Infantry, false);
        TestObject others[3] = {TestObject(ObjectKind::Infantry, false),
                                TestObject(ObjectKind::Infantry, false),
                                TestObject(ObjectKind::Infantry, false)};
        TestObject neighbour(ObjectKind::Infantry, false);
        soldier.type.overlap = {0, 1, kCellListEnd};
        map_.PutFootprint(&soldier, kCell);
        // In its own cell the soldier's mark lies below another's, where a put gives it again: a keep
        // that puts the list again finds it there and leaves it.
        Cell& own = At(kCell);
        own.overlappers[1] = &soldier;
        own.overlappers[2] = &neighbour;
        neighbour.overlap_marks.Add(kCell);
        // The soldier's mark in the next cell goes where the case puts it, among the others' marks.
        Cell& marked = At(kMarked);
        for (GameObject*& slot : marked.overlappers) slot = nullptr;
        for (int32_t i = 0; i < 3; ++i) {
            if (c.slots[i] == kSoldier) marked.overlappers[i] = &soldier;
            if (c.slots[i] == kOther) {
                marked.overlappers[i] = &others[i];
                others[i].overlap_marks.Add(kMarked);
            }
        }
        const std::vector<int16_t> lifted = soldier.type.occupy;
        bool kept = false;
        if (walk == Walk::Kept) {
            kept = KeepFootprint(map_, &soldier, kCell, lifted.data());
        } else {
            map_.LiftFootprint(&soldier, kCell);
            map_.PutFootprint(&soldier, kCell);
        }
        std::vector<int32_t> state;
        for (const Cell* cell : {&own, &marked}) {
            for (const GameObject* in : cell->overlappers)
                state.push_back(in == &soldier  ? 1
                                : in == nullptr ? 0
                                : in == &neighbour
                                    ? 5
                                    : 2 + static_cast<int32_t>(static_cast<const TestObject*>(in) - others));
        }
        state.push_back(neighbour.overlap_marks.Count());
        for (int32_t i = 0; i < soldier.overlap_marks.Count(); ++i)
            state.push_back(soldier.overlap_marks.At(i));
        for (const TestObject& other : others) state.push_back(other.overlap_marks.Count());
        EXPECT_TRUE(walk == Walk::Plain || kept);
        return std::make_pair(state, marked.overlappers[0] == &soldier   ? 0
                                     : marked.overlappers[1] == &soldier ? 1
                                                                         : 2);
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.slots[0]) + std::to_string(c.slots[1]) + std::to_string(c.slots[2]);
        const auto plain = run(c, Walk::Plain);
        EXPECT_EQ(run(c, Walk::Kept).first, plain.first) << name;
        // The put keeps the slot exactly where the case says.
        int32_t before = 0;
        while (c.slots[before] != kSoldier) ++before;
        EXPECT_EQ(plain.second == before, c.same_slot) << name;
    }
}

// A map image whose playable area (its corner plus its size) runs past the map is refused.
TEST_F(CellMapTest, AnImageWhosePlayableAreaLeavesTheMapIsRefused) {
    map_.SetMapBounds(1, 1, 62, 62);
    uint8_t image[512] = {};
    RecordWriter writer(image, sizeof image);
    map_.CellMap::WriteImage(writer);
    ASSERT_FALSE(writer.Overflowed());
    struct Case {
        uint32_t x, y, width, height;
    };
    // Bounds are at bytes 1, 5, 9 and 13, behind the redraw flags. Sums that pass 32 bits must not
    // wrap into the map.
    const Case cases[] = {
        {0x42000000, 0, 0x60000000, 10},  // x + width overflows
        {0, 0x7FFFFFFF, 10, 1},           // y + height overflows
        {60, 0, 5, 10},
        {0, 1, 64, 64},
    };
    for (const Case& c : cases) {
        uint8_t bad[sizeof image];
        std::copy(image, image + sizeof image, bad);
        WriteLittle32(bad + 1, c.x);
        WriteLittle32(bad + 5, c.y);
        WriteLittle32(bad + 9, c.width);
        WriteLittle32(bad + 13, c.height);
        RecordReader reader(bad, sizeof bad);
        EXPECT_FALSE(map_.CellMap::ReadImage(reader))
            << c.x << ", " << c.y << ", " << c.width << ", " << c.height;
        EXPECT_EQ(map_.MapX(), 1);
        EXPECT_EQ(map_.MapWidth(), 62);
    }
    RecordReader good(image, sizeof image);
    EXPECT_TRUE(map_.CellMap::ReadImage(good));
}
