#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/damage.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/scratch_directory.h"
#include "world/cell.h"
#include "world/smudge.h"

namespace {

// A shape buffer whose frame count (the first u16) is the given number.
struct FakeShape {
    explicit FakeShape(uint16_t frames) : bytes(64, 0) {
        bytes[0] = static_cast<uint8_t>(frames);
        bytes[1] = static_cast<uint8_t>(frames >> 8);
    }
    std::vector<uint8_t> bytes;
};

// Counts FireOut calls; no fields of its own, so it fits a Combatant's pool slot.
class Burnable : public Combatant {
  public:
    using Combatant::Combatant;
    void FireOut() override { ++fire_outs; }
    static int32_t fire_outs;
};
int32_t Burnable::fire_outs = 0;

class AnimTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
        explosions.clear();
        Burnable::fire_outs = 0;
        WatchExplosions([](Coordinate coord, int32_t damage, GameObject* source, int32_t warhead) {
            explosions.push_back({coord, damage, source, warhead});
        });
        // Every type that the tests play gets a shape whose frame count is known, and the frame counts
        // of the type table, whatever an earlier test's animations filled in from the shapes it had
        // (loading the shapes puts them back; none are held here).
        LoadAnimShapes();
        for (int32_t id = 0; id < kAnimTypeCount; ++id) AnimTypeAt(id)->shape_data = shape_.bytes.data();
    }
    void TearDown() override {
        AnimPool.ResetPool();
        WatchExplosions(nullptr);
        LoadAnimShapes();
        for (int32_t id = 0; id < kAnimTypeCount; ++id) AnimTypeAt(id)->shape_data = nullptr;
        CombatTest::TearDown();
    }

    // Steps every live animation once, as the logic pass does (the list may shrink meanwhile).
    static void Step() {
        std::vector<Anim*> live;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) live.push_back(AnimPool.LiveObjectAt(i));
        for (Anim* anim : live) {
            if (anim->IsActive()) anim->AI();
        }
    }
    static int32_t CountOf(int32_t id) {
        int32_t n = 0;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) n += AnimPool.LiveObjectAt(i)->Type().id == id;
        return n;
    }

    struct Explosion {
        Coordinate coord;
        int32_t damage;
        GameObject* source;
        int32_t warhead;
    };
    static inline std::vector<Explosion> explosions;
    FakeShape shape_{64};
    FakeCombatType soldier_{ObjectKind::Infantry, 0, kNoWeapon};
    FakeCombatType hall_{ObjectKind::Building, 4, kNoWeapon};
};

TEST_F(AnimTest, DelayedAnimationStaysInvisibleThenSoundsAndStarts) {
    Anim* anim = CreateAnim(0, CellCentre(10, 10), 3);
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(anim->Layer(), 1);
    // The first step only clears the just-created flag; the delay then counts 3 steps.
    for (int32_t step = 0; step < 3; ++step) {
        EXPECT_FALSE(anim->Render(true)) << step;
        Step();
        EXPECT_EQ(anim->Frame(), 0);
        EXPECT_TRUE(calls.empty()) << step;
    }
    Step();
    EXPECT_EQ(anim->Delay(), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"sound 81"});
    Step();
    EXPECT_EQ(anim->Frame(), 1);
}

TEST_F(AnimTest, BurnChainPlaysLoopsThenOneRunOfEachFollower) {
    FakeShape smoke(70);
    AnimTypeAt(AnimId::kSmoke)->shape_data = smoke.bytes.data();
    Anim* anim = CreateAnim(41, CellCentre(20, 20));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->LoopsLeft(), 4);
    Step();  // just created
    // Type and number of frame steps it was shown for, in order.
    std::vector<std::pair<int32_t, int32_t>> runs;
    int32_t steps = 0;
    int32_t type = anim->Type().id;
    while (AnimPool.LiveCount() == 1 && steps < 2000) {
        Step();
        ++steps;
        if (AnimPool.LiveCount() == 0 || anim->Type().id != type) {
            runs.push_back({type, steps});
            steps = 0;
            if (AnimPool.LiveCount() == 1) type = anim->Type().id;
        }
    }
    // BURN-L: 62 frames, two runs of 30 to 62, the last from 30 to all 64; then one run of 64, 64
    // and the smoke's 70 frames, whatever their own loop counts.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {41, 62 + 32 + 32 + 34}, {40, 64}, {39, 64}, {35, 70}};
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(AnimPool.LiveCount(), 0);
}

