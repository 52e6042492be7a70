#include "world/display_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "tests/support/front_end_entry.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world_fakes.h"

namespace {

// A map object with a settable sort key and AI.
class LayerObject : public GameObject {
  public:
    explicit LayerObject(Coordinate key, char name = '?') : name(name) { coord = key; }
    const ObjectType* TypeOf() const override { return nullptr; }
    void Draw(int32_t, int32_t, int32_t) override {}
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
    void AI() override {
        if (on_ai) on_ai(*this);
    }

    char name;
    std::function<void(LayerObject&)> on_ai;
};

std::string Names(DisplayLayer& layer) {
    std::string names;
    for (int32_t i = 0; i < layer.Count(); ++i)
        names += static_cast<LayerObject*>(layer[static_cast<uint32_t>(i)])->name;
    return names;
}

TEST(LayerSortedInsert, KeepsKeyOrderAndPutsANewcomerAfterItsEquals) {
    DisplayLayer layer;
    LayerObject a(0x00100010, 'a'), b(0x00100020, 'b'), c(0x00200000, 'c'), d(0x00100020, 'd'), e(0x0, 'e');
    // The key is compared as an unsigned number: y (the high half) first, then x.
    LayerObject far(0x80000000, 'f');
    for (LayerObject* object : {&c, &far, &a, &b, &d, &e}) ASSERT_TRUE(LayerSortedInsert(layer, object));
    EXPECT_EQ(Names(layer), "eabdcf");
    SortLayerPass(layer);
    EXPECT_EQ(Names(layer), "eabdcf");  // equal keys keep their order through a pass
}

TEST(SortLayerPass, AGrownKeySettlesInOnePassAFallenOneMovesOnePlacePerPass) {
    DisplayLayer layer;
    std::vector<LayerObject> objects;
    objects.reserve(6);
    for (int i = 0; i < 6; ++i)
        objects.emplace_back(static_cast<Coordinate>(i << 16), static_cast<char>('a' + i));
    for (LayerObject& object : objects) layer.Add(&object);
    objects[0].coord = 0x00038000;  // a grew past d
    SortLayerPass(layer);
    EXPECT_EQ(Names(layer), "bcdaef");
    objects[5].coord = 0x00008000;  // f fell below b
    SortLayerPass(layer);
    EXPECT_EQ(Names(layer), "bcdafe");
    for (int pass = 0; pass < 3; ++pass) SortLayerPass(layer);
    EXPECT_EQ(Names(layer), "bfcdae");
    SortLayerPass(layer);
    EXPECT_EQ(Names(layer), "fbcdae");
}

TEST(SortLayerPass, ExchangesNeighboursOnceAlongTheLayerForEveryOrderOfKeys) {
    // Every order of six keys, two pairs of them equal, against one plain pass of neighbour exchanges.
    std::vector<Coordinate> keys = {1, 1, 2, 3, 3, 0x80000000};
    do {
        std::vector<LayerObject> objects;
        objects.reserve(keys.size());
        DisplayLayer layer;
        std::vector<std::pair<Coordinate, char>> plain;
        for (size_t i = 0; i < keys.size(); ++i) {
            objects.emplace_back(keys[i], static_cast<char>('a' + i));
            plain.emplace_back(keys[i], static_cast<char>('a' + i));
        }
        for (LayerObject& object : objects) layer.Add(&object);
        for (size_t i = 0; i + 1 < plain.size(); ++i) {
            if (plain[i + 1].first < plain[i].first) std::swap(plain[i], plain[i + 1]);
        }
        std::string expected;
        for (const auto& entry : plain) expected += entry.second;
        SortLayerPass(layer);
        ASSERT_EQ(Names(layer), expected);
    } while (std::next_permutation(keys.begin(), keys.end()));
}

TEST(LayerSortedInsert, AFullLayerThatMayNotGrowRefuses) {
    LayerObject a(1, 'a'), b(2, 'b'), c(3, 'c');
    DisplayLayer fixed;
    fixed.SetStep(0);
    EXPECT_FALSE(LayerSortedInsert(fixed, &a));  // no room and no growth
    GameObject* storage[2];
    DisplayLayer wrapped;
    wrapped.Resize(2, storage);
    EXPECT_TRUE(LayerSortedInsert(wrapped, &c));
    EXPECT_TRUE(LayerSortedInsert(wrapped, &a));
    EXPECT_FALSE(LayerSortedInsert(wrapped, &b));  // a wrapped buffer never grows
    EXPECT_EQ(Names(wrapped), "ac");
    // A growable layer grows by its step.
    DisplayLayer growing;
    growing.SetStep(1);
    for (LayerObject* object : {&c, &b, &a}) EXPECT_TRUE(SubmitToLayer(growing, object, true));
    EXPECT_EQ(Names(growing), "abc");
    EXPECT_EQ(growing.Size(), 3u);
    EXPECT_TRUE(SubmitToLayer(growing, &a, false));
    EXPECT_EQ(Names(growing), "abca");
}

TEST(DisplayLayer, PointersBecomeTargetsAndBack) {
    TypedPool<LayerObject> pool(TargetKind::Unit);
    ASSERT_TRUE(pool.SetPoolCapacity(4));
    pool.AllocateFromPool();
    auto* second = new (pool.AllocateFromPool()) LayerObject(5, 'x');
    DisplayLayer layer;
    layer.Add(second);
    layer.EncodePointers();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(layer[0]), 0x2001u);
    layer.DecodePointers();
    EXPECT_EQ(layer[0], second);
    layer.Init();
    EXPECT_EQ(layer.Count(), 0);
    EXPECT_EQ(layer.Size(), 0u);
}

