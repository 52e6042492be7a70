#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tests/support/hunting_aircraft.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/file_io.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/plans_state.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"

// A saved game of a real mission with a record of every kind, damaged one reference at a time: each
// reference field of one record of every pool set to none, to an empty slot, to one past its pool and
// to an object of another kind, each list made to name one object twice, and an object on the map
// put past its edge. A load either refuses the
// file, leaving it as it was, or the game plays on for 3,000 frames with every list naming only live
// objects.

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kPlayFrames = 3000;

// The positions of the reference fields in a record, found by walking its description.
class ReferenceLayout {
  public:
    enum class Code { Target, Side, FactoryNumber };
    struct Field {
        uint32_t at;
        Code code;
    };

    template <class... A>
    void U8(const A&...) {
        at_ += 1;
    }
    template <class... A>
    void U16(const A&...) {
        at_ += 2;
    }
    template <class... A>
    void U32(const A&...) {
        at_ += 4;
    }
    template <class T>
    void Bytes(const T& array) {
        at_ += sizeof array;
    }
    void Zero(uint32_t count) { at_ += count; }
    void PadTo(uint32_t size) { at_ = size; }
    template <class C, class Pointer>
    void Coded(const C&, const Pointer&, Reference = Reference::MayBeEmpty) {
        Note(std::is_same_v<C, HouseIdByte> ? Code::Side : Code::Target);
    }
    template <class C, class Pointer, class F>
    void CodedAs(const C&, const Pointer&, const F&, Reference = Reference::MayBeEmpty) {
        Note(Code::FactoryNumber);
    }
    template <class Pointer>
    void CodedWhole(Target, const Pointer&, Reference = Reference::MayBeEmpty) {
        Note(Code::Target);
    }

    std::vector<Field> fields;

  private:
    void Note(Code code) {
        fields.push_back({at_, code});
        at_ += 4;
    }
    uint32_t at_ = 0;
};

template <class Record>
std::vector<ReferenceLayout::Field> ReferenceFields(const Record& record) {
    ReferenceLayout layout;
    Record::RecordFields(layout, record);
    return layout.fields;
}

uint32_t U32At(const Bytes& file, size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}
void PutU32(Bytes& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the parts of a saved game start: each pool block, the lists and the selection.
struct FileMap {
    size_t pools[15] = {};
    size_t lists[4] = {};  // the logic list and the three draw layers
    size_t selection = 0;
};
FileMap MapFile(const Bytes& file) {
    static const uint32_t kSizes[15] = {1751, 159, 69, 29, 178, 46, 134, 60, 167, 30, 30, 30, 38, 172, 28};
    FileMap map;
    size_t p = 53 + 1 + 4 + kMapImageSize;
    const uint32_t cells = U32At(file, p);
    p += 4;
    for (uint32_t i = 0; i < cells; ++i) p += 2 + 4 + 33 + ((file[p + 6] & 0x10) != 0 ? 4 : 0);
    for (int32_t n = 0; n < 15; ++n) {
        map.pools[n] = p;
        p += 4 + size_t{U32At(file, p)} * (8 + kSizes[n]);
    }
    for (size_t& list : map.lists) {
        list = p;
        p += 4 + 4 * size_t{U32At(file, p)};
    }
    p += 4 + 48;                              // the score
    p += 9 + 5 * size_t{U32At(file, p + 5)};  // the base plan
    map.selection = p + 4 + 4 + 4 + 14 + 14;  // after the player, scenario, frame and two movie names
    return map;
}

// Every entry of the lists names a live object.
bool ListsNameLiveObjects() {
    const auto live = [](const GrowingVector<GameObject*>& list) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            GameObject* object = list[i];
            if (object == nullptr || TargetToObject(object->AsTarget()) != object) return false;
        }
        return true;
    };
    if (!live(ObjectLogicList) || !live(SelectedList)) return false;
    for (const DisplayLayer& layer : DisplayLayers) {
        if (!live(layer)) return false;
    }
    return true;
}