TEST_F(AnimTest, FramesAreCompletedFromTheShapeOnce) {
    AnimType& type = *AnimTypeAt(AnimId::kChemBall);
    const int32_t saved_frames = type.frames;
    const int32_t saved_end = type.loop_end;
    type.frames = -1;
    type.loop_end = -1;
    FakeShape first(12);
    type.shape_data = first.bytes.data();
    ASSERT_NE(CreateAnim(AnimId::kChemBall, CellCentre(5, 5)), nullptr);
    EXPECT_EQ(type.frames, 12);
    EXPECT_EQ(type.loop_end, 12);
    FakeShape second(30);
    type.shape_data = second.bytes.data();
    ASSERT_NE(CreateAnim(AnimId::kChemBall, CellCentre(6, 5)), nullptr);
    EXPECT_EQ(type.frames, 12);
    type.frames = saved_frames;
    type.loop_end = saved_end;
}

// Loading the shapes again (another game, another data set) lets the next animation count its frames
// from the new shapes, not from the ones before.
TEST_F(AnimTest, LoadingTheShapesAgainForgetsTheCountsOfTheOldOnes) {
    LoadAnimShapes();
    std::vector<std::pair<int32_t, int32_t>> table;
    for (int32_t id = 0; id < kAnimTypeCount; ++id) {
        AnimType& type = *AnimTypeAt(id);
        table.emplace_back(type.frames, type.loop_end);
        type.frames = 7;
        type.loop_end = 7;
    }
    LoadAnimShapes();
    for (int32_t id = 0; id < kAnimTypeCount; ++id) {
        EXPECT_EQ(AnimTypeAt(id)->frames, table[static_cast<size_t>(id)].first) << id;
        EXPECT_EQ(AnimTypeAt(id)->loop_end, table[static_cast<size_t>(id)].second) << id;
    }
    EXPECT_EQ(AnimTypeAt(AnimId::kChemBall)->frames, -1) << "counted from the shape";
}

TEST_F(AnimTest, AttachedFireHurtsOnePointEverySixteenFrameSteps) {
    Combatant* target = Make(soldier_, HouseId::kBadGuy, 12, 12);
    Anim* burn = CreateAnim(AnimId::kBurnMedium, CellCentre(12, 12));
    ASSERT_NE(burn, nullptr);
    AttachAnimTo(burn, target);
    EXPECT_TRUE(target->HasFlag(ObjectFlag::kAnimAttached));
    EXPECT_EQ(burn->Layer(), 0);
    EXPECT_EQ(burn->CenterCoord(), target->CenterCoord());
    Step();  // just created
    for (int32_t i = 0; i < 15; ++i) Step();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(burn->DamageFraction(), 240);
    Step();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].rfind("hit ", 0), 0u);
    EXPECT_NE(hits[0].find("damage 1"), std::string::npos);
    EXPECT_EQ(burn->DamageFraction(), 0);
}

TEST_F(AnimTest, FireThatKillsItsObjectEndsWithIt) {
    Combatant* target = Make(soldier_, HouseId::kBadGuy, 12, 12);
    target->strength = 1;
    Anim* burn = CreateAnim(AnimId::kBurnLarge, CellCentre(12, 12));
    AttachAnimTo(burn, target);
    for (int32_t i = 0; i < 12 && AnimPool.LiveCount() > 0; ++i) Step();
    EXPECT_EQ(AnimPool.LiveCount(), 0);
    EXPECT_EQ(target->strength, 0);
}

TEST_F(AnimTest, SmokeOverLandingZoneEndsWhenABuildingStandsThere) {
    Anim* smoke = CreateAnim(AnimId::kSmokeLand, CellCentre(30, 30));
    ASSERT_NE(smoke, nullptr);
    Step();
    Step();
    EXPECT_EQ(AnimPool.LiveCount(), 1);
    Make(hall_, HouseId::kBadGuy, 30, 30);
    Step();
    EXPECT_EQ(AnimPool.LiveCount(), 0);
}

