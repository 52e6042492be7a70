/*
 * Helpers that both setup dialogs share. WritePlayerTable and ApplyMultiplayerOptions copy setup
 * results into the simulation's globals once a game is to start, while the others look up, compare
 * or calculate and change nothing.
 */
#include "multiplayer/net_setup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/special_options.h"
#include "interface/game_options.h"
#include "world/lockstep.h"
#include "world/scenario.h"

void WritePlayerTable(const std::vector<NetPlayerId>& ids, const std::vector<const char*>& names) {
    const size_t count = std::min(ids.size(), static_cast<size_t>(kPlayerTableSize));
    std::vector<size_t> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices rather than the ids keeps each name with its id: ids 5, 2 give the order 1,
    // 0. The sort covers the whole list before `count` cuts it, so a list too long for the table
    // loses its highest ids. `names` must be as long as `ids`.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    for (size_t i = 0; i < count; ++i) {
        PlayerIds[i] = ids[order[i]];
        std::snprintf(PlayerNames[i], sizeof PlayerNames[i], "%s", names[order[i]] ? names[order[i]] : "");
    }
    PlayerCount = static_cast<int32_t>(count);
}

const PlayerListEntry* PlayerAt(const std::vector<PlayerListEntry>& players, const char* name,
                                const IpxAddress& sender) {
    for (const PlayerListEntry& player : players) {
        if (player.address.Equals(sender) && std::strcmp(player.name, name) == 0) return &player;
    }
    return nullptr;
}

int32_t StartFrameLead(uint32_t response_time) {
    // The division drops the remainder: 40 gives 5, while 10 gives 1 and is raised to the floor.
    const uint32_t lead = response_time / 8;
    return static_cast<int32_t>(std::clamp<uint32_t>(lead, kNetworkLeadFloor, kFrameLeadMost));
}

bool SameNameAnyCase(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

void ApplyMultiplayerOptions(const MultiplayerState& state) {
    MultiplayerCredits = state.Credits;
    MultiplayerBases = state.BasesOn != 0;
    MultiplayerCrates = state.CratesOn != 0;
    MultiplayerAIPlayers = state.ComputerPlayersOn != 0;
    BuildLevel = state.TechLevel;
    MultiplayerUnitCount = state.UnitCount;
    SpecialOptions = state.SpecialOptions;
    GameSpeed = state.GameSpeed;
}
