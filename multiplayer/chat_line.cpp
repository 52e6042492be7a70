/*
 * Turns the player's keys into chat during a battle and sends the typed line to the other
 * machines. A key first gets the chance to open a line, which fixes the prefix and, in an IPX
 * game, the destination; the message list then edits the line and reports when it is to be sent.
 * ChatDestination carries the address between those two moments, so it must be set before editing
 * starts. Sending depends on the game type: one fixed-size packet over the serial link, or global
 * channel messages to one address or to each connection in turn.
 */
#include "multiplayer/chat_line.h"

#include <cstdio>

#include "interface/background_work.h"
#include "interface/cursor_layer.h"
#include "interface/game_text.h"
#include "interface/message_list.h"
#include "interface/multiplayer_state.h"
#include "interface/text_print.h"
#include "multiplayer/global_packet.h"
#include "multiplayer/network_game.h"
#include "net/serial_link.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/world_text.h"

namespace {

constexpr int32_t kPrivatePrefixText = 293;
constexpr int32_t kEveryonePrefixText = 294;
constexpr int32_t kSerialPrefixText = 295;
constexpr int32_t kSerialPacketSize = 75;
constexpr uint8_t kSerialMessageCommand = 104;
constexpr int32_t kSerialNameAt = 1;
// The text's 28 bytes run up to the player id, 46 + 28 = 74, which is the last byte of the packet.
constexpr int32_t kSerialTextAt = 46;
constexpr int32_t kSerialIdAt = 74;

// The typed line to the serial peer, as the 75-byte message of the serial link.
void SendSerialChat(const char* text) {
    if (ActiveSerialLink == nullptr) return;
    // Zeroed first, so the bytes between the name and the text go out as zero.
    uint8_t packet[kSerialPacketSize] = {};
    packet[0] = kSerialMessageCommand;
    std::snprintf(reinterpret_cast<char*>(packet + kSerialNameAt), kNetNameSize, "%s",
                  Multiplayer.PlayerName);
    std::snprintf(reinterpret_cast<char*>(packet + kSerialTextAt), kChatTextSize, "%s", text);
    packet[kSerialIdAt] = Multiplayer.PlayerId();
    ActiveSerialLink->SerialLinkSend(packet, kSerialPacketSize, true);
}

// Opens the chat line for a function key, when the game has such a line for it.
void OpenChatLine(int32_t key) {
    // The chat keys are taken as consecutive codes: with four players, offsets 0 to 2 pick a
    // connection and offset 3 is everyone.
    const int32_t last_chat = kFirstChatKey + MaxPlayers() - 1;
    if (key < kFirstChatKey || key > last_chat || TheMessageList.IsEditing()) return;
    const bool last = key == last_chat;
    char prefix[MessageList::kSlotSize] = "";
    if (GameType == GameMode::Modem || GameType == GameMode::NullModem) {
        // There is a single peer, so the first and the last key open the same line and the keys
        // between them do nothing.
        if (key != kFirstChatKey && !last) return;
        std::snprintf(prefix, sizeof prefix, "%s", GameText(kSerialPrefixText));
    } else if (GameType == GameMode::Ipx) {
        if (last) {
            ChatDestination = IpxAddress();
            std::snprintf(prefix, sizeof prefix, "%s", GameText(kEveryonePrefixText));
        } else {
            IpxManager& manager = TheNetworkGame().Manager();
            const int32_t index = key - kFirstChatKey;
            // Only this private branch tests for defeat, so a defeated player can still open the
            // line to everyone.
            const bool defeated = PlayerHouse != nullptr && PlayerHouse->IsDefeated();
            if (index >= manager.IpxConnectionCount() || defeated) return;
            const int32_t id = manager.IpxConnectionIdAt(index);
            const IpxAddress* address = manager.IpxConnectionAddress(id);
            if (address == nullptr) return;
            // The address is copied now and used when Enter is pressed, so the send does not look
            // the connection up again.
            ChatDestination = *address;
            // A name from another machine is cut at its field's end before it is used.
            char name[kNetNameSize] = "";
            const char* given = manager.IpxConnectionName(id);
            std::snprintf(name, sizeof name, "%s", given != nullptr ? given : "");
            const char* names[1] = {name};
            FormatDataText(prefix, sizeof prefix, GameText(kPrivatePrefixText), names, 1, nullptr, 0);
        }
    } else {
        return;
    }
    TheMessageList.StartEdit(PlayerTextColorOf(Multiplayer.PlayerColor), kPrintMessageLine, prefix);
    MapDisplay().FlagToRedraw(false);
}

}  // namespace

void SendNetworkChat(NetworkGame& game, const MultiplayerState& state, const IpxAddress& to,
                     const char* text) {
    GlobalPacket packet = MakeGlobalPacket(GlobalCommand::Message, state.PlayerName);
    std::snprintf(packet.text, sizeof packet.text, "%s", text);
    packet.sender_id = state.PlayerId();
    packet.game_crc = StringCrc(state.Connection.GameName);
    IpxManager& manager = game.Manager();
    if (to.IsBroadcast()) {
        // To each player in turn, the manager serviced after each.
        for (int32_t i = 0; i < manager.IpxConnectionCount(); ++i) {
            // A connection without an address is skipped. The count is read again on every pass,
            // after the manager has been serviced.
            if (const IpxAddress* address = manager.IpxConnectionAddress(manager.IpxConnectionIdAt(i)))
                game.Send(packet, true, *address);
            manager.IpxService();
        }
    } else {
        game.Send(packet, true, to);
        manager.IpxService();
    }
}

void EditChatMessage(int32_t& key) {
    // Opening comes first, so the key that opened a line is also passed to EditKey in the same
    // call.
    OpenChatLine(key);
    switch (TheMessageList.EditKey(key)) {
        case MessageList::kEditAdded: MapDisplay().FlagToRedraw(false); break;
        case MessageList::kEditRemoved:
            MapDisplay().FlagToRedraw(false);
            MapDisplay().FlagTacticalRedraw();
            break;
        case MessageList::kEditSend: {
            const char* text = TheMessageList.EditText();
            if (text == nullptr) text = "";
            // An empty text leaves the last chat line as it was.
            if (text[0] != '\0') {
                std::snprintf(Multiplayer.Connection.LastChatLine, sizeof Multiplayer.Connection.LastChatLine,
                              "%s", text);
            }
            if (GameType == GameMode::Modem || GameType == GameMode::NullModem) {
                SendSerialChat(text);
            } else if (GameType == GameMode::Ipx) {
                SendNetworkChat(TheNetworkGame(), Multiplayer, ChatDestination, text);
            }
            MapDisplay().FlagToRedraw(true);
            break;
        }
        default: break;
    }
}
