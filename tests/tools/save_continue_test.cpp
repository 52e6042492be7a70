#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "core/search_path.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/combat_object.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "platform/disc.h"
#include "tests/support/hunting_aircraft.h"
#include "tests/tools/built_demo_set.h"
#include "world/base_plan.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/plans_state.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"

// A game saved at any frame and loaded again plays on exactly as the game that was saved: every game
// check after the save, the summary at the end, and the saved world itself at regular frames are the
// same as those of the game that ran on without the save.

namespace {

using Bytes = std::vector<uint8_t>;

// Frames between two comparisons of the whole saved world.
constexpr uint32_t kImageEvery = 100;

// The scenario started as the headless runner starts it, every side played by the computer.
bool StartScenario(const char* name) {
    GameType = GameMode::Single;
    GameFrame = 0;
    ResetEventQueues();
    SeedRandomNumbers(0);
    InstallGameWorld();
    GameRunning = true;
    ScenarioNumber = static_cast<uint32_t>(std::atoi(name + 3));
    ScenarioSide = std::toupper(static_cast<unsigned char>(name[2])) == 'B' ? 1 : 0;
    if (std::toupper(static_cast<unsigned char>(name[2])) == 'M') ScenarioSide = 3;
    std::snprintf(ScenarioName, sizeof ScenarioName, "%s", name);
    if (!BeginScenario(ScenarioName, false)) return false;
    if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kHuman, false);
    ScenarioSetupDepth = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
    return true;
}

// The game check of the frame, leaving the generator it draws from as it was.
uint32_t FrameCheck() {
    const uint32_t state = RandomLibraryState;
    ChecksumGameState();
    RandomLibraryState = state;
    return GameCheck;
}

Bytes SaveWorld() {
    MemoryRecordStream stream;
    if (!WriteGameTo(stream, "continue")) return {};
    return stream.Bytes();
}

bool LoadWorld(const Bytes& bytes) {
    MemoryRecordStream stream(bytes);
    return ReadGameFrom(stream, static_cast<uint32_t>(bytes.size())) == LoadOutcome::Loaded;
}

std::string Summary() {
    std::string text =
        "infantry " + std::to_string(InfantryPool.LiveCount()) + " units " +
        std::to_string(UnitPool.LiveCount()) + " aircraft " + std::to_string(AircraftPool.LiveCount()) +
        " buildings " + std::to_string(BuildingPool.LiveCount()) + " bullets " +
        std::to_string(BulletPool.LiveCount()) + " anims " + std::to_string(AnimPool.LiveCount()) +
        " terrain " + std::to_string(TerrainPool.LiveCount());
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        const House* house = HouseAt(HouseIdOf(id));
        if (house != nullptr)
            text += std::string(" ") + house->Type().ini_name + " " + std::to_string(MoneyOnHand(*house));
    }
    return text;
}

// The world as memory: every live element of every pool and every cell byte for byte, and the tables
// the world keeps beside them. A load puts each object back into the slot it was saved from, so in
// one process even the pointers of a loaded world are those of the saved one.
using Snapshot = std::vector<std::pair<std::string, Bytes>>;

template <typename T>
Bytes AsBytes(const T& value) {
    const auto* at = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(at, at + sizeof value);
}

