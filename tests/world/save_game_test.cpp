#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "tests/world/save_fixture.h"
#include "world/display_layer.h"
#include "world/game_check.h"
#include "world/game_state.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/world_state.h"

namespace {

// Where the parts of a file start.
constexpr uint32_t kHeaderSize = 53;  // description, scenario, side, version
constexpr uint32_t kImageStart = kHeaderSize + 1 + 4;
constexpr uint32_t kCellCountAt = kImageStart + kMapImageSize;
constexpr uint32_t kCellEntrySize = 2 + 4 + 33;
// The globals from the frame on, and the optional tail: the Action movie name, the generators and the
// state of play (crate timer, crate count, the last 32 game checks).
constexpr uint32_t kPlayTail = 16 + 4 * kGameCheckHistorySize;
constexpr uint32_t kRandomTail = 12;
constexpr uint32_t kActionTail = 14;

uint32_t U32At(const std::vector<uint8_t>& bytes, uint32_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
void PutU32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void SetActionMovie(const char* name) {
    std::snprintf(ScenarioMovies.action, sizeof ScenarioMovies.action, "%s", name);
}

// The offset of the first pool block (House), after the saved cells of a file without cell triggers.
uint32_t PoolsStart(const std::vector<uint8_t>& bytes) {
    return kCellCountAt + 4 + U32At(bytes, kCellCountAt) * kCellEntrySize;
}
// The offset of pool block `n` (0 House … 14 Factory).
uint32_t PoolBlockAt(const std::vector<uint8_t>& bytes, int32_t n) {
    static const uint32_t kSizes[15] = {1751, 159, 69, 29, 178, 46, 134, 60, 167, 30, 30, 30, 38, 172, 28};
    uint32_t at = PoolsStart(bytes);
    for (int32_t i = 0; i < n; ++i) at += 4 + U32At(bytes, at) * (8 + kSizes[i]);
    return at;
}

class SaveLayoutTest : public SaveGameTest {
  protected:
    static void ExpectEmptyWorldLayout(GameVersion build, bool named, uint32_t size);
};

// Builds 1.20 and later keep the Action movie name after the briefing; the older builds go on with
// the generators at once, whose pad byte then marks the name's absence.
TEST_F(SaveLayoutTest, EmptyWorldHasTheGoldenLayoutOfEachBuild) {
    struct Case {
        GameVersion build;
        bool named;
        uint32_t size;
    };
    for (const Case& c : {Case{GameVersion::V122, true, 2309}, Case{GameVersion::V119, false, 2295}}) {
        SCOPED_TRACE(static_cast<int>(c.build));
        ExpectEmptyWorldLayout(c.build, c.named, c.size + kPlayTail);
    }
}

void SaveLayoutTest::ExpectEmptyWorldLayout(GameVersion build, bool named, uint32_t size) {
    SetBuildLevelAndGrace(3, 0x1122);
    const std::vector<uint8_t> bytes = Save("Empty", build);
    const char text[] = "Empty\r\n\0\x1A";
    std::vector<uint8_t> expected(text, text + 9);
    expected.reserve(bytes.size());
    auto put8 = [&](uint32_t v) { expected.push_back(static_cast<uint8_t>(v)); };
    auto put16 = [&](uint32_t v) { put8(v), put8(v >> 8); };
    auto put32 = [&](uint32_t v) { put16(v), put16(v >> 16); };
    auto zeros = [&](uint32_t n) { expected.insert(expected.end(), n, 0); };
    zeros(44 - 9);
    put32(0);           // scenario
    put8(0xFF);         // no player side
    put32(0x0100176D);  // version
    put8(0xFF);         // no theater
    put32(kMapImageSize);
    // The image: the cell map's fields first, from the redraw flags and the playable area.
    ASSERT_GE(bytes.size(), kImageStart + 17);
    const std::vector<uint8_t> image(bytes.begin() + kImageStart,
                                     bytes.begin() + kImageStart + kMapImageSize);
    const std::vector<uint8_t> image_start = {0x03, 1, 0, 0, 0, 1, 0, 0, 0, 62, 0, 0, 0, 62, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 17), image_start);
    expected.insert(expected.end(), image.begin(), image.end());
    put32(0);                               // no saved cell
    for (int i = 0; i < 15; ++i) put32(0);  // fifteen empty pool blocks
    for (int i = 0; i < 4; ++i) put32(0);   // logic list and three draw layers
    put32(48), zeros(48);                   // score record
    put32(29), put8(0), put32(0);           // empty base plan
    put32(0xFFFFFFFF), put32(0), put32(0);  // player side, scenario, frame
    zeros(28);                              // win and lose movies
    put32(0);                               // no selection
    for (int i = 0; i < 28; ++i) put16(0xFFFF);
    put8(0), put8(0), put32(0), put32(0);  // direction, variant, carried money and share
    put32(3);
    zeros(14);  // brief movie
    for (int i = 0; i < 4; ++i) put16(0xFFFF);
    put32(0x1122);
    zeros(512);            // briefing
    if (named) zeros(14);  // action movie
    put32(RandomLibraryState), put32(RandomTableIndex);
    put8(RandomShiftState.s0), put8(RandomShiftState.s1), put8(RandomShiftState.s2), put8(named ? 0 : 0x1A);
    put8(CrateDrops.running ? 1 : 0), zeros(3);
    put32(static_cast<uint32_t>(CrateDrops.countdown.start)),
        put32(static_cast<uint32_t>(CrateDrops.countdown.duration));
    put32(static_cast<uint32_t>(CrateCount));
    for (const uint32_t check : GameCheckHistory) put32(check);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), size);
}

