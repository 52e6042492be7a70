#pragma once

#include <cstdint>

#include "net/ipx_address.h"

class IpxManager;
class SerialLink;

// The keep-alive work that the main loop and every wait loop call on each pass: the music stream and
// the speech queue, and in a multiplayer game the transport (the IPX ring and one message of the
// global channel, or the serial link).

// The transports of the running multiplayer game, set by the network and serial start-up and cleared
// when they end; null while there is none.
extern IpxManager* ActiveIpxManager;
extern SerialLink* ActiveSerialLink;
// Set while the network set-up screens run: they read the global channel themselves.
extern bool InNetSetup;

// The global-channel message as it travels: command at 0, the sender's name (12 bytes) at 1; a chat
// message carries its text (28 bytes) at 13, the sender's player id at 41 and the game's check value
// at 42.
constexpr int32_t kGlobalPacketSize = 46;
constexpr uint16_t kGlobalProductWord = 0xAA01;
constexpr uint8_t kGlobalSignOff = 8;
constexpr uint8_t kGlobalMessage = 10;
constexpr int32_t kGlobalNameSize = 12;
constexpr int32_t kGlobalTextSize = 28;

// What the background work does with global-channel messages during play, filled by the network
// game's code; the defaults do nothing (a message is dropped, no query is answered, the game check is 0).
struct GlobalChannelServices {
    // Removes the player of a connection id from the game.
    void (*player_left)(int32_t id) = nullptr;
    // Shows an accepted chat line from `name` in the colour of the sender's player id.
    void (*show_message)(const char* name, const char* text, uint8_t sender_id) = nullptr;
    // Answers any other command.
    void (*answer_query)(const uint8_t* packet, int32_t length, const IpxAddress& sender) = nullptr;
    // The check value of this machine's game name.
    uint32_t (*game_name_check)() = nullptr;
};
extern GlobalChannelServices GlobalChannel;

// Callable from any loop at any time, before a game too.
void BackgroundCallback();

// One global-channel message by its command: a sign-off removes every connection of that name and
// address, a chat message is shown when it belongs to this game or outside messages are allowed, and
// every other command goes to the query answer.
void HandleGlobalPacket(const uint8_t* packet, int32_t length, const IpxAddress& sender);
