#include "objects/path_find.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "objects/coordinate_math.h"
#include "objects/mobile_object.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/real_team.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/team.h"

namespace {

// A mover on a map drawn in characters from the top-left corner; the rest of the map is blocked.
// '#' blocked, '.' free, 'm' friend moving, 'b' breakable, 'p' friend parked, 'S' start, 'D' goal.
class MapMover : public TestObject {
  public:
    explicit MapMover(const ObjectType* type) : TestObject(type) { grid.fill(PassResult::Blocked); }
    PassResult CanEnterCell(CellNumber cell, int32_t) const override {
        ++probes;
        return CellOnMap(cell) ? grid[static_cast<size_t>(cell)] : PassResult::Blocked;
    }
    // Draws the rows; returns the goal cell.
    CellNumber Paint(const std::vector<std::string>& rows) {
        grid.fill(PassResult::Blocked);
        CellNumber goal = -1;
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const auto cell = static_cast<CellNumber>(y * 64 + x);
                PassResult r = PassResult::Free;
                switch (rows[y][x]) {
                    case '#': r = PassResult::Blocked; break;
                    case 'm': r = PassResult::FriendMoving; break;
                    case 'b': r = PassResult::Breakable; break;
                    case 'p': r = PassResult::FriendParked; break;
                    case 'S': coord = CellToCoord(cell); break;
                    case 'D': goal = cell; break;
                    case 'X':  // a blocked goal
                        goal = cell;
                        r = PassResult::Blocked;
                        break;
                    default: break;
                }
                grid[static_cast<size_t>(cell)] = r;
            }
        }
        return goal;
    }
    std::array<PassResult, 4096> grid{};
    mutable int32_t probes = 0;
};

std::string Facings(const uint8_t* path) {
    static const char* kNames[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    std::string text;
    for (int32_t i = 0; path[i] != kPathEnd && i < 400; ++i) {
        if (!text.empty()) text += ' ';
        text += path[i] < 8 ? kNames[path[i]] : "?";
    }
    return text;
}

// The cell a path ends in, checking each step enters a cell the mover may enter; -1 when one does not.
int32_t WalkPath(const MapMover& mover, const uint8_t* path) {
    int32_t cell = CoordToCell(mover.coord);
    for (int32_t i = 0; path[i] != kPathEnd; ++i) {
        if (i >= 200 || path[i] > 7) return -1;
        cell = PathStepCell(cell, path[i]);
        if (!CellOnMap(cell) || mover.grid[static_cast<size_t>(cell)] > PassResult::FriendParked) return -1;
    }
    return cell;
}

// A member of a real team crossing the map drawn for a mover: it may enter what the mover may.
class GridMember : public MobileUnit {
  public:
    GridMember(const CombatType* type, const MapMover& map)
        : MobileUnit(HouseId::kGoodGuy), type_(type), map_(map) {
        coord = map.coord;
    }
    const ObjectType* TypeOf() const override { return type_; }
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override {
        return map_.CanEnterCell(cell, facing);
    }
    void Draw(int32_t, int32_t, int32_t) override {}

  private:
    const CombatType* type_;
    const MapMover& map_;
};

class PathFindTest : public ::testing::Test {
  protected:
    void SetUp() override { GameType = GameMode::Single; }
    void TearDown() override { ResetHouseState(); }
    PathRecord* Find(CellNumber goal, int32_t max_result = 4) {
        path_.fill(0xAA);
        return FindPath(mover_, goal, path_.data(), 200, max_result);
    }
    void FindFor(GameObject& object, CellNumber goal) {
        path_.fill(0xAA);
        FindPath(object, goal, path_.data(), 200, 4);
    }
    TestType type_;
    MapMover mover_{&type_};
    std::array<uint8_t, 200> path_{};
};

TEST_F(PathFindTest, StartEqualToGoalGivesOnlyTheEnd) {
    const CellNumber goal = mover_.Paint({"...", ".D.", "..."});
    mover_.coord = CellToCoord(goal);
    PathRecord* record = Find(goal);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->length, 1);
    EXPECT_EQ(record->cost, 0);
    EXPECT_EQ(path_[0], kPathEnd);
    EXPECT_EQ(record->start, goal);
    EXPECT_EQ(FindPath(mover_, goal, nullptr, 200, 4), nullptr);
}

