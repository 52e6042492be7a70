/*
 * Writes a text log of the game's check values, one line a frame, with notes in between and a
 * closing summary of the player's side. The file handle kept in TheFrontEndRun is the state that
 * all the calls share: while it is null, writing and closing do nothing, so callers need not ask
 * whether a log is open.
 */
#include "interface/check_log.h"

#include <cstdio>
#include <string>

#include "interface/front_end_state.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "platform/settings.h"
#include "world/game_check.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

std::FILE*& CheckLog = TheFrontEndRun.check_log;

// The objects of a pool that the player owns on the map.
template <typename Pool>
int32_t PlayerObjectsOnMap(const Pool& pool) {
    int32_t count = 0;
    for (int32_t i = 0; i < pool.LiveCount(); ++i) {
        const auto* object = pool.LiveObjectAt(i);
        count += object->Owner() == PlayerHouse->Id() && !object->IsOffMap() ? 1 : 0;
    }
    return count;
}

void WritePlayerSummary() {
    if (PlayerHouse == nullptr) return;
    std::fprintf(CheckLog, "player credits %d spent %d harvested %d buildings %d infantry %d units %d\n",
                 MoneyOnHand(*PlayerHouse), PlayerHouse->TotalSpent(), PlayerHouse->TotalHarvested(),
                 PlayerObjectsOnMap(BuildingPool), PlayerObjectsOnMap(InfantryPool),
                 PlayerObjectsOnMap(UnitPool));
}

}  // namespace

bool OpenFrameCheckLog() {
    // Ends a log that is still open, summary included, before its handle is replaced.
    CloseFrameCheckLog();
    const std::string path = platform::Setting("CHECK_LOG");
    if (path.empty()) return true;
    CheckLog = std::fopen(path.c_str(), "w");
    // A line at a time, so that whoever watches the log while the game runs sees each frame as it
    // is played.
    if (CheckLog != nullptr) std::setvbuf(CheckLog, nullptr, _IOLBF, 0);
    return CheckLog != nullptr;
}

void WriteFrameCheck() {
    if (CheckLog == nullptr) return;
    std::fprintf(CheckLog, "%u %08X\n", GameFrame, GameCheckLeavingTheWorld());
}

void WriteCheckNote(const char* text) {
    if (CheckLog == nullptr) return;
    std::fprintf(CheckLog, "%s\n", text);
}

void CloseFrameCheckLog() {
    if (CheckLog == nullptr) return;
    // The summary reads the player's house and the object pools, so the log has to be closed while
    // those still stand. Without a player house the summary is left out.
    WritePlayerSummary();
    std::fclose(CheckLog);
    CheckLog = nullptr;
}
