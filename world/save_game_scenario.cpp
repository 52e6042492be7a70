#include <cstring>

#include "world/save_game_pools.h"
#include "world/scenario.h"
#include "world/tactical_map.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

// The scenario's state a saved game keeps, and the tables a load makes again from the records.

namespace {

void CopyName(char* to, const char* from) {
    const size_t length = strnlen(from, kSavedMovieNameSize - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

void GatherSavedScenario(SavedScenarioState& s) {
    s.scenario_number = static_cast<int32_t>(ScenarioNumber);
    s.direction = ScenarioDirection;
    s.variant = ScenarioVariant;
    s.carried_money = CarriedMoney;
    s.carry_over_fraction = CarryOverFraction;
    CopyName(s.win_movie, ScenarioMovies.win);
    CopyName(s.lose_movie, ScenarioMovies.lose);
    CopyName(s.brief_movie, ScenarioMovies.brief);
    CopyName(s.action_movie, ScenarioMovies.action);
    for (int32_t i = 0; i < kSavedWaypointCount; ++i) s.waypoints[i] = Waypoints[i];
    if (const TacticalMapBase* map = GameTacticalMap()) {
        for (int32_t i = 0; i < kSavedBookmarkCount; ++i)
            s.bookmarks[i] = static_cast<uint16_t>(map->Bookmark(i));
    }
    std::memcpy(s.briefing, BriefingText, kSavedBriefingSize);
    s.briefing[kSavedBriefingSize - 1] = '\0';
}

void RestoreSavedScenario(const SavedScenarioState& s, bool has_action, HouseId player) {
    ScenarioNumber = static_cast<uint32_t>(s.scenario_number);
    ScenarioDirection = s.direction;
    ScenarioVariant = s.variant;
    CarriedMoney = s.carried_money;
    CarryOverFraction = s.carry_over_fraction;
    CopyName(ScenarioMovies.win, s.win_movie);
    CopyName(ScenarioMovies.lose, s.lose_movie);
    CopyName(ScenarioMovies.brief, s.brief_movie);
    if (has_action) CopyName(ScenarioMovies.action, s.action_movie);
    for (int32_t i = 0; i < kSavedWaypointCount; ++i) Waypoints[i] = s.waypoints[i];
    if (TacticalMapBase* map = GameTacticalMap()) {
        for (int32_t i = 0; i < kSavedBookmarkCount; ++i)
            map->SetBookmark(i, static_cast<int16_t>(s.bookmarks[i]));
    }
    std::memcpy(BriefingText, s.briefing, kSavedBriefingSize);
    BriefingText[kSavedBriefingSize - 1] = '\0';
    // The campaign is the loaded player's: the faction is its side's id and the scenario's side letter
    // follows (the first faction's, the second's, the special side's; any other side keeps the letter),
    // so that a restart, a win, the briefing and the disc asked for go on with the loaded campaign
    // whatever game ran before. The name is built again from the numbers.
    if (player != HouseId::kNone) PlayerFaction = player;
    if (player == HouseId::kGoodGuy || player == HouseId::kBadGuy) {
        ScenarioSide = static_cast<int8_t>(IndexOf(player));
    } else if (player == HouseId::kSpecial) {
        ScenarioSide = 2;
    }
    ScenarioFileName(ScenarioName, ScenarioNumber, ScenarioSide, ScenarioDirection, ScenarioVariant);
}

bool RebuildSavedTables() {
    RelistHouseTriggers();
    RecountTeamTypeTeams();
    return TeamMemberChainsAreSound();
}