TEST_F(PathFindTest, GoldenScenes) {
    struct Scene {
        const char* name;
        std::vector<std::string> rows;
        const char* path;
        bool reaches;
    };
    const Scene scenes[] = {
        {"straight line", {"#########", "#S.....D#", "#########"}, "E E E E E E", true},
        {"line of diagonals and straights",
         {"########", "#S.....#", "#......#", "#.....D#", "########"},
         "E SE E SE E",
         true},
        {"wall with a gap below",
         {"##########", "#........#", "#...#....#", "#S..#...D#", "#...#....#", "#........#", "#...#....#",
          "##########"},
         nullptr,
         true},
        // Equal detours round the block: the right edge (south, heading east) wins.
        {"symmetric obstacle",
         {"###########", "#.........#", "#.........#", "#....#....#", "#S...#...D#", "#....#....#",
          "#.........#", "#.........#", "###########"},
         nullptr,
         true},
        {"closed obstacle round the goal",
         {"###########", "#.........#", "#......###.#", "#S.....#D#.#", "#......###.#", "#.........#",
          "###########"},
         nullptr,
         false},
        {"blocked goal ahead", {"#######", "#S...X#", "#######"}, "E E E", false},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const CellNumber goal = mover_.Paint(scene.rows);
        PathRecord* record = Find(goal);
        ASSERT_NE(record, nullptr);
        const int32_t end = WalkPath(mover_, path_.data());
        ASSERT_NE(end, -1) << Facings(path_.data());
        if (scene.path != nullptr) {
            EXPECT_EQ(Facings(path_.data()), scene.path);
        }
        EXPECT_EQ(end == goal, scene.reaches) << Facings(path_.data());
        EXPECT_GT(record->cost, 0);
        EXPECT_EQ(path_[static_cast<size_t>(record->length - 1)], kPathEnd);
        if (std::string(scene.name) == "symmetric obstacle") {
            // The detour passes below the block's row.
            int32_t cell = CoordToCell(mover_.coord);
            int32_t lowest = cell >> 6;
            for (int32_t i = 0; path_[static_cast<size_t>(i)] != kPathEnd; ++i) {
                cell = PathStepCell(cell, path_[static_cast<size_t>(i)]);
                lowest = std::max(lowest, cell >> 6);
            }
            EXPECT_GT(lowest, 4) << Facings(path_.data());
        }
    }
}

TEST_F(PathFindTest, AMemoOfTheAnswersFindsWhatTheSearchesFindAskingEveryTime) {
    // The planner's searches one after another, each max result, over detours, dead ends and cells of
    // every result: under one memo they find the same records, and ask each cell once.
    const std::vector<std::vector<std::string>> scenes = {
        {"##########", "#........#", "#...#....#", "#S..#...D#", "#...#....#", "#........#", "##########"},
        {"###########", "#.........#", "#......###.#", "#S.....#D#.#", "#......###.#", "#.........#",
         "###########"},
        {"###########", "#..m.b....#", "#..p#m....#", "#S.b#p..D.#", "#..m#.b...#", "#....p....#",
         "###########"},
        {"#######", "#S.m.X#", "#######"},
    };
    for (size_t n = 0; n < scenes.size(); ++n) {
        SCOPED_TRACE(n);
        const CellNumber goal = mover_.Paint(scenes[n]);
        std::vector<std::string> asked;
        for (int32_t max_result = 1; max_result <= 4; ++max_result) {
            const PathRecord record = *Find(goal, max_result);
            asked.push_back(Facings(path_.data()) + " cost " + std::to_string(record.cost) + " length " +
                            std::to_string(record.length));
        }
        std::vector<std::string> kept;
        mover_.probes = 0;
        {
            const PassMemo memo(mover_);
            for (int32_t max_result = 1; max_result <= 4; ++max_result) {
                const PathRecord record = *Find(goal, max_result);
                kept.push_back(Facings(path_.data()) + " cost " + std::to_string(record.cost) + " length " +
                               std::to_string(record.length));
            }
        }
        EXPECT_EQ(kept, asked);
#ifdef NDEBUG
        // (A debug build asks again to check each kept answer.)
        // Every cell asked about lies on the drawing or beside it.
        size_t width = 0;
        for (const std::string& row : scenes[n]) width = std::max(width, row.size());
        EXPECT_LE(mover_.probes, static_cast<int32_t>((scenes[n].size() + 1) * (width + 1)));
#endif
        // Once the memo is gone the mover is asked again.
        mover_.probes = 0;
        Find(goal, 4);
        EXPECT_GT(mover_.probes, 0);
    }
}

TEST_F(PathFindTest, TheShorterDetourWins) {
    // The gap above is one row off the line, the gap below three.
    const CellNumber goal =
        mover_.Paint({"###########", "#....#....#", "#.........#", "#....#....#", "#S...#...D#",
                      "#....#....#", "#....#....#", "#.........#", "###########"});
    Find(goal);
    ASSERT_EQ(WalkPath(mover_, path_.data()), goal) << Facings(path_.data());
    int32_t cell = CoordToCell(mover_.coord);
    int32_t highest = cell >> 6;
    for (int32_t i = 0; path_[static_cast<size_t>(i)] != kPathEnd; ++i) {
        cell = PathStepCell(cell, path_[static_cast<size_t>(i)]);
        highest = std::min(highest, cell >> 6);
    }
    EXPECT_EQ(highest, 2) << Facings(path_.data());
}