std::vector<std::string>& PassCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// One of each thing the pass runs besides the objects: a team that waits out its suspension, the
// sides 0, 2 (the player's) and 4 with an infantry each for their census, and a factory of side 0 one
// step from its next stage. Each part of the pass leaves a mark on them, so that what an observer sees
// of the marks tells which parts have run: the team's suspension ends, the census is counted and each
// side's AI takes it over, the factory steps on.
class PassWorld {
  public:
    PassWorld() {
        ResetHouseState();
        ResetPlansState();
        if (InfantryPool.Capacity() == 0) InfantryPool.SetPoolCapacity(kInfantryPoolCapacity);
        if (TeamTypePool.Capacity() == 0) TeamTypePool.SetPoolCapacity(kTeamTypePoolCapacity);
        if (TeamPool.Capacity() == 0) TeamPool.SetPoolCapacity(kTeamPoolCapacity);
        for (const int32_t id : {0, 2, 4}) {
            House* house = AllocateHouse(HouseIdOf(id));
            house->SetCredits(1000);
            CreateInfantry(0, HouseIdOf(id));
        }
        SetPlayerHouse(HouseAt(HouseId::kNeutral));
        // The player's side looks over its buildables in its AI, which the sidebar hears of.
        HouseAt(HouseId::kNeutral)->Set(HouseFlag::kRecheckBuildables, true);
        TeamType* type = AllocateTeamType();
        type->house = HouseId::kGoodGuy;
        team_ = AllocateTeam(type, HouseAt(HouseId::kGoodGuy));
        team_->Set(TeamFlag::kSuspended, true);
        team_->suspension = {static_cast<int32_t>(GameFrame), 0};
        factory_ = AllocateFactory();
        SetSpecialItem(*factory_, HouseAt(HouseId::kGoodGuy), 1);
        StartFactory(*factory_);
        factory_->countdown = 1;
        stage_ = factory_->stage;
    }
    ~PassWorld() {
        SetPlayerHouse(nullptr);
        ResetPlansState();
        ResetHouseState();
    }
    PassWorld(const PassWorld&) = delete;
    PassWorld& operator=(const PassWorld&) = delete;

    // What has run so far, as the marks show it.
    std::string Marks() const {
        std::string marks = team_->Has(TeamFlag::kSuspended) ? "team waits" : "team ran";
        for (const int32_t id : {0, 2, 4}) {
            const CensusMasks& census = HouseAt(HouseIdOf(id))->Census(CensusClass::Infantry);
            marks += ", side " + std::to_string(id) +
                     (census.acc_all != 0 ? " counted"
                      : census.all != 0   ? " took its census"
                                          : " uncounted");
        }
        marks += factory_->stage != stage_ ? ", factory stepped" : ", factory waits";
        return marks;
    }

  private:
    Team* team_ = nullptr;
    Factory* factory_ = nullptr;
    int32_t stage_ = 0;
};

