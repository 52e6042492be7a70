#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "net/ipx_address.h"

// The values every kind of multiplayer game shares on one machine: this player's name, side and
// colour, the options the host chooses, and the flags of the network setup. The setup dialogs fill
// them, the settings file keeps some of them, and the game start hands the options to the simulation
// (ApplyMultiplayerOptions, multiplayer/net_setup.h). The table of the running game's players
// (PlayerId, PlayerCount, PlayerIds, PlayerNames, PlayerHouseIds) lives in the simulation, which reads
// it every frame.

// A player's colour in the high nibble, side in the low nibble.
using NetPlayerId = uint8_t;
constexpr NetPlayerId MakeNetPlayerId(int32_t color, int32_t house) {
    return static_cast<NetPlayerId>((color & 0x0F) << 4 | (house & 0x0F));
}
constexpr int32_t NetPlayerColor(NetPlayerId id) { return id >> 4; }
constexpr int32_t NetPlayerHouse(NetPlayerId id) { return id & 0x0F; }

constexpr int32_t kPlayerColorCount = 6;
constexpr int32_t kNetNameSize = 12;  // names of at most 11 characters
constexpr int32_t kChatTextSize = 28;
constexpr int32_t kLastChatLineSize = 80;

// The text colour of each player colour, and the palette colour that shows it in the dialogs.
constexpr uint8_t PlayerTextColor[kPlayerColorCount] = {5, 8, 2, 1, 3, 10};
constexpr uint8_t PlayerColorSwatch[kPlayerColorCount] = {5, 127, 135, 26, 4, 202};
// The text colour of a colour that may come from another machine: out of range gives the first.
uint8_t PlayerTextColorOf(int32_t color);

// The special-option bits the host's options set (the others pass through as the host has them).

// What this machine holds of its link with the others while it sets up or plays a game with them.
// Each part is given back where its part of the link begins or ends, as it always was: the game's name
// empties as the network setup begins, as a joined game is left or turns this machine away, as the
// host gives its game up and as the network stops; the setup flag stands while the network setup
// runs; the host's setup, as it opens, frees every colour and picks the first scenario, a join takes
// the scenario from the host's options and a serial setup keeps it within its list. The last chat line
// stays from one game to the next.
struct NetConnectionState {
    // Position of the chosen scenario in the multiplayer scenario list, -1 when this machine lacks it.
    int32_t ScenarioIndex = 0;
    // The colours the host has handed out.
    int32_t ColorTaken[kPlayerColorCount] = {};
    // The game this machine hosts or has joined (empty none), and whether the network setup runs.
    char GameName[kNetNameSize] = "";
    bool InNetSetup = false;
    // The last line of chat sent or received, which the computer's taunts answer.
    char LastChatLine[kLastChatLineSize] = "";
};

struct MultiplayerState {
    char PlayerName[kNetNameSize] = "Noname";
    int32_t PreferredColor = 0;
    int32_t PlayerColor = 0;
    uint8_t PlayerHouse = 0;

    // The game options.
    int32_t BasesOn = 1;
    int32_t Credits = 3000;
    int32_t MineralOn = 0;
    int32_t CratesOn = 0;
    int32_t ComputerPlayersOn = 0;
    int32_t TechLevel = 3;
    int32_t UnitCount = 10;
    uint32_t SpecialOptions = 0;
    int32_t GameSpeed = 4;
    uint32_t RandomSeed = 0;

    NetConnectionState Connection;

    // The network setup's flags.
    bool StealthMode = false;
    bool BridgeOn = false;
    IpxAddress BridgeAddress;
    bool OwnGameMessagesOnly = true;
    // The host's first dialog of the run loads the host defaults.
    bool FirstHostDefaults = true;

    NetPlayerId PlayerId() const { return MakeNetPlayerId(PlayerColor, PlayerHouse); }
};

// The program's own.
extern MultiplayerState Multiplayer;

// The largest number of players: 4, or 6 when the hidden options allow it.
int32_t MaxPlayers();
void SetSixPlayers(bool allowed);

// The protocol version this machine announces: 2, or 1 under the 1.07 compatibility switch (build
// 1.07 always 1).
uint32_t ProtocolVersion();
uint32_t ProtocolVersionFor(GameVersion build, bool compat_switch);

// "**" for a level above 7, else the number, into `out` (at least 4 bytes).
void TechLevelText(int32_t level, char* out, int size);

// Copies a name of at most 11 characters, cut and terminated.
void CopyNetName(char (&out)[kNetNameSize], const char* name);

// Sets or clears the mineral's special-option bits (19 and 20) with MineralOn.
void FollowMineralOption(MultiplayerState& state);