TEST(SaveHeaderTest, DescriptionIsCutToItsFieldWithALineEnd) {
    struct Case {
        std::string description;
        std::string text;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"", ""},
        {"Mission 3", "Mission 3"},
        {forty, forty},
        {forty + "overflow", forty},
    };
    for (const Case& c : cases) {
        uint8_t header[kSaveDescriptionField];
        std::memset(header, 0xCC, sizeof header);
        BuildSaveHeader(c.description.c_str(), header);
        std::vector<uint8_t> expected(c.text.begin(), c.text.end());
        const uint8_t end[] = {'\r', '\n', 0, 0x1A};
        expected.insert(expected.end(), end, end + 4);
        expected.resize(kSaveDescriptionField, 0);
        EXPECT_EQ(std::vector<uint8_t>(header, header + sizeof header), expected) << c.description;
    }
}

class SaveRoundTripTest : public SaveGameTest {
  protected:
    // The Action movie name a load leaves: the file's, or (a file without it) the one the game had
    // before; "refused" when the load fails.
    static std::string ActionMovieAfterLoad(const std::vector<uint8_t>& bytes,
                                            GameVersion build = GameBuild::Version()) {
        SetActionMovie("KEPT");
        if (!Load(bytes, build)) return "refused";
        return ScenarioMovies.action;
    }
};

// A stream that takes the first `writes` writes and refuses the rest; it counts the writes it was
// asked for.
class ShortStream : public RecordStream {
  public:
    explicit ShortStream(uint32_t writes) : room_(writes) {}
    uint32_t Write(const void*, uint32_t count) override {
        ++asked_;
        if (room_ == 0) return 0;
        --room_;
        return count;
    }
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Asked() const { return asked_; }

  private:
    uint32_t room_;
    uint32_t asked_ = 0;
};

// Wherever the writing stops, the save says it failed and the world keeps its pointers: the next save
// gives the same bytes as before.
TEST_F(SaveRoundTripTest, ASaveThatStopsPartwayLeavesTheWorldAsItWas) {
    MakeBattle();
    const std::vector<uint8_t> saved = Save();
    ShortStream whole(UINT32_MAX);
    ASSERT_TRUE(WriteGameTo(whole, "Battle"));
    for (uint32_t writes = 0; writes < whole.Asked(); ++writes) {
        ShortStream stream(writes);
        ASSERT_FALSE(WriteGameTo(stream, "Battle")) << writes;
    }
    EXPECT_EQ(InfantryPool.LiveObjectAt(0)->contact, InfantryPool.LiveObjectAt(1));
    EXPECT_EQ(Save(), saved);
}

