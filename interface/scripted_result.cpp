#include "interface/scripted_result.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings.h"
#include "world/game_state.h"
#include "world/house_ai.h"

namespace {

enum class ScriptedResult { kNone, kWin, kLose };

struct ScriptedEnd {
    ScriptedResult result = ScriptedResult::kNone;
    uint32_t frame = 0;
};

ScriptedEnd ReadScriptedEnd() {
    const std::string text = platform::Setting("MISSION_RESULT");
    ScriptedEnd end;
    const size_t space = text.find(' ');
    if (space == std::string::npos) return end;
    const std::string word = text.substr(0, space);
    char* stop = nullptr;
    const unsigned long frame = std::strtoul(text.c_str() + space + 1, &stop, 10);
    if (stop == nullptr || *stop != 0) return end;
    end.frame = static_cast<uint32_t>(frame);
    end.result = word == "win"    ? ScriptedResult::kWin
                 : word == "lose" ? ScriptedResult::kLose
                                  : ScriptedResult::kNone;
    return end;
}

}  // namespace

void ApplyScriptedMissionResult() {
    static ScriptedEnd end = ReadScriptedEnd();
    if (end.result == ScriptedResult::kNone || GameFrame != end.frame) return;
    if (end.result == ScriptedResult::kWin) GameWinFlag = true;
    if (end.result == ScriptedResult::kLose) GameLoseFlag = true;
    end.result = ScriptedResult::kNone;
}
