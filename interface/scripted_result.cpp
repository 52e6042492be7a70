#include "interface/scripted_result.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interface/mission_score.h"
#include "platform/settings.h"
#include "world/house.h"
#include "world/house_type.h"

namespace {

enum class ScriptedResult { kNone, kWin, kLose };

struct ScriptedEnd {
    ScriptedResult result = ScriptedResult::kNone;
    int32_t frame = 0;
};

ScriptedEnd ReadScriptedEnd() {
    const std::string text = platform::Setting("MISSION_RESULT");
    ScriptedEnd end;
    const size_t space = text.find(' ');
    if (space == std::string::npos) return end;
    const std::string word = text.substr(0, space);
    char* stop = nullptr;
    const long frame = std::strtol(text.c_str() + space + 1, &stop, 10);
    if (stop == nullptr || *stop != 0 || frame < 1 || frame > 1000000) return end;
    end.frame = static_cast<int32_t>(frame);
    end.result = word == "win"    ? ScriptedResult::kWin
                 : word == "lose" ? ScriptedResult::kLose
                                  : ScriptedResult::kNone;
    return end;
}

// The frames the running mission has played: the score record counts 4 a frame from the scenario's
// start and goes with a saved game.
int32_t MissionFrames() { return ReadScoreField(ScoreField::kElapsedTime) / 4; }

// Every side that stands against the player, but the civilians, whose losses decide nothing.
void DestroyPlayersEnemies() {
    if (PlayerHouse == nullptr) return;
    // Collect first: a side's end may change the pool's live list.
    House* enemies[kHousePoolCapacity];
    int32_t count = 0;
    for (int32_t i = 0; i < HousePool.LiveCount() && count < kHousePoolCapacity; ++i) {
        House* house = HousePool.LiveObjectAt(i);
        if (house == PlayerHouse || house->Id() == HouseId::kNeutral ||
            IsAlliedWithHouse(*PlayerHouse, house))
            continue;
        enemies[count++] = house;
    }
    for (int32_t i = 0; i < count; ++i) DestroyAllForces(*enemies[i]);
}

}  // namespace

void ApplyScriptedMissionResult() {
    static const ScriptedEnd end = ReadScriptedEnd();
    if (end.result == ScriptedResult::kNone || MissionFrames() < end.frame) return;
    if (end.result == ScriptedResult::kWin) {
        DestroyPlayersEnemies();
    } else if (PlayerHouse != nullptr) {
        DestroyAllForces(*PlayerHouse);
    }
}