TEST_F(SaveRoundTripTest, LoadingGivesBackTheSameWorld) {
    MakeBattle();
    SetSideCredits(1, 4321);
    const int32_t logic = ObjectLogicList.Count();
    const std::vector<uint8_t> saved = Save();
    EXPECT_GT(U32At(saved, kCellCountAt), 0u);

    ResetGameState();
    ASSERT_TRUE(WorldIsEmpty());
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Save(), saved);  // nothing lost or changed on the way

    EXPECT_EQ(PlayerSideId(), 0);
    EXPECT_EQ(SideCredits(1), 4321);
    EXPECT_EQ(GameFrame, 1234u);
    EXPECT_EQ(ObjectLogicList.Count(), logic);
    ASSERT_EQ(BuildingPool.LiveCount(), 2);
    ASSERT_EQ(InfantryPool.LiveCount(), 3);
    Infantry* first = InfantryPool.LiveObjectAt(0);
    Infantry* second = InfantryPool.LiveObjectAt(1);
    Infantry* enemy = InfantryPool.LiveObjectAt(2);
    EXPECT_EQ(first->contact, second);
    EXPECT_EQ(TargetToObject(first->target), enemy);
    EXPECT_EQ(TargetToObject(BuildingPool.LiveObjectAt(1)->target), first);
    // The cells hold the objects again, and the selection is back.
    bool found = false;
    for (GameObject* o = map_.CellAt(20 * 64 + 20).occupiers; o != nullptr; o = o->next) found |= o == first;
    EXPECT_TRUE(found);
    EXPECT_EQ(map_.CellAt(40 * 64 + 40).smudge, 3);
    ASSERT_EQ(SelectedList.Count(), 1);
    EXPECT_EQ(SelectedList[0], second);
}

// The loaded game is the loaded player's campaign, whichever campaign the program played before: the
// player's faction, the scenario's side letter and its name come from the file's player, so that a
// restart, a win and the next briefing go on with it.
TEST_F(SaveRoundTripTest, ALoadTakesUpTheLoadedPlayersCampaign) {
    for (const int32_t player : {0, 1}) {
        for (const int32_t before : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "player " << player << ", before " << before);
            ResetGameState();
            MakeBattle();
            SetPlayerSide(player);
            ScenarioNumber = 1;
            ScenarioDirection = 0;
            ScenarioVariant = 0;
            PlayerFaction = HouseIdOf(player);
            ScenarioSide = static_cast<int8_t>(player);
            const std::vector<uint8_t> saved = Save();
            // Another campaign in play when the file is loaded.
            PlayerFaction = HouseIdOf(before);
            ScenarioSide = static_cast<int8_t>(before);
            ScenarioNumber = 3;
            ScenarioFileName(ScenarioName, 3, before, 0, 0);
            ASSERT_TRUE(Load(saved));
            EXPECT_EQ(PlayerSideId(), player);
            EXPECT_EQ(IndexOf(PlayerFaction), player);
            EXPECT_EQ(ScenarioSide, player);
            EXPECT_EQ(ScenarioNumber, 1u);
            char expected[kScenarioNameSize];
            ScenarioFileName(expected, 1, player, 0, 0);
            EXPECT_STREQ(ScenarioName, expected);
            EXPECT_EQ(Save(), saved);
        }
    }
}

TEST_F(SaveRoundTripTest, AFileWithoutTheLastGlobalsLoadsAndKeepsWhatItLacks) {
    ScenarioNumber = 7;
    SetActionMovie("ACTION1");
    MakeBattle();
    SeedRandomNumbers(99);
    const uint32_t saved_state = RandomLibraryState;
    const std::vector<uint8_t> saved = Save();

    SeedRandomNumbers(5);
    ScenarioNumber = 1;
    EXPECT_EQ(ActionMovieAfterLoad(saved), "ACTION1");
    EXPECT_EQ(ScenarioNumber, 7u);
    EXPECT_EQ(RandomLibraryState, saved_state);

    // Without the generators: the loaded game goes on from the present ones.
    SeedRandomNumbers(5);
    const uint32_t present = RandomLibraryState;
    EXPECT_EQ(
        ActionMovieAfterLoad(std::vector<uint8_t>(saved.begin(), saved.end() - kPlayTail - kRandomTail)),
        "ACTION1");
    EXPECT_EQ(RandomLibraryState, present);
    // A file of the builds that end after the briefing.
    EXPECT_EQ(ActionMovieAfterLoad(
                  std::vector<uint8_t>(saved.begin(), saved.end() - kPlayTail - kRandomTail - kActionTail)),
              "KEPT");
    EXPECT_EQ(InfantryPool.LiveCount(), 3);
}