bool WorldIsEmpty() {
    return HousePool.LiveCount() == 0 && TeamPool.LiveCount() == 0 && TriggerPool.LiveCount() == 0 &&
           InfantryPool.LiveCount() == 0 && UnitPool.LiveCount() == 0 && BuildingPool.LiveCount() == 0 &&
           FactoryPool.LiveCount() == 0 && ObjectLogicList.Count() == 0 && SelectedList.Count() == 0;
}

class SaveReferences : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        DemoArchivesOnDisc::SetUp();
        OpenArchives({}, {});
        std::vector<std::string> names;
        for (const DemoOutput& output : DemoSetTable()) {
            if (output.archive) names.push_back(output.name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) archives_.push_back(std::make_unique<MixFile>(name.c_str()));
    }
    void TearDown() override {
        GameRunning = false;
        ResetGameState();
        CloseArchives();
        DemoArchivesOnDisc::TearDown();
    }

    // The large battle started as the headless runner starts it, every side the computer's, with two
    // aircraft hunting, played until every pool a saved game keeps has an element; a few objects are
    // selected.
    static bool StartBattle() {
        GameType = GameMode::Single;
        GameFrame = 0;
        ResetEventQueues();
        SeedRandomNumbers(0);
        InstallGameWorld();
        GameRunning = true;
        ScenarioNumber = 20;
        ScenarioSide = 0;
        std::snprintf(ScenarioName, sizeof ScenarioName, "%s", "SCG20EA");
        if (!BeginScenario(ScenarioName, false)) return false;
        if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kHuman, false);
        ScenarioSetupDepth = 0;
        GameWinFlag = false;
        GameLoseFlag = false;
        if (!AddHuntingAircraft()) return false;
        for (int32_t frame = 0; frame < 2000; ++frame) {
            RunGameFrame();
            if (GameWinFlag || GameLoseFlag) return false;
            if (TeamPool.LiveCount() > 0 && BulletPool.LiveCount() > 0 && AnimPool.LiveCount() > 0 &&
                FactoryPool.LiveCount() > 0 && AircraftPool.LiveCount() > 0 && UnitPool.LiveCount() > 0 &&
                TriggerPool.LiveCount() > 0 && TerrainPool.LiveCount() > 0)
                break;
        }
        for (int32_t i = 0; i < InfantryPool.LiveCount() && SelectedList.Count() < 3; ++i) {
            Infantry* infantry = InfantryPool.LiveObjectAt(i);
            if (infantry->Owner() == PlayerHouse->Id()) infantry->Select(VoiceReply::Silent);
        }
        return SelectedList.Count() == 3;
    }
};

// The values a reference field is set to, by what it codes: none, an empty slot of the pool it names,
// one past that pool, an object of another kind.
struct Damage {
    const char* what;
    uint32_t value;
};

Target FreeSlotOf(TargetKind kind) {
    const ObjectPool* pool = PoolOfKind(kind);
    for (int32_t i = 0; pool != nullptr && i < pool->Capacity(); ++i) {
        if (!pool->SlotInUse(static_cast<uint32_t>(i))) return MakeTarget(kind, static_cast<uint32_t>(i));
    }
    return kNoTarget;
}