TEST_F(AnimTest, FireOutComesFromTheLastBurnAttached) {
    void* slot = infantry_.AllocateFromPool();
    ASSERT_NE(slot, nullptr);
    Burnable* tree = ::new (slot) Burnable(&soldier_, HouseId::kBadGuy);
    ++ForcedPlacement;
    ASSERT_TRUE(tree->PlaceOnMap(CellCentre(8, 8), 0));
    --ForcedPlacement;
    // Two burns, as catching fire starts them.
    Anim* small = CreateAnim(AnimId::kBurnMedium, CellCentre(8, 8));
    Anim* big = CreateAnim(AnimId::kBurnLarge, CellCentre(8, 8));
    AttachAnimTo(small, tree);
    AttachAnimTo(big, tree);
    small->Delete();
    EXPECT_EQ(Burnable::fire_outs, 0);
    EXPECT_TRUE(tree->HasFlag(ObjectFlag::kAnimAttached));
    big->Delete();
    EXPECT_EQ(Burnable::fire_outs, 1);
    EXPECT_FALSE(tree->HasFlag(ObjectFlag::kAnimAttached));
}

TEST_F(AnimTest, DetachedAnimationsFinishTheirCurrentRun) {
    Combatant* target = Make(soldier_, HouseId::kBadGuy, 12, 12);
    Anim* burn = CreateAnim(AnimId::kBurnSmall, CellCentre(12, 12));
    AttachAnimTo(burn, target);
    DetachAnimsFrom(target);
    EXPECT_EQ(burn->LoopsLeft(), 0);
    int32_t steps = 0;
    while (AnimPool.LiveCount() > 0 && steps < 500) Step(), ++steps;
    EXPECT_EQ(steps, 1 + 64);  // the just-created step, then one run of every frame
}

TEST_F(AnimTest, NuclearBlastCoversItsSquare) {
    struct Case {
        GameMode mode;
        int32_t cells;
        int32_t damage;
    };
    for (const Case& c : {Case{GameMode::Single, 81, 333}, Case{GameMode::Ipx, 49, 100}}) {
        explosions.clear();
        GameType = c.mode;
        Anim* blast = CreateAnim(AnimId::kAtomBlast, CellCentre(30, 30));
        ASSERT_NE(blast, nullptr);
        blast->Middle();
        ASSERT_EQ(static_cast<int32_t>(explosions.size()), c.cells);
        for (const Explosion& e : explosions) {
            EXPECT_EQ(e.damage, c.damage);
            EXPECT_EQ(e.warhead, 3);
            EXPECT_EQ(e.source, nullptr);
        }
        blast->Delete();
    }
}

TEST_F(AnimTest, NuclearBlastAtTheEdgeSkipsCellsOffTheMap) {
    Anim* blast = CreateAnim(AnimId::kAtomBlast, CellCentre(1, 1));
    ASSERT_NE(blast, nullptr);
    blast->Middle();
    // Columns and rows 1 to 5 lie in the playable area.
    EXPECT_EQ(explosions.size(), 25u);
}

TEST_F(AnimTest, IonBlastCreditsTheOwnersEyeBuilding) {
    FakeCombatType eye{ObjectKind::Building, 21, kNoWeapon};
    FakeCombatType other{ObjectKind::Building, 3, kNoWeapon};
    Combatant* eye_building = Make(eye, HouseId::kNeutral, 40, 40);
    SetLogicList(
        {eye_building, Make(other, HouseId::kNeutral, 44, 40), Make(other, HouseId::kBadGuy, 48, 40)});
    Anim* blast = CreateAnim(AnimId::kIonBlast, CellCentre(20, 20));
    blast->owner = HouseId::kNeutral;
    blast->Middle();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].damage, 600);
    EXPECT_EQ(explosions[0].warhead, 5);
    EXPECT_EQ(explosions[0].source, eye_building);
}

TEST_F(AnimTest, FlameSpreadsFireAndSmokeByTheSeededGenerator) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        AnimPool.ResetPool();
        Anim* flame = CreateAnim(AnimId::kFlameNorth + 2, CellCentre(30, 30));  // east
        ASSERT_NE(flame, nullptr);
        SeedRandomNumbers(seed);
        const bool far_fire = RandomBetween(0, 1) != 0;
        const bool near_fire = RandomBetween(0, 1) != 0;
        const bool smoke = RandomBetween(0, 1) != 0;
        SeedRandomNumbers(seed);
        flame->Middle();
        EXPECT_EQ(CountOf(AnimId::kFire3), far_fire + near_fire) << seed;
        EXPECT_EQ(CountOf(AnimId::kSmoke), smoke ? 1 : 0) << seed;
        // The near point lies 224 east of the centre: in the next cell, where the scorch lies.
        EXPECT_EQ(GameMap->CellAt(static_cast<CellNumber>(30 * 64 + 31)).smudge, 6) << seed;
    }
}