// A save of every build loads in every build and comes out again as it was; the generators and the
// state of play come back in both layouts, and only a build whose own files keep the Action movie
// name takes it from a file.
TEST_F(SaveRoundTripTest, EveryBuildLoadsTheSavesOfEveryBuild) {
    SetActionMovie("ACTION1");
    MakeBattle();
    SeedRandomNumbers(99);
    CrateCount = 3;
    const uint32_t state = RandomLibraryState;
    const size_t named_size = Save("Battle", GameVersion::V122).size();
    const GameVersion builds[] = {GameVersion::V122, GameVersion::V120, GameVersion::V119, GameVersion::V118,
                                  GameVersion::V107};
    for (const GameVersion writer : builds) {
        const bool named = static_cast<int>(writer) >= 120;
        EXPECT_EQ(SavedGlobalsLayoutOf(writer) == SavedGlobalsLayout::WithActionMovie, named);
        const std::vector<uint8_t> saved = Save("Battle", writer);
        EXPECT_EQ(saved.size(), named_size - (named ? 0 : kActionTail)) << static_cast<int>(writer);
        for (const GameVersion reader : builds) {
            const std::string pair = std::to_string(static_cast<int>(writer)) + " read by " +
                                     std::to_string(static_cast<int>(reader));
            SeedRandomNumbers(5);
            CrateCount = 0;
            const std::string action = ActionMovieAfterLoad(saved, reader);
            ASSERT_NE(action, "refused") << pair;
            EXPECT_EQ(RandomLibraryState, state) << pair;
            EXPECT_EQ(CrateCount, 3) << pair;
            EXPECT_EQ(InfantryPool.LiveCount(), 3) << pair;
            EXPECT_EQ(action, named && static_cast<int>(reader) >= 120 ? "ACTION1" : "KEPT") << pair;
            // The game that kept its own name saves the one it had when the file was made.
            SetActionMovie("ACTION1");
            EXPECT_EQ(Save("Battle", writer), saved) << pair;
        }
    }
}

// A cell that keeps only a waypoint mark, a side's flag or the side of its last infantry is written
// too: a load must not clear what the game still reads of it.
TEST_F(SaveRoundTripTest, CellsWithOnlyAMarkOrAnOwnerComeBack) {
    MakeBattle();
    map_.CellAt(10 * 64 + 10).flags |= kCellWaypoint;
    map_.CellAt(11 * 64 + 11).flags |= kCellHouseFlag;
    map_.CellAt(12 * 64 + 12).infantryOwner = HouseId::kBadGuy;
    map_.CellAt(13 * 64 + 13).owner = HouseId::kBadGuy;
    const std::vector<uint8_t> saved = Save();
    ResetGameState();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(map_.CellAt(10 * 64 + 10).flags & kCellWaypoint, kCellWaypoint);
    EXPECT_EQ(map_.CellAt(11 * 64 + 11).flags & kCellHouseFlag, kCellHouseFlag);
    EXPECT_EQ(map_.CellAt(12 * 64 + 12).infantryOwner, HouseId::kBadGuy);
    EXPECT_EQ(map_.CellAt(13 * 64 + 13).owner, HouseId::kBadGuy);
    // A cleared cell is still left out.
    EXPECT_EQ(U32At(Save(), kCellCountAt), U32At(saved, kCellCountAt));
    map_.CellAt(13 * 64 + 13) = Cell{};
    EXPECT_EQ(U32At(Save(), kCellCountAt), U32At(saved, kCellCountAt) - 1);
}