PassWorld* ThePassWorld = nullptr;

// A cleared map whose mineral growth shows in the pass's record.
class PassMap : public CellMap {
  public:
    void GrowMinerals() override {
        PassCalls().push_back(ThePassWorld != nullptr ? "minerals: " + ThePassWorld->Marks() : "minerals");
        CellMap::GrowMinerals();
    }
    int32_t Crates() {
        int32_t crates = 0;
        for (int32_t cell = 0; cell < 64 * 64; ++cell) {
            if (CellAt(static_cast<CellNumber>(cell)).overlay == kOverlayWoodCrate) ++crates;
        }
        return crates;
    }
};

class LogicPassTest : public testing::Test {
  protected:
    static std::vector<std::string>& Calls() { return PassCalls(); }
    void SetUp() override {
        ResetWorldState();
        Calls().clear();
        world_.Begin(map_);
    }
    void TearDown() override {
        world_.End();
        ResetWorldState();
    }
    PassMap map_;
    TestWorld world_;
};

TEST_F(LogicPassTest, RunsEveryPartInOrderAndObjectsRemovingThemselvesSkipNothing) {
    PassWorld world;
    ThePassWorld = &world;
    SetFrontEndEntry(&FrontEndServices::display_changed, [](DisplayChange change) {
        if (change.part == DisplayPart::Buildables)
            Calls().push_back("side 2's AI: " + ThePassWorld->Marks());
    });
    LogicList logic;
    LayerObject a(0, 'a'), b(0, 'b'), c(0, 'c'), d(0, 'd');
    for (LayerObject* object : {&a, &b, &c, &d}) {
        object->on_ai = [&logic](LayerObject& self) {
            std::string call = std::string("ai ") + self.name;
            if (self.name == 'a') call += ": " + ThePassWorld->Marks();
            Calls().push_back(call);
            if (self.name == 'b' || self.name == 'd') logic.Delete(&self);
        };
        logic.Add(object);
    }
    EXPECT_EQ(world.Marks(),
              "team waits, side 0 uncounted, side 2 uncounted, side 4 uncounted, factory waits");
    RunLogicPass(logic);
    ThePassWorld = nullptr;
    SetFrontEndEntry(&FrontEndServices::display_changed, nullptr);
    // The teams, the objects' AI, the census, the map's growth, the factories, then each side's AI in
    // the order of their ids (side 3, which does not exist, is passed over).
    const std::vector<std::string> expected = {
        "ai a: team ran, side 0 uncounted, side 2 uncounted, side 4 uncounted, factory waits",
        "ai b",
        "ai c",
        "ai d",
        "minerals: team ran, side 0 counted, side 2 counted, side 4 counted, factory waits",
        "side 2's AI: team ran, side 0 took its census, side 2 took its census, side 4 counted, factory "
        "stepped",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(
        world.Marks(),
        "team ran, side 0 took its census, side 2 took its census, side 4 took its census, factory stepped");
    EXPECT_EQ(logic.Count(), 2);
}

TEST_F(LogicPassTest, CratesDropOnlyInMultiplayerOnceTheTimerRunsThenEvery7To15Minutes) {
    // The frames at which a crate appeared on the map.
    std::vector<int32_t> drops;
    LogicList logic;
    auto pass = [&] {
        const int32_t before = map_.Crates();
        RunLogicPass(logic);
        if (map_.Crates() > before) drops.push_back(static_cast<int32_t>(GameFrame));
    };
    GameFrame = 100;
    StartCrateTimer();
    pass();  // single play: never
    EXPECT_TRUE(drops.empty());
    GameType = GameMode::Ipx;
    for (GameFrame = 100; GameFrame < 30000; ++GameFrame) pass();
    ASSERT_GE(drops.size(), 3u);
    EXPECT_EQ(drops[0], 101);
    for (size_t i = 1; i < drops.size(); ++i) {
        const int32_t gap = drops[i] - drops[i - 1];
        EXPECT_EQ(gap % 900, 0);
        EXPECT_GE(gap, 7 * 900);
        EXPECT_LE(gap, 15 * 900);
    }
    StopCrateTimer();
    const size_t dropped = drops.size();
    for (int i = 0; i < 20000; ++i, ++GameFrame) pass();
    EXPECT_EQ(drops.size(), dropped);
}

}  // namespace