TEST_F(AnimTest, FlameAtTheTopEdgeMakesNothingOffTheMap) {
    Anim* flame = CreateAnim(AnimId::kFlameNorth, MakeCoord(30 * 256 + 128, 100));
    ASSERT_NE(flame, nullptr);
    for (uint32_t seed = 1; seed < 6; ++seed) {
        SeedRandomNumbers(seed);
        flame->Middle();
    }
    EXPECT_EQ(AnimPool.LiveCount(), 1);
}

TEST_F(AnimTest, FullPoolMakesNoAnimation) {
    for (int32_t i = 0; i < kAnimPoolCapacity; ++i) ASSERT_NE(CreateAnim(12, CellCentre(10, 10)), nullptr);
    EXPECT_EQ(CreateAnim(12, CellCentre(10, 10)), nullptr);
    EXPECT_EQ(CreateAnim(kAnimTypeCount, CellCentre(10, 10)), nullptr);
}

TEST_F(AnimTest, SavedAnimationComesBackWithItsType) {
    Anim* anim = CreateAnim(40, CellCentre(10, 10), 2, 1, true);
    anim->owner = HouseId::kSpecial;
    MemoryRecordStream stream;
    ASSERT_TRUE(AnimPool.SavePool(stream));
    AnimPool.ResetPool();
    ASSERT_TRUE(AnimPool.LoadPool(stream));
    ASSERT_EQ(AnimPool.LiveCount(), 1);
    const Anim* back = AnimPool.LiveObjectAt(0);
    EXPECT_EQ(back->Type().id, 40);
    EXPECT_EQ(back->owner, HouseId::kSpecial);
    EXPECT_EQ(back->Delay(), 2);
    EXPECT_TRUE(back->State() & AnimState::kDark);
}

// A game loaded into a fresh program, whose types have counted no frames yet, plays each animation
// on for as many steps as the game that saved it would have.
TEST_F(AnimTest, ALoadedAnimationPlaysOnAsTheOneThatWasSaved) {
    FakeShape chem(12);
    const auto steps_to_end = [] {
        int32_t steps = 0;
        while (AnimPool.LiveCount() > 0 && steps < 1000) {
            Step();
            ++steps;
        }
        return steps;
    };
    AnimTypeAt(AnimId::kChemBall)->shape_data = chem.bytes.data();
    ASSERT_EQ(AnimTypeAt(AnimId::kChemBall)->frames, -1) << "counted from the shape";
    ASSERT_NE(CreateAnim(AnimId::kChemBall, CellCentre(10, 10)), nullptr);
    for (int32_t step = 0; step < 4; ++step) Step();
    MemoryRecordStream stream;
    ASSERT_TRUE(AnimPool.SavePool(stream));
    const int32_t saved_game_steps = steps_to_end();
    ASSERT_GT(saved_game_steps, 1);

    // The fresh program: its shapes loaded, no animation made yet.
    LoadAnimShapes();
    AnimTypeAt(AnimId::kChemBall)->shape_data = chem.bytes.data();
    AnimPool.ResetPool();
    ASSERT_TRUE(AnimPool.LoadPool(stream));
    ASSERT_EQ(AnimPool.LiveCount(), 1);
    EXPECT_EQ(steps_to_end(), saved_game_steps);
}

class AnimShapeTest : public ScratchDirectoryTest {
  protected:
    void TearDown() override {
        for (int32_t id = 0; id < kAnimTypeCount; ++id) {
            if (id == 0) delete[] static_cast<const uint8_t*>(AnimTypeAt(id)->shape_data);
            AnimTypeAt(id)->shape_data = nullptr;
        }
        ScratchDirectoryTest::TearDown();
    }
};

TEST_F(AnimShapeTest, LooseFileIsUsedInsteadOfTheArchive) {
    WriteFile("FBALL1.SHP", "LOOSE");
    LoadAnimShapes();
    const auto* data = static_cast<const uint8_t*>(AnimTypeAt(0)->shape_data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 5), "LOOSE");
    // No archive is held in memory here, so every other type has no shape.
    EXPECT_EQ(AnimTypeAt(1)->shape_data, nullptr);
}

}  // namespace
