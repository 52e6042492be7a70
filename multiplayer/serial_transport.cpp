#include "multiplayer/serial_transport.h"

#include "world/game_event.h"

bool IsSerialSignOff(const uint8_t* packet, int32_t length) {
    if (length != kEventSize || packet[0] != static_cast<uint8_t>(EventType::Exit)) return false;
    for (int32_t i = 1; i < length; ++i) {
        if (packet[i] != 0) return false;
    }
    return true;
}

void SerialLockstepTransport::Send(const uint8_t* data, int length, bool ack) {
    game_.Link().SerialLinkSend(data, length, ack);
}

bool SerialLockstepTransport::Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) {
    int32_t got = 0;
    for (;;) {
        if (!game_.Link().SerialLinkReceive(buffer, capacity, &got)) return false;
        if (!IsSerialSignOff(buffer, got)) break;
        // The other machine's game has ended: it leaves this one as a player who signed off.
        game_.SerialPlayerLeft(game_.OtherPlayerId(), 0);
    }
    *length = got;
    *from = game_.OtherPlayerId();
    return true;
}

void SerialLockstepTransport::Service() { game_.Link().SerialService(); }
int SerialLockstepTransport::ConnectionCount() { return game_.Link().SerialLinkIsOpen() ? 1 : 0; }
int SerialLockstepTransport::ConnectionIdAt(int index) {
    return index == 0 && ConnectionCount() > 0 ? game_.OtherPlayerId() : -1;
}
int SerialLockstepTransport::ResponseTime() {
    return static_cast<int>(game_.Link().SerialLinkResponseTime());
}
void SerialLockstepTransport::SetTiming(int retry_delay, int max_retries, int timeout) {
    game_.Link().SerialLinkSetTiming(retry_delay, max_retries, timeout);
}
void SerialLockstepTransport::ResetResponseTimes() { game_.Link().SerialLinkResetStats(); }
int SerialLockstepTransport::PendingSends() { return game_.Link().SerialLinkPendingSends(); }
int SerialLockstepTransport::MaxMessageLength() { return game_.Link().MaxMessageLength(); }
uint8_t* SerialLockstepTransport::MessageBuffer() { return game_.Link().MessageBuffer(); }
bool SerialLockstepTransport::Reconnect() { return game_.SerialReconnect(); }
void SerialLockstepTransport::PlayerLeft(uint8_t id, int reason) { game_.SerialPlayerLeft(id, reason); }

SerialLockstepTransport& SerialGameLockstepTransport() {
    static SerialLockstepTransport transport(TheSerialGame());
    return transport;
}
