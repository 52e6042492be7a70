#include "world/logic_pass.h"

#include "core/random.h"
#include "objects/game_object.h"

LogicPassHooks TheLogicPassHooks;
CrateTimer CrateDrops;

namespace {
constexpr int32_t kCrateIntervalFrames = 900;
}

void StopCrateTimer() {
    CrateDrops.running = false;
    CrateDrops.countdown.Set(0);
}

void StartCrateTimer() {
    CrateDrops.running = true;
    CrateDrops.countdown.Set(1);
}

void RunLogicPass(LogicList& logic) {
    const LogicPassHooks& hooks = TheLogicPassHooks;
    if (GameType != GameMode::Single && CrateDrops.running && CrateDrops.countdown.Remaining() == 0) {
        if (hooks.drop_random_crate) hooks.drop_random_crate();
        CrateDrops.countdown.Set(RandomBetween(7, 15) * kCrateIntervalFrames);
    }
    if (hooks.run_teams) hooks.run_teams();

    // An object that takes itself out of the list during its AI makes the next one move down into its
    // place, which is then visited at the same index.
    for (int32_t i = 0; i < logic.Count(); ++i) {
        GameObject* object = logic[static_cast<uint32_t>(i)];
        object->AI();
        if (i < logic.Count() && logic[static_cast<uint32_t>(i)] != object) --i;
    }

    if (hooks.take_census) hooks.take_census();
    if (hooks.grow_minerals) hooks.grow_minerals();
    if (hooks.run_factories) hooks.run_factories();
    for (int32_t house = 0; house < kHouseAiSteps; ++house) {
        if (hooks.house_active && hooks.house_active(house) && hooks.run_house_ai) hooks.run_house_ai(house);
    }
}