// The crate timer, the crates on the map and the checks the network peers compare come back with the
// game; a file that ends before them leaves them as the reset before the load does: no timer, no
// crates.
TEST_F(SaveRoundTripTest, TheStateOfPlayOutsideTheObjectsComesBack) {
    MakeBattle();
    GameFrame = 5000;
    CrateDrops.running = true;
    CrateDrops.countdown = {4100, 7 * 900};
    CrateCount = 3;
    for (int32_t i = 0; i < kGameCheckHistorySize; ++i) GameCheckHistory[i] = 0xC0DE0000u + i;
    const std::vector<uint8_t> saved = Save();
    const uint32_t remaining = static_cast<uint32_t>(CrateDrops.countdown.Remaining());

    StopCrateTimer();
    CrateCount = 0;
    std::memset(GameCheckHistory, 0, sizeof GameCheckHistory);
    ASSERT_TRUE(Load(saved));
    EXPECT_TRUE(CrateDrops.running);
    EXPECT_EQ(static_cast<uint32_t>(CrateDrops.countdown.Remaining()), remaining);
    EXPECT_EQ(CrateCount, 3);
    EXPECT_EQ(GameCheckHistory[0], 0xC0DE0000u);
    EXPECT_EQ(GameCheckHistory[kGameCheckHistorySize - 1], 0xC0DE0000u + kGameCheckHistorySize - 1);
    EXPECT_EQ(Save(), saved);

    CrateCount = 1;
    ASSERT_TRUE(Load(std::vector<uint8_t>(saved.begin(), saved.end() - kPlayTail)));
    EXPECT_FALSE(CrateDrops.running);
    EXPECT_EQ(CrateCount, 0);
    // A running mark other than 0 or 1, and a count past the cells, are refused.
    std::vector<uint8_t> bad = saved;
    bad[saved.size() - kPlayTail] = 2;
    EXPECT_FALSE(Load(bad));
    bad = saved;
    PutU32(bad, static_cast<uint32_t>(saved.size()) - kPlayTail + 12, 4097);
    EXPECT_FALSE(Load(bad));
}

// A campaign may leave the next scenario's direction to chance; a load builds the scenario's name again
// and draws for it, and the generators must still come out as the file holds them.
TEST_F(SaveRoundTripTest, ALoadLeavesTheGeneratorsAsSavedWhenTheNameIsLeftToChance) {
    MakeBattle();
    for (const int8_t direction : {int8_t{-1}, int8_t{2}, int8_t{1}}) {
        ScenarioDirection = direction;
        SeedRandomNumbers(99);
        const std::vector<uint8_t> saved = Save();
        const uint32_t state = RandomLibraryState;
        const uint32_t index = RandomTableIndex;
        const ShiftRegister shift = RandomShiftState;
        SeedRandomNumbers(5);
        ASSERT_TRUE(Load(saved)) << int{direction};
        EXPECT_EQ(RandomLibraryState, state) << int{direction};
        EXPECT_EQ(RandomTableIndex, index) << int{direction};
        EXPECT_EQ(RandomShiftState.s0, shift.s0) << int{direction};
        EXPECT_EQ(RandomShiftState.s1, shift.s1) << int{direction};
        EXPECT_EQ(RandomShiftState.s2, shift.s2) << int{direction};
        EXPECT_EQ(Save(), saved) << int{direction};
    }
}

constexpr uint8_t kCutLoadTried = 1, kCutLoaded = 2, kCutLeftEmpty = 4;