template <typename List>
Bytes ListBytes(const List& list) {
    Bytes bytes;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const Bytes entry = AsBytes(list[i]);
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

// The plan's nodes field by field: a node's padding holds nothing of the game.
Bytes BasePlanBytes(const BasePlan& plan) {
    Bytes bytes;
    for (int32_t i = 0; i < plan.Count(); ++i) {
        const BasePlanNode& node = plan.nodes[static_cast<uint32_t>(i)];
        bytes.push_back(static_cast<uint8_t>(node.type));
        const Bytes coordinate = AsBytes(node.coordinate);
        bytes.insert(bytes.end(), coordinate.begin(), coordinate.end());
    }
    return bytes;
}

// A member's next member and joined mark.
Bytes LinkBytes(const MobileUnit& member) {
    Bytes bytes = AsBytes(NextTeamMember(member));
    bytes.push_back(IsTeamMemberJoined(member) ? 1 : 0);
    return bytes;
}

// A cell field by field, without the padding between them.
Bytes CellBytes(const Cell& cell) {
    Bytes bytes = {cell.flags,
                   cell.reserved1[0],
                   cell.reserved1[1],
                   cell.reserved1[2],
                   cell.templateType,
                   cell.icon,
                   static_cast<uint8_t>(cell.overlay),
                   cell.overlayData,
                   static_cast<uint8_t>(cell.smudge),
                   cell.smudgeData,
                   cell.owner.Byte(),
                   cell.infantryOwner.Byte(),
                   cell.occupancy,
                   cell.reserved29[0],
                   cell.reserved29[1],
                   cell.reserved29[2],
                   static_cast<uint8_t>(cell.land)};
    for (const GameObject* object :
         {cell.occupiers, cell.overlappers[0], cell.overlappers[1], cell.overlappers[2]}) {
        const Bytes pointer = AsBytes(object);
        bytes.insert(bytes.end(), pointer.begin(), pointer.end());
    }
    return bytes;
}

Snapshot TakeSnapshot() {
    Snapshot out;
    const std::pair<const char*, ObjectPool*> pools[] = {
        {"House", &HousePool},       {"TeamType", &TeamTypePool}, {"Team", &TeamPool},
        {"Trigger", &TriggerPool},   {"Aircraft", &AircraftPool}, {"Anim", &AnimPool},
        {"Building", &BuildingPool}, {"Bullet", &BulletPool},     {"Infantry", &InfantryPool},
        {"Terrain", &TerrainPool},   {"Unit", &UnitPool},         {"Factory", &FactoryPool}};
    for (const auto& [name, pool] : pools) {
        for (int32_t i = 0; i < pool->Capacity(); ++i) {
            if (!pool->SlotInUse(static_cast<uint32_t>(i))) continue;
            const auto* at = static_cast<const uint8_t*>(pool->PoolElementAt(i));
            out.emplace_back(std::string(name) + " " + std::to_string(i),
                             Bytes(at, at + pool->ElementSize()));
        }
        // Each member's place in its team.
        for (int32_t i = 0; i < pool->LiveCount(); ++i) {
            const auto* member = dynamic_cast<const MobileUnit*>(pool->LiveMapObjectAt(i));
            if (member == nullptr || member->team == nullptr) continue;
            out.emplace_back(
                "team link of " + std::string(name) + " " + std::to_string(pool->PoolIndexOf(member)),
                LinkBytes(*member));
        }
    }
    for (uint32_t i = 0; i < GameMap->Size(); ++i)
        out.emplace_back("cell " + std::to_string(i), CellBytes((*GameMap)[i]));
    for (uint32_t i = 0; i < CellTriggers.Size(); ++i) {
        if (CellTriggers[i] != nullptr)
            out.emplace_back("cell trigger " + std::to_string(i), AsBytes(CellTriggers[i]));
    }
    for (int32_t i = 0; i < kHouseTypeCount; ++i)
        out.emplace_back("trigger list of side " + std::to_string(i), ListBytes(HouseTriggerLists[i]));
    out.emplace_back("live teams of each type", AsBytes(TeamTypeLiveTeams));
    out.emplace_back("logic list", ListBytes(ObjectLogicList));
    for (int32_t i = 0; i < kDisplayLayerCount; ++i)
        out.emplace_back("draw layer " + std::to_string(i), ListBytes(DisplayLayers[i]));
    out.emplace_back("selection", ListBytes(SelectedList));
    out.emplace_back("base plan", BasePlanBytes(TheBasePlan));
    out.emplace_back("waypoints", AsBytes(Waypoints));
    out.emplace_back("score", AsBytes(ScoreRecord));
    out.emplace_back("player", AsBytes(PlayerHouse));
    out.emplace_back("frame, grace, build level",
                     AsBytes(std::array<int64_t, 3>{GameFrame, StartGraceFrames, BuildLevel}));
    out.emplace_back("generators", AsBytes(std::array<uint32_t, 3>{
                                       RandomLibraryState, RandomTableIndex,
                                       static_cast<uint32_t>(RandomShiftState.s0 | RandomShiftState.s1 << 8 |
                                                             RandomShiftState.s2 << 16)}));
    out.emplace_back("crates", AsBytes(std::array<int32_t, 4>{CrateDrops.running, CrateDrops.countdown.start,
                                                              CrateDrops.countdown.duration, CrateCount}));
    out.emplace_back("game checks", AsBytes(GameCheckHistory));
    return out;
}

// The first differences of two snapshots, by part and byte.
std::string SnapshotDifference(const Snapshot& want, const Snapshot& got) {
    std::string text;
    int32_t shown = 0;
    for (size_t i = 0, j = 0; (i < want.size() || j < got.size()) && shown < 8; ++shown) {
        if (i < want.size() && j < got.size() && want[i].first == got[j].first) {
            const Bytes& a = want[i].second;
            const Bytes& b = got[j].second;
            ++i, ++j;
            if (a == b) {
                --shown;
                continue;
            }
            size_t k = 0;
            while (k < std::min(a.size(), b.size()) && a[k] == b[k]) ++k;
            text += want[i - 1].first + " differs from byte " + std::to_string(k) + "; ";
        } else if (j >= got.size() || (i < want.size() && want[i].first < got[j].first)) {
            text += want[i++].first + " is missing; ";
        } else {
            text += got[j++].first + " is new; ";
        }
    }
    return text;
}

// What a run gave: the game check of every frame from its start, the saved world every kImageEvery
// frames, the saves it was asked for with the world in memory as each was made, and the summary where
// it stopped.
struct GameRun {
    uint32_t first = 0;
    std::vector<uint32_t> checks;
    std::vector<std::pair<uint32_t, Bytes>> images;
    std::vector<std::pair<uint32_t, Bytes>> saves;
    std::vector<Snapshot> snapshots;
    std::string summary;
};

void Play(uint32_t last, const std::vector<uint32_t>& save_at, bool images, GameRun& run) {
    run.first = GameFrame;
    while (true) {
        run.checks.push_back(FrameCheck());
        if (images && GameFrame % kImageEvery == 0) run.images.emplace_back(GameFrame, SaveWorld());
        if (std::find(save_at.begin(), save_at.end(), GameFrame) != save_at.end()) {
            run.saves.emplace_back(GameFrame, SaveWorld());
            run.snapshots.push_back(TakeSnapshot());
        }
        if (GameFrame >= last) break;
        RunGameFrame();
        if (GameWinFlag || GameLoseFlag) break;
    }
    run.summary = Summary() + (GameWinFlag ? " win" : GameLoseFlag ? " lose" : " none");
}

// A saved game cut into its parts, each named: the header, the map image, each cell, each pool
// element, the lists, the score, the base plan and the globals.
struct Part {
    std::string name;
    size_t begin;
    size_t end;
};

std::vector<Part> Parts(const Bytes& file) {
    static const char* const kPools[] = {"House",  "TeamType", "Team",    "Trigger",  "Aircraft",
                                         "Anim",   "Building", "Bullet",  "Infantry", "Overlay",
                                         "Smudge", "Template", "Terrain", "Unit",     "Factory"};
    std::vector<Part> parts;
    size_t p = 0;
    auto u32 = [&](size_t where) -> uint32_t {
        if (where + 4 > file.size()) return 0;
        return file[where] | file[where + 1] << 8 | file[where + 2] << 16 |
               static_cast<uint32_t>(file[where + 3]) << 24;
    };
    auto add = [&](const std::string& name, size_t size) {
        const size_t end = std::min(file.size(), p + size);
        parts.push_back({name, p, end});
        p = end;
    };
    add("header", 53);
    add("map image", 1 + 4 + kMapImageSize);
    const uint32_t cells = u32(p);
    add("cell count", 4);
    for (uint32_t i = 0; i < cells && p + 7 <= file.size(); ++i) {
        const uint32_t number = file[p] | file[p + 1] << 8;
        add("cell " + std::to_string(number), 2 + 4 + 33 + ((file[p + 6] & 0x10) != 0 ? 4 : 0));
    }
    for (const char* pool : kPools) {
        const uint32_t count = u32(p);
        add(std::string(pool) + " count", 4);
        for (uint32_t i = 0; i < count && p < file.size(); ++i) {
            add(std::string(pool) + " slot " + std::to_string(u32(p)), 8 + u32(p + 4));
        }
    }
    for (const char* list : {"logic list", "layer 0", "layer 1", "layer 2"})
        add(list, 4 + 4 * size_t{u32(p)});
    add("score", 4 + 48);
    add("base plan", 9 + 5 * size_t{u32(p + 5)});
    add("globals", file.size() - p);
    return parts;
}

// The first difference of two saved worlds, or "" when they are the same.
std::string Difference(const Bytes& expected, const Bytes& actual) {
    const std::vector<Part> want = Parts(expected);
    const std::vector<Part> got = Parts(actual);
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        const Part& a = want[i];
        const Part& b = got[i];
        if (a.name != b.name) return "part " + a.name + " where " + b.name + " was expected";
        for (size_t k = 0; a.begin + k < a.end || b.begin + k < b.end; ++k) {
            if (a.begin + k >= a.end || b.begin + k >= b.end) return a.name + ": sizes differ";
            if (expected[a.begin + k] != actual[b.begin + k]) {
                return a.name + " byte " + std::to_string(k) + ": " + std::to_string(expected[a.begin + k]) +
                       " against " + std::to_string(actual[b.begin + k]);
            }
        }
    }
    if (want.size() != got.size()) return "the number of parts differs";
    return "";
}