std::vector<Damage> DamageOf(ReferenceLayout::Code code, TargetKind kind, Target other) {
    switch (code) {
        case ReferenceLayout::Code::Target:
            return {
                {"none", kNoTarget},
                {"an empty slot", FreeSlotOf(kind)},
                {"one past its pool", MakeTarget(kind, static_cast<uint32_t>(PoolOfKind(kind)->Capacity()))},
                {"another kind", other}};
        case ReferenceLayout::Code::Side: {
            int32_t absent = 0;
            while (absent < kHouseTypeCount && HouseAt(HouseIdOf(absent)) != nullptr) ++absent;
            return {{"none", 0xFFFFFFFFu},
                    {"a side not in play", static_cast<uint32_t>(absent)},
                    {"one past the sides", static_cast<uint32_t>(kHouseTypeCount)}};
        }
        case ReferenceLayout::Code::FactoryNumber: {
            int32_t index = 0;
            while (index < FactoryPool.Capacity() && FactoryPool.SlotInUse(static_cast<uint32_t>(index)))
                ++index;
            return {{"none", 0},
                    {"an empty slot", static_cast<uint32_t>(index + 1)},
                    {"one past its pool", static_cast<uint32_t>(FactoryPool.Capacity() + 1)}};
        }
    }
    return {};
}

