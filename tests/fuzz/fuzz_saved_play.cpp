// Saved games of real missions as a damaged file gives them, loaded and then played: the input is a
// whole saved game (the seeds are saves of the demo missions at several frames, with teams, triggers
// and every pool in use). A file the load refuses leaves an empty world behind; one it takes is played
// for 300 frames, and after every frame each list names only live objects and each team its type and
// a live side. The world is made once, with the demo data set the build makes beside this program (as
// the seeds were made, see seed_corpus); every load resets it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "tools/lib/scenario_runner.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/save_game.h"
#include "world/team.h"
#include "world/world_state.h"

namespace {

constexpr int32_t kFrames = 300;

void Prepare() {
    static ScenarioDataFolder data;
    static const bool ready = [] {
        data.Open(ProgramFolder());
        GameType = GameMode::Single;
        ResetEventQueues();
        InstallGameWorld();
        GameRunning = true;
        return true;
    }();
    (void)ready;
}

// Reads bytes that stay where they are, for the life of the stream.
class ByteReader : public RecordStream {
  public:
    ByteReader(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
    uint32_t Write(const void*, uint32_t) override { return 0; }
    uint32_t Read(void* data, uint32_t count) override {
        const uint32_t taken = std::min(count, size_ - position_);
        if (taken != 0) std::memcpy(data, bytes_ + position_, taken);
        position_ += taken;
        return taken;
    }

  private:
    const uint8_t* bytes_;
    uint32_t size_;
    uint32_t position_ = 0;
};

bool Live(const GrowingVector<GameObject*>& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        GameObject* object = list[i];
        if (object == nullptr || TargetToObject(object->AsTarget()) != object) return false;
    }
    return true;
}

bool WorldIsSound() {
    if (!Live(ObjectLogicList) || !Live(SelectedList)) return false;
    for (const DisplayLayer& layer : DisplayLayers) {
        if (!Live(layer)) return false;
    }
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        const Team* team = TeamPool.LiveObjectAt(i);
        if (team->type == nullptr || team->house == nullptr || HouseAt(team->house->Id()) == nullptr)
            return false;
    }
    return true;
}

bool WorldIsEmpty() {
    return HousePool.LiveCount() == 0 && TeamPool.LiveCount() == 0 && InfantryPool.LiveCount() == 0 &&
           UnitPool.LiveCount() == 0 && BuildingPool.LiveCount() == 0 && ObjectLogicList.Count() == 0 &&
           SelectedList.Count() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    if (size > kSavedGameMaxSize) return 0;
    ByteReader stream(data, static_cast<uint32_t>(size));
    const LoadOutcome outcome = ReadGameFrom(stream, static_cast<uint32_t>(size));
    if (outcome == LoadOutcome::RefusedAfterReset && !WorldIsEmpty()) std::abort();
    if (outcome != LoadOutcome::Loaded) return 0;
    if (!WorldIsSound()) std::abort();
    GameWinFlag = false;
    GameLoseFlag = false;
    for (int32_t frame = 0; frame < kFrames && !GameWinFlag && !GameLoseFlag; ++frame) {
        RunGameFrame();
        if (!WorldIsSound()) std::abort();
    }
    return 0;
}
