#pragma once

#include <cstdint>

#include "core/keyboard.h"
#include "interface/front_end_state.h"
#include "net/ipx_address.h"

// The battle's multiplayer chat line. The key commands hand it every key first.

// The first key of the chat line: F1 and on open a line to one player, the last of them to all.
constexpr int32_t kFirstChatKey = kKeyF1;

// The chat line's share of a key: a function key opens the line, an open line takes every key, and
// Enter sends what was typed to the players.
void EditChatMessage(int32_t& key);

class NetworkGame;
struct MultiplayerState;

// Sends a typed line as a "Message" of the global channel from the player of `state`: to the one
// address, or (the broadcast address) to each of the game's connections in turn.
void SendNetworkChat(NetworkGame& game, const MultiplayerState& state, const IpxAddress& to,
                     const char* text);

// Where the open chat line goes: every player (the broadcast address) or one player's address.
inline IpxAddress& ChatDestination = TheFrontEndGame.chat_destination;