TEST_F(SaveReferences, EveryDamagedReferenceIsRefusedOrPlaysOnSoundly) {
    ASSERT_TRUE(StartBattle());
    // Targets of another kind than a field names: a trigger for the fields that name map objects, a
    // piece of terrain (a map object that is not a combat object) for the others.
    ASSERT_GT(TerrainPool.LiveCount(), 0);
    ASSERT_GT(TriggerPool.LiveCount(), 0);
    const Target terrain = TerrainPool.LiveObjectAt(0)->AsTarget();
    const Target trigger = TargetOfPoolElement(TargetKind::Trigger, TriggerPool.LiveObjectAt(0));

    // One record of every pool that holds references: its block, its fields and, for each field in
    // order, the kind it names and the Target of another kind.
    struct Pool {
        const char* name;
        int32_t block;
        std::vector<ReferenceLayout::Field> fields;
        std::vector<std::pair<TargetKind, Target>> kinds;
    };
    using K = TargetKind;
    const std::pair<K, Target> next{K::Infantry, trigger}, attached_trigger{K::Trigger, terrain},
        combat{K::Unit, terrain}, cargo{K::Infantry, trigger}, team{K::Team, terrain}, none{K::None, 0};
    ASSERT_GT(TeamPool.LiveCount(), 0);
    ASSERT_GT(FactoryPool.LiveCount(), 0);
    const std::vector<Pool> pools = {
        {"Team",
         2,
         ReferenceFields(*TeamPool.LiveObjectAt(0)),
         {{K::TeamType, terrain}, none, {K::Infantry, terrain}}},
        {"Trigger", 3, ReferenceFields(*TriggerPool.LiveObjectAt(0)), {{K::TeamType, terrain}}},
        {"Aircraft",
         4,
         ReferenceFields(*AircraftPool.LiveObjectAt(0)),
         {next, attached_trigger, combat, cargo, team}},
        {"Anim",
         5,
         ReferenceFields(*AnimPool.LiveObjectAt(0)),
         {next, attached_trigger, {K::Building, trigger}}},
        {"Building",
         6,
         ReferenceFields(*BuildingPool.LiveObjectAt(0)),
         {next, attached_trigger, combat, cargo, none}},
        {"Bullet",
         7,
         ReferenceFields(*BulletPool.LiveObjectAt(0)),
         {next, attached_trigger, {K::Unit, trigger}}},
        {"Infantry",
         8,
         ReferenceFields(*InfantryPool.LiveObjectAt(0)),
         {next, attached_trigger, combat, cargo, team}},
        {"Terrain", 12, ReferenceFields(*TerrainPool.LiveObjectAt(0)), {next, attached_trigger}},
        {"Unit",
         13,
         ReferenceFields(*UnitPool.LiveObjectAt(0)),
         {next, attached_trigger, combat, cargo, team}},
        {"Factory", 14, ReferenceFields(*FactoryPool.LiveObjectAt(0)), {{K::Unit, trigger}, none}},
    };

    MemoryRecordStream stream;
    ASSERT_TRUE(WriteGameTo(stream, "references"));
    const Bytes saved = stream.Bytes();
    const FileMap map = MapFile(saved);
    ASSERT_GE(U32At(saved, map.lists[0]), 2u);
    ASSERT_GE(U32At(saved, map.lists[1]), 2u);
    ASSERT_GE(U32At(saved, map.selection), 2u);

    struct Case {
        std::string what;
        Bytes file;
        bool must_refuse;
    };
    std::vector<Case> cases = {{"nothing", saved, false}};
    for (const Pool& pool : pools) {
        ASSERT_EQ(pool.fields.size(), pool.kinds.size())
            << pool.name << ": a reference field the table lacks";
        ASSERT_GT(U32At(saved, map.pools[pool.block]), 0u) << pool.name;
        const size_t record = map.pools[pool.block] + 4 + 8;  // the first record, after its slot and size
        for (size_t f = 0; f < pool.fields.size(); ++f) {
            const auto [kind, other] = pool.kinds[f];
            const ReferenceLayout::Code code = pool.fields[f].code;
            for (const Damage& damage : DamageOf(code, kind, other)) {
                Case c{std::string(pool.name) + " field " + std::to_string(f) + " set to " + damage.what,
                       saved, std::strcmp(damage.what, "none") != 0};
                PutU32(c.file, record + pool.fields[f].at, damage.value);
                cases.push_back(std::move(c));
            }
        }
    }
    // A team must name its type and its side.
    for (Case& c : cases) {
        if (c.what == "Team field 0 set to none" || c.what == "Team field 1 set to none" ||
            c.what == "Factory field 1 set to none")
            c.must_refuse = true;
    }
    // An object on the map whose coordinate names no cell of it (past the east edge): found by the
    // fuzz target, where a soldier standing there wrote past the cells when it stopped.
    for (const auto& [name, block] : {std::pair{"Infantry", 8}, std::pair{"Unit", 13}}) {
        const size_t record = map.pools[block] + 4 + 8;
        ASSERT_EQ(saved[record + 9] & ObjectFlag::kOffMap, 0) << name << " is on the map";
        Case c{std::string(name) + " standing past the map's edge", saved, true};
        PutU32(c.file, record, (U32At(saved, record) & 0xFFFF0000u) | 0x4280u);
        cases.push_back(std::move(c));
    }
    const char* const kLists[] = {"the logic list", "draw layer 0", "draw layer 1", "draw layer 2"};
    for (int32_t i = 0; i < 4; ++i) {
        if (U32At(saved, map.lists[i]) < 2) continue;
        Case c{std::string(kLists[i]) + " naming an object twice", saved, true};
        PutU32(c.file, map.lists[i] + 8, U32At(saved, map.lists[i] + 4));
        cases.push_back(std::move(c));
    }
    {
        Case c{"the selection naming an object twice", saved, true};
        PutU32(c.file, map.selection + 8, U32At(saved, map.selection + 4));
        cases.push_back(std::move(c));
    }

    const std::string path = root_ + "/SAVEGAME.100";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(path, c.file));
        const LoadOutcome outcome = LoadGameFromPath(path);
        Bytes after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_EQ(after, c.file) << "the file changed";
        if (outcome != LoadOutcome::Loaded) {
            EXPECT_EQ(outcome, LoadOutcome::RefusedAfterReset);
            EXPECT_TRUE(WorldIsEmpty());
            continue;
        }
        EXPECT_FALSE(c.must_refuse) << "loaded";
        ASSERT_TRUE(ListsNameLiveObjects());
        for (int32_t frame = 0; frame < kPlayFrames && !GameWinFlag && !GameLoseFlag; ++frame) {
            RunGameFrame();
            ASSERT_TRUE(ListsNameLiveObjects()) << "frame " << frame;
        }
    }
    // The file as saved still loads.
    ASSERT_TRUE(WriteWholeFile(path, saved));
    EXPECT_EQ(LoadGameFromPath(path), LoadOutcome::Loaded);
}

}  // namespace