struct Case {
    const char* scenario;
    uint32_t frames;
    std::vector<uint32_t> saves;
    uint32_t slow_frames;
    // Two helicopters of each side are put on the map at the start, hunting.
    bool aircraft = false;

    uint32_t Frames() const { return kSanitizedBuild ? slow_frames : frames; }
    std::vector<uint32_t> Saves() const {
        std::vector<uint32_t> kept;
        for (const uint32_t frame : saves) {
            if (frame < Frames()) kept.push_back(frame);
        }
        return kept;
    }
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.scenario << (c.aircraft ? " with aircraft" : ""); }

// The demo data set, with every archive of it registered in name order as the headless runner does.
class SaveContinue : public DemoArchivesOnDisc, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        OpenArchives({}, {});
        std::vector<std::string> names;
        for (const DemoOutput& output : DemoSetTable()) {
            if (output.archive) names.push_back(output.name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) archives_.push_back(std::make_unique<MixFile>(name.c_str()));
    }
    void TearDown() override { CloseArchives(); }
};

TEST_P(SaveContinue, ALoadedGamePlaysOnAsTheSavedOne) {
    const Case& c = GetParam();
    ASSERT_GT(c.Frames(), 0u);
    ASSERT_FALSE(c.Saves().empty());

    // The game without a save, then the same game saving at every chosen frame: saving changes nothing.
    GameRun straight;
    ASSERT_TRUE(StartScenario(c.scenario));
    ASSERT_TRUE(!c.aircraft || AddHuntingAircraft());
    Play(c.Frames(), {}, false, straight);
    GameRun saving;
    ASSERT_TRUE(StartScenario(c.scenario));
    ASSERT_TRUE(!c.aircraft || AddHuntingAircraft());
    Play(c.Frames(), c.Saves(), true, saving);
    ASSERT_EQ(saving.checks, straight.checks);
    ASSERT_EQ(saving.summary, straight.summary);
    ASSERT_EQ(saving.saves.size(), c.Saves().size());
    ASSERT_TRUE(!c.aircraft || AircraftPool.LiveCount() > 0) << "the aircraft were gone before the end";

    // Each save is loaded after the game has run on to its end, so that nothing of the saved world is
    // still in place by chance.
    for (size_t n = 0; n < saving.saves.size(); ++n) {
        const auto& [frame, file] = saving.saves[n];
        SCOPED_TRACE("saved at frame " + std::to_string(frame));
        ASSERT_TRUE(LoadWorld(file));
        // The loaded world is the saved one in memory, and saves as the same bytes.
        EXPECT_EQ(SnapshotDifference(saving.snapshots[n], TakeSnapshot()), "");
        EXPECT_EQ(Difference(file, SaveWorld()), "");
        GameRun loaded;
        Play(c.Frames(), {}, true, loaded);
        ASSERT_EQ(loaded.first, frame);
        // The first frame whose game check differs.
        size_t drift = 0;
        while (drift < loaded.checks.size() && frame + drift < straight.checks.size() &&
               loaded.checks[drift] == straight.checks[frame + drift]) {
            ++drift;
        }
        EXPECT_EQ(drift, straight.checks.size() - frame)
            << "the game check differs from frame " << frame + drift;
        EXPECT_EQ(loaded.summary, straight.summary);
        // The whole world, at the frames both runs saved it.
        for (const auto& [at, image] : loaded.images) {
            const uint32_t frame_at = at;
            const auto same = std::find_if(saving.images.begin(), saving.images.end(),
                                           [frame_at](const auto& entry) { return entry.first == frame_at; });
            ASSERT_NE(same, saving.images.end());
            const std::string difference = Difference(same->second, image);
            EXPECT_EQ(difference, "") << "frame " << at;
            if (!difference.empty()) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DemoScenarios, SaveContinue,
    // Early, as reinforcements arrive, with the first teams out, and later on; the
    // large battle at its start, at the forming of its teams and in its first fights.
    // The last number is the length of the game under the sanitizers.
    testing::Values(Case{"SCG01EA", 2000, {1, 90, 200, 1200}, 1000},
                    Case{"SCB01EA", 2000, {90, 200, 800}, 1000}, Case{"SCG20EA", 600, {60, 270, 450}, 120},
                    Case{"SCM01EA", 2000, {1, 1000}, 1200}, Case{"SCB01EA", 1500, {1, 200, 700}, 800, true}),
    [](const testing::TestParamInfo<Case>& info) {
        return std::string(info.param.scenario) + (info.param.aircraft ? "WithAircraft" : "");
    });

}  // namespace

namespace {

// A file whose team links run in a loop, or into another team, is refused: a team walking its members
// would never finish, or would order another team's.
TEST_F(DemoArchivesOnDisc, ASavedGameWhoseTeamLinksGoAstrayIsRefused) {
    OpenArchives({"GENERAL.MIX", "KORVALD.MIX", "LOCAL.MIX", "TEMPERAT.MIX"}, {});
    ASSERT_TRUE(StartScenario("SCG01EA"));
    // Play until two teams have members.
    auto teams_with_members = [] {
        int32_t count = 0;
        for (int32_t i = 0; i < TeamPool.LiveCount(); ++i)
            count += TeamPool.LiveObjectAt(i)->first_member != nullptr;
        return count;
    };
    while (GameFrame < 3000 && teams_with_members() < 2) RunGameFrame();
    ASSERT_GE(teams_with_members(), 2);
    const MobileUnit* first = nullptr;
    const MobileUnit* other = nullptr;
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const MobileUnit* member = TeamPool.LiveObjectAt(i)->first_member;
        if (member == nullptr) continue;
        (first == nullptr ? first : other) = member;
        if (other != nullptr) break;
    }
    const Bytes file = SaveWorld();
    // The link word of a member's record, by the record's part in the file.
    const std::vector<Part> parts = Parts(file);
    auto link_at = [&](const MobileUnit& member) -> size_t {
        const std::string name = std::string(member.Kind() == ObjectKind::Infantry ? "Infantry" : "Unit") +
                                 " slot " + std::to_string(TargetIndexOf(member.AsTarget()));
        for (const Part& part : parts) {
            if (part.name == name) return part.begin + 8 + kCombatObjectRecordSize + 13;
        }
        return 0;
    };
    ASSERT_NE(link_at(*first), 0u);
    struct Case {
        const char* what;
        Target next;
    };
    for (const Case& c : {Case{"its own", first->AsTarget()}, Case{"another team's", other->AsTarget()}}) {
        Bytes bad = file;
        bad[link_at(*first)] = static_cast<uint8_t>(c.next);
        bad[link_at(*first) + 1] = static_cast<uint8_t>(c.next >> 8);
        EXPECT_FALSE(LoadWorld(bad)) << "the first member linked to " << c.what;
    }
    EXPECT_TRUE(LoadWorld(file));
    CloseArchives();
}

}  // namespace