class SaveRefusalTest : public SaveGameTest {
  protected:
    // Loads `saved` cut to every length from `first` on, in four processes side by side (three copies
    // of this one, its world included, and this one), each taking every fourth length: for each
    // length, whether the load was tried, whether it loaded, and whether it left the world empty. This
    // process takes the lengths that end with the longest cut, so that its world ends as a load of
    // every cut in turn leaves it.
    static std::vector<uint8_t> LoadCutsSideBySide(const std::vector<uint8_t>& saved, uint32_t first) {
        constexpr uint32_t kProcesses = 4;
        const uint32_t size = static_cast<uint32_t>(saved.size());
        if (size <= first) return {};
        void* shared = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return {};
        uint8_t* outcomes = static_cast<uint8_t*>(shared);
        const auto load_share = [&](uint32_t share) {
            for (uint32_t length = first + share; length < size; length += kProcesses) {
                const bool loaded = Load(std::vector<uint8_t>(saved.begin(), saved.begin() + length));
                outcomes[length] = static_cast<uint8_t>(kCutLoadTried | (loaded ? kCutLoaded : 0) |
                                                        (!loaded && WorldIsEmpty() ? kCutLeftEmpty : 0));
            }
        };
        const uint32_t own = (size - 1 - first) % kProcesses;
        std::vector<pid_t> children;
        for (uint32_t share = 0; share < kProcesses; ++share) {
            if (share == own) continue;
            const pid_t pid = fork();
            if (pid == 0) {
                load_share(share);
                _exit(0);
            }
            if (pid > 0) children.push_back(pid);
        }
        load_share(own);
        for (const pid_t pid : children) waitpid(pid, nullptr, 0);
        std::vector<uint8_t> result(outcomes, outcomes + size);
        munmap(shared, size);
        return result;
    }
};

// Files of both layouts: a file cut where it could pass for the other layout (a later build's file
// without the name's 14 bytes, an older build's file that ends in its generators) is refused too. The
// lengths that load are those of files that end early in what they keep: after the briefing, and, with
// the Action movie name, after the name or the generators.
TEST_F(SaveRefusalTest, EveryCutIsRefusedAndLeavesAConsistentWorld) {
    for (const GameVersion build : {GameVersion::V122, GameVersion::V119}) {
        SCOPED_TRACE(static_cast<int>(build));
        const bool named = build == GameVersion::V122;
        MakeBattle();
        const std::vector<uint8_t> saved = Save("Battle", build);
        const uint32_t size = static_cast<uint32_t>(saved.size());
        // A header cut short is refused before anything changes.
        for (uint32_t length = 0; length < kHeaderSize; ++length) {
            EXPECT_EQ(LoadWithOutcome(std::vector<uint8_t>(saved.begin(), saved.begin() + length)),
                      LoadOutcome::Refused)
                << length;
        }
        EXPECT_EQ(Save("Battle", build), saved);
        // Past the header the world is reset again: nothing half read stays. The many cuts are loaded
        // by four processes side by side, each taking every fourth length.
        const uint32_t briefing_end = size - kPlayTail - kRandomTail - (named ? kActionTail : 0);
        const std::vector<uint8_t> outcomes = LoadCutsSideBySide(saved, kHeaderSize);
        ASSERT_EQ(outcomes.size(), size);
        for (uint32_t length = kHeaderSize; length < size; ++length) {
            const bool short_tail =
                length == briefing_end ||
                (named && (length == size - kPlayTail || length == size - kPlayTail - kRandomTail));
            ASSERT_NE(outcomes[length] & kCutLoadTried, 0) << length;
            const bool loaded = (outcomes[length] & kCutLoaded) != 0;
            ASSERT_EQ(loaded, short_tail) << length;
            if (!loaded) {
                ASSERT_NE(outcomes[length] & kCutLeftEmpty, 0) << length;
            }
        }
    }
}

