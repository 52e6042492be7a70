#pragma once

#include <cstdint>
#include <vector>

#include "interface/multiplayer_state.h"
#include "net/ipx_address.h"

// What the network join and host dialogs share: their records of games and players, and the player
// table both build when the game starts.

// A game heard on the network.
struct GameListEntry {
    char name[kNetNameSize] = "";
    IpxAddress address;
    int32_t version = 0;
    uint8_t open = 0;
    uint32_t last_heard = 0;
};

// A player of a game: the host's joined players, or the players of the game a joiner looks at.
struct PlayerListEntry {
    char name[kNetNameSize] = "";
    IpxAddress address;
    uint8_t house = 0;
    uint8_t color = 0;

    NetPlayerId Id() const { return MakeNetPlayerId(color, house); }
};

// A player is tied to the address it joined from: the entry of the list under `name` at `sender`, or
// null when that name is no player's there (a stranger, or another player's name).
const PlayerListEntry* PlayerAt(const std::vector<PlayerListEntry>& players, const char* name,
                                const IpxAddress& sender);

// The texts of the setup dialogs.
namespace setup_text {
constexpr int32_t kOk = 37;
constexpr int32_t kNoGameSelected = 272;
constexpr int32_t kNoName = 273;
constexpr int32_t kNewerVersion = 275;
constexpr int32_t kOlderVersion = 276;
constexpr int32_t kScenarioMissing = 271;
constexpr int32_t kGameClosed = 664;
constexpr int32_t kNameTaken = 665;
constexpr int32_t kGameNameTaken = 663;
constexpr int32_t kCannotRemoveHost = 281;
constexpr int32_t kNotAPlayer = 282;
constexpr int32_t kNobodyJoined = 291;
constexpr int32_t kRemoveButton = 292;
}  // namespace setup_text

// The players of the starting game into the simulation's table: `PlayerCount`, and the ids in
// ascending order (equal ids keep their order) with each player's name beside its id.
void WritePlayerTable(const std::vector<NetPlayerId>& ids, const std::vector<const char*>& names);

// The frame lead the host sends with "GO!": the channel's response time / 8, at least 2 and at most
// the game's largest lead.
int32_t StartFrameLead(uint32_t response_time);

// Names compared without regard to letter case.
bool SameNameAnyCase(const char* a, const char* b);

// Hands the options and this player's side and colour to the simulation for the game that starts,
// and the host's game speed to this machine's options.
void ApplyMultiplayerOptions(const MultiplayerState& state);
