#include "world/logic_pass.h"

#include "core/random.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/team.h"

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

// The walk calls each object's AI straight through its class's table: the build turns off g++'s test
// for one guessed class before every call for this file, a guess a list of every class rarely meets.
void RunLogicPass(LogicList& logic) {
    // A multiplayer game's crate timer drops a crate on a random clear cell when it runs out.
    if (GameType != GameMode::Single && CrateDrops.running && CrateDrops.countdown.Remaining() == 0) {
        if (GameMap != nullptr) GameMap->DropRandomCrate();
        CrateDrops.countdown.Set(RandomBetween(7, 15) * kCrateIntervalFrames);
    }
    // Every live team in its pool's live-list order runs its AI.
    RunAllTeams();

    // An object that takes itself out of the list during its AI makes the next one move down into its
    // place, which is then visited at the same index.
    for (int32_t i = 0; i < logic.Count(); ++i) {
        GameObject* object = logic[static_cast<uint32_t>(i)];
        object->AI();
        if (i < logic.Count() && logic[static_cast<uint32_t>(i)] != object) --i;
    }

    TakeCensus();
    if (GameMap != nullptr) GameMap->GrowMinerals();
    RunFactories();
    // The sides of the first house type ids that exist run their AI.
    for (int32_t id = 0; id < kHouseAiSteps; ++id) {
        if (House* house = HouseAt(HouseIdOf(id))) RunHouseAI(*house);
    }
}