TEST_F(SaveRefusalTest, ValuesOutOfRangeAreRefused) {
    MakeBattle();
    const std::vector<uint8_t> saved = Save();
    const uint32_t first_cell = kCellCountAt + 4;
    const uint32_t buildings = PoolBlockAt(saved, 6);
    ASSERT_EQ(U32At(saved, buildings), 2u);
    const uint32_t lists = PoolBlockAt(saved, 15);
    ASSERT_GT(U32At(saved, lists), 0u);
    struct Case {
        const char* what;
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"theater 4", kHeaderSize, {4}},
        {"image of 1431 bytes", kHeaderSize + 1, {0x97, 0x05}},
        {"playable area past the map", kImageStart + 9, {64}},
        {"cell count past the map", kCellCountAt, {0x01, 0x10}},
        {"cell 4096", first_cell, {0x00, 0x10}},
        {"cell record of 32 bytes", first_cell + 2, {32}},
        {"cell land byte 7", first_cell + 6 + 32, {7}},
        {"cells out of order", first_cell + kCellEntrySize, {0, 0}},
        {"building record of 133 bytes", buildings + 8, {133}},
        {"building slot past the pool", buildings + 4, {0x2C, 0x01}},
        {"building type 65", buildings + 12 + 82, {65}},
        {"more anims than the pool holds", PoolBlockAt(saved, 5), {51}},
        {"an overlay object", PoolBlockAt(saved, 9), {1}},
        {"a unit block naming a unit it does not hold", PoolBlockAt(saved, 13), {1}},
        {"logic entry naming a free slot", lists + 4, {0x05, 0x30}},
        {"logic entry naming a cell", lists + 5, {0x10}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = saved;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(LoadWithOutcome(bytes), LoadOutcome::RefusedAfterReset) << c.what;
        EXPECT_TRUE(WorldIsEmpty()) << c.what;
    }
    // Bytes past the end of the globals are refused too.
    std::vector<uint8_t> longer = saved;
    longer.push_back(0);
    EXPECT_FALSE(Load(longer));
    EXPECT_TRUE(Load(saved));
}

TEST_F(SaveRefusalTest, AnotherVersionIsRefusedBeforeTheWorldChanges) {
    MakeBattle();
    std::vector<uint8_t> saved = Save();
    PutU32(saved, 49, 0x0100176C);
    EXPECT_EQ(LoadWithOutcome(saved), LoadOutcome::Refused);
    EXPECT_EQ(InfantryPool.LiveCount(), 3);
    PutU32(saved, 49, 0x0100176D);
    EXPECT_EQ(Save(), saved);
}

class SaveSlotTest : public SaveGameTest {
  protected:
    // Each test runs in a fresh directory, the current drive meanwhile.
    void SetUp() override {
        SaveGameTest::SetUp();
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/korvald_saves_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
        SaveGameTest::TearDown();
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path previous_;
    std::string root_;
};

TEST_F(SaveSlotTest, SlotsAreListedAndAFailedSaveKeepsTheOldOne) {
    MakeBattle();
    ASSERT_TRUE(WriteSavedGame(7, "Before the bridge"));
    char description[kSaveDescriptionLength + 1];
    int32_t scenario = -1;
    int32_t side = -1;
    ASSERT_TRUE(ReadSaveDescription(7, description, scenario, side));
    EXPECT_STREQ(description, "Before the bridge");
    EXPECT_EQ(scenario, 0);
    EXPECT_EQ(side, 0);
    EXPECT_FALSE(ReadSaveDescription(8, description, scenario, side));
    const std::string slot = root_ + "/SAVEGAME.007";
    const std::string before = Contents(slot);

    // The temporary file cannot be made: the save fails and the slot keeps its game.
    ASSERT_TRUE(std::filesystem::create_directory(slot + ".tmp"));
    EXPECT_FALSE(WriteSavedGame(7, "After the bridge"));
    EXPECT_EQ(Contents(slot), before);
    std::filesystem::remove(slot + ".tmp");
    // A world that cannot be written (no map) fails the save before the file is touched.
    GameMap = nullptr;
    EXPECT_FALSE(WriteSavedGame(7, "After the bridge"));
    GameMap = &map_;
    EXPECT_EQ(Contents(slot), before);
    EXPECT_FALSE(std::filesystem::exists(slot + ".tmp"));
    ResetGameState();
    ASSERT_EQ(ReadSavedGame(7), LoadOutcome::Loaded);
    EXPECT_EQ(InfantryPool.LiveCount(), 3);
    EXPECT_EQ(ReadSavedGame(8), LoadOutcome::Refused);
    EXPECT_FALSE(WriteSavedGame(1000, "no such slot"));

    // Another version is not listed.
    std::string other = before;
    other[49] = 0x6C;
    std::ofstream(slot, std::ios::binary) << other;
    EXPECT_FALSE(ReadSaveDescription(7, description, scenario, side));
}

}  // namespace