TEST_F(PathFindTest, MaxResultDecidesWhatCountsAsPassable) {
    // A parked friend on the line (result 4) is a wall at max result 3 but costs 10 at 4.
    const CellNumber goal = mover_.Paint({"#######", "#.....#", "#S.p.D#", "#.....#", "#######"});
    PathRecord* record = Find(goal, 4);
    EXPECT_EQ(Facings(path_.data()), "E E E E");
    EXPECT_EQ(record->cost, 13);
    record = Find(goal, 3);
    EXPECT_EQ(WalkPath(mover_, path_.data()), goal);
    EXPECT_EQ(Facings(path_.data()).find("E E E E"), std::string::npos);
}

TEST_F(PathFindTest, OptimizePairs) {
    struct Case {
        std::vector<uint8_t> in;
        bool east_open;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {{0, 2}, true, {1}},        // north then east: north-east
        {{1, 3}, true, {2, 2}},     // north-east then south-east: east, east
        {{1, 3}, false, {1, 3}},    // ... but not through a blocked east cell
        {{0, 4}, true, {}},         // a move and its reverse vanish
        {{2, 2, 6}, true, {2}},     // only the reversed pair goes
        {{0, 3}, true, {2}},        // north then south-east: east
        {{0, 0, 2}, true, {0, 1}},  // the merge keeps the first move
    };
    for (const Case& c : cases) {
        // The mover stands in the middle of an open field; the cell east of it may be closed.
        std::vector<std::string> rows(9, std::string(9, '.'));
        rows[4][4] = 'S';
        if (!c.east_open) rows[4][5] = '#';
        mover_.Paint(rows);
        std::array<uint8_t, 16> buffer{};
        std::array<uint8_t, 512> bitmap{};
        for (size_t i = 0; i < c.in.size(); ++i) buffer[i] = c.in[i];
        PathRecord record;
        record.start = CoordToCell(mover_.coord);
        record.facings = buffer.data();
        record.bitmap = bitmap.data();
        record.length = static_cast<int32_t>(c.in.size());
        EXPECT_EQ(OptimizePath(mover_, record, 4), static_cast<int32_t>(c.out.size()) + 1);
        std::vector<uint8_t> got(buffer.begin(), buffer.begin() + record.length - 1);
        EXPECT_EQ(got, c.out);
        EXPECT_EQ(buffer[static_cast<size_t>(record.length - 1)], kPathEnd);
        EXPECT_EQ(record.cost, static_cast<int32_t>(c.out.size()));
    }
}

TEST_F(PathFindTest, ThreatenedTeamRouteRetriesWithLooserLimits) {
    // Threat 100 in every region; the team's threat sum is 80: limits 0, 40, 120 (passes).
    std::vector<std::string> rows(3, std::string(20, '.'));
    rows[1][1] = 'S';
    rows[1][18] = 'D';
    const CellNumber goal = mover_.Paint(rows);
    FakeCombatType member_type(ObjectKind::Unit, 3, kNoWeapon);
    RealTeam team(HouseId::kGoodGuy, {&member_type});
    ASSERT_NE(team.get(), nullptr);
    House* side = HouseAt(HouseId::kGoodGuy);
    ASSERT_NE(side, nullptr);
    ApplyPendingThreat();
    for (int32_t& region_threat : side->Threat()) region_threat = 100;
    team->type->Set(TeamTypeFlag::kAvoidThreat, true);
    team->threat = 80;
    GridMember member(&member_type, mover_);
    member.team = team.get();
    int32_t threat = 0;
    ASSERT_TRUE(TeamAsksForSafeRoutes(member, threat));
    EXPECT_EQ(threat, 80);
    FindFor(member, goal);
    EXPECT_EQ(WalkPath(mover_, path_.data()), goal) << Facings(path_.data());
    // A team that does not ask for safe routes, and no team at all, leave the same map open.
    team->type->Set(TeamTypeFlag::kAvoidThreat, false);
    EXPECT_FALSE(TeamAsksForSafeRoutes(member, threat));
    FindFor(member, goal);
    EXPECT_EQ(WalkPath(mover_, path_.data()), goal);
    EXPECT_FALSE(TeamAsksForSafeRoutes(mover_, threat));
    // A multiplayer game never looks at threat.
    GameType = GameMode::Ipx;
    team->type->Set(TeamTypeFlag::kAvoidThreat, true);
    team->threat = 0;
    FindFor(member, goal);
    EXPECT_EQ(WalkPath(mover_, path_.data()), goal);
    member.team = nullptr;
}

