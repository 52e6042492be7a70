#include "interface/background_work.h"

#include <cstring>

#include "core/byte_order.h"
#include "interface/command_line.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_system.h"
#include "net/ipx_connection.h"
#include "net/ipx_manager.h"
#include "net/serial_link.h"
#include "world/game_state.h"

IpxManager* ActiveIpxManager = nullptr;
SerialLink* ActiveSerialLink = nullptr;
bool InNetSetup = false;
GlobalChannelServices GlobalChannel;

namespace {

constexpr int32_t kMessageTextOffset = 13;
constexpr int32_t kMessageSenderOffset = 41;
constexpr int32_t kMessageCheckOffset = 42;

// A name or text field of a received packet, ended within its field whatever the sender wrote.
void CopyField(char* out, const uint8_t* packet, int32_t length, int32_t offset, int32_t size) {
    int32_t n = 0;
    while (n < size - 1 && offset + n < length && packet[offset + n] != 0) {
        out[n] = static_cast<char>(packet[offset + n]);
        ++n;
    }
    out[n] = 0;
}

void SignOff(const char* name, const IpxAddress& sender) {
    if (ActiveIpxManager == nullptr || GlobalChannel.player_left == nullptr) return;
    for (int32_t i = 0; i < ActiveIpxManager->IpxConnectionCount(); ++i) {
        const IpxConnection* connection = ActiveIpxManager->ConnectionAt(i);
        if (connection == nullptr) continue;
        if (std::strcmp(connection->Name(), name) == 0 && connection->Address().Equals(sender)) {
            GlobalChannel.player_left(connection->Id());
        }
    }
}

void ChatMessage(const char* name, const uint8_t* packet, int32_t length) {
    const uint32_t check = length >= kMessageCheckOffset + 4 ? ReadLittle32(packet + kMessageCheckOffset) : 0;
    const uint32_t own = GlobalChannel.game_name_check != nullptr ? GlobalChannel.game_name_check() : 0;
    if (OwnGameMessagesOnly != 0 && check != own) return;
    char text[kGlobalTextSize];
    CopyField(text, packet, length, kMessageTextOffset, kGlobalTextSize);
    const uint8_t sender = length > kMessageSenderOffset ? packet[kMessageSenderOffset] : 0;
    if (GlobalChannel.show_message != nullptr) GlobalChannel.show_message(name, text, sender);
}

void ServiceNetwork() {
    if (ActiveIpxManager == nullptr) return;
    ActiveIpxManager->IpxService();
    if (InNetSetup) return;
    uint8_t packet[kGlobalPacketSize] = {};
    int32_t length = 0;
    IpxAddress sender;
    uint16_t product = 0;
    if (!ActiveIpxManager->IpxReceiveGlobal(packet, sizeof packet, &length, &sender, &product)) return;
    if (product != kGlobalProductWord) return;
    HandleGlobalPacket(packet, length, sender);
}

}  // namespace

void HandleGlobalPacket(const uint8_t* packet, int32_t length, const IpxAddress& sender) {
    if (packet == nullptr || length < 1) return;
    char name[kGlobalNameSize];
    CopyField(name, packet, length, 1, kGlobalNameSize);
    switch (packet[0]) {
        case kGlobalSignOff: SignOff(name, sender); break;
        case kGlobalMessage: ChatMessage(name, packet, length); break;
        default:
            if (GlobalChannel.answer_query != nullptr) GlobalChannel.answer_query(packet, length, sender);
            break;
    }
}

void BackgroundCallback() {
    if (SoundCardId != 0) {
        TheThemePlayer.ThemeService();
        ServiceSpeech();
    }
    if (GameType == GameMode::Ipx) ServiceNetwork();
    const bool serial = GameType == GameMode::NullModem || (GameType == GameMode::Modem && ModemServiceOn);
    if (serial && ActiveSerialLink != nullptr) ActiveSerialLink->SerialService();
}
