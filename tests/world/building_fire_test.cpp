#include <string>

#include "objects/anim.h"
#include "objects/building.h"
#include "tests/world/scenario_fixture.h"
#include "world/game_world.h"
#include "world/scenario_start.h"

// A building's fires and explosions in a world as the game installs it: the animations it names are
// made in the animation pool and play on the map.

namespace {

class BuildingFire : public ScenarioFolder {
  protected:
    void TearDown() override {
        GameRunning = false;
        ScenarioFolder::TearDown();
    }
    // The construction yard of a scenario with one yard and nothing else.
    Building* Yard() {
        WriteScenario("SCG01EA",
                      "[Basic]\nPlayer=GoodGuy\nBuildLevel=1\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n"
                      "Theater=TEMPERATE\n[GoodGuy]\nCredits=20\n[BadGuy]\nCredits=20\n"
                      "[STRUCTURES]\nBadGuy,FACT,256,@20:20,0,None\n");
        EXPECT_TRUE(BeginScenario("SCG01EA", false));
        ScenarioSetupDepth = 0;
        EXPECT_EQ(BuildingPool.LiveCount(), 1);
        return BuildingPool.LiveCount() == 1 ? BuildingPool.LiveObjectAt(0) : nullptr;
    }
    // The live animations of a type name, and those of them stuck to the object.
    static int32_t AnimsNamed(const char* name, const GameObject* to = nullptr) {
        int32_t count = 0;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) {
            const Anim* anim = AnimPool.LiveObjectAt(i);
            if (AnimTypeFromName(name) != anim->Type().id) continue;
            if (to == nullptr || anim->Attached() == to) ++count;
        }
        return count;
    }
};

TEST_F(BuildingFire, ABadlyHitBuildingBurnsAndADestroyedOneExplodes) {
    Building* yard = Yard();
    ASSERT_NE(yard, nullptr);
    ASSERT_EQ(AnimPool.LiveCount(), 0);
    // Knocked below half strength: fires burn on its cells, stuck to it.
    DamageResult hit = DamageResult::None;
    for (int32_t i = 0; i < 100 && hit != DamageResult::BelowHalf; ++i) {
        int32_t damage = 20;
        hit = yard->TakeDamage(damage, 0, 0, nullptr);
    }
    ASSERT_EQ(hit, DamageResult::BelowHalf);
    EXPECT_GT(AnimsNamed("FIRE3", yard), 0);
    EXPECT_EQ(AnimsNamed("FIRE3"), AnimsNamed("FIRE3", yard));
    for (int32_t i = 0; i < 30; ++i) RunGameFrame();
    // Destroyed: a fireball on each of its six cells, and the yard goes after its countdown.
    int32_t all = 30000;
    ASSERT_EQ(yard->TakeDamage(all, 0, 0, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(AnimsNamed("FBALL1"), 6);
    for (int32_t i = 0; i < 20; ++i) RunGameFrame();
    EXPECT_EQ(BuildingPool.LiveCount(), 0);
}

}  // namespace