TEST_F(PathFindTest, FindEnterableCellNear) {
    std::vector<std::string> rows(11, std::string(11, '#'));
    rows[5][5] = 'D';
    rows[3][2] = '.';  // on the third ring, on the side turned from the mover
    rows[5][1] = 'S';
    const CellNumber around = mover_.Paint(rows);
    const CellNumber from = CoordToCell(mover_.coord);
    EXPECT_EQ(FindEnterableCellNear(mover_, from, around, 1, 3), -1);
    EXPECT_EQ(FindEnterableCellNear(mover_, from, around, 1, 4), 3 * 64 + 2);
    rows[5][8] = '.';  // only the side turned toward the mover is looked at
    mover_.Paint(rows);
    EXPECT_EQ(FindEnterableCellNear(mover_, from, around, 1, 3), -1);
    rows[4][4] = '.';
    mover_.Paint(rows);
    EXPECT_EQ(FindEnterableCellNear(mover_, from, around, 1, 4), 4 * 64 + 4);
}

TEST_F(PathFindTest, SmallHelpers) {
    EXPECT_EQ(SideOfLine(1, 1, 0, 0, 2, 2), 0);
    EXPECT_GT(SideOfLine(2, 0, 0, 0, 2, 2) * SideOfLine(3, 1, 0, 0, 2, 2), 0);
    EXPECT_LT(SideOfLine(0, 2, 0, 0, 2, 2) * SideOfLine(2, 0, 0, 0, 2, 2), 0);
    int32_t row = 0, column = 0;
    EXPECT_EQ(CellDistanceAndDelta(0, 3 * 64 + 5, &row, &column), 6);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(CellDistanceAndDelta(5, 64, nullptr, &column), 5);
    EXPECT_EQ(column, -5);
    // Steps off the edges are off the map.
    EXPECT_EQ(PathStepCell(63, 2), -1);
    EXPECT_EQ(PathStepCell(64, 6), -1);
    EXPECT_EQ(PathStepCell(10, 0), -1);
    EXPECT_EQ(PathStepCell(4095, 4), -1);
    EXPECT_EQ(PathStepCell(65, 7), 0);
}

// Random maps, edges included: every path starts at the mover's cell, enters only enterable cells, is
// ended, and a second search gives the same path.
TEST_F(PathFindTest, RandomMapsGiveSoundRepeatablePaths) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    int32_t reached = 0;
    for (int32_t map = 0; map < 2000; ++map) {
        SCOPED_TRACE(map);
        const uint32_t density = 5 + next(35);
        for (size_t cell = 0; cell < 4096; ++cell) {
            const uint32_t roll = next(100);
            mover_.grid[cell] = roll < density       ? PassResult::Blocked
                                : roll < density + 3 ? PassResult::FriendParked
                                : roll < density + 6 ? PassResult::Breakable
                                                     : PassResult::Free;
        }
        // Starts and goals often on the edge rows and columns.
        auto pick = [&]() {
            const int32_t x = next(4) == 0 ? (next(2) != 0 ? 63 : 0) : static_cast<int32_t>(next(64));
            const int32_t y = next(4) == 0 ? (next(2) != 0 ? 63 : 0) : static_cast<int32_t>(next(64));
            return static_cast<CellNumber>(y * 64 + x);
        };
        const CellNumber start = pick();
        const CellNumber goal = pick();
        mover_.grid[static_cast<size_t>(start)] = PassResult::Free;
        mover_.coord = CellToCoord(start);
        const int32_t max_result = static_cast<int32_t>(next(5));
        PathRecord* record = Find(goal, max_result);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->start, start);
        ASSERT_GE(record->length, 1);
        ASSERT_LE(record->length, 200);
        ASSERT_EQ(path_[static_cast<size_t>(record->length - 1)], kPathEnd);
        const std::array<uint8_t, 200> first = path_;
        const int32_t first_length = record->length;
        const int32_t first_cost = record->cost;
        int32_t cell = start;
        for (int32_t i = 0; i < record->length - 1; ++i) {
            ASSERT_LT(path_[static_cast<size_t>(i)], 8);
            cell = PathStepCell(cell, path_[static_cast<size_t>(i)]);
            ASSERT_TRUE(CellOnMap(cell));
            ASSERT_LE(static_cast<int32_t>(mover_.grid[static_cast<size_t>(cell)]), std::max(max_result, 2));
        }
        if (cell == goal) ++reached;
        record = Find(goal, max_result);
        ASSERT_EQ(record->length, first_length);
        ASSERT_EQ(record->cost, first_cost);
        ASSERT_TRUE(std::equal(first.begin(), first.begin() + first_length, path_.begin()));
    }
    EXPECT_GT(reached, 200);
}

}  // namespace
