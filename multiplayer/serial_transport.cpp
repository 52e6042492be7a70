/*
 * Adapts the serial game's link to the interface the lockstep drives, as a network of at most one
 * connection. Messages, timing and buffers go to the link; reconnecting and a player's departure
 * go to the game itself.
 */
#include "multiplayer/serial_transport.h"

void SerialLockstepTransport::Send(const uint8_t* data, int length, bool ack) {
    game_.Link().SerialLinkSend(data, length, ack);
}

// On false, length and from are left unwritten, so they may be read only after true.
bool SerialLockstepTransport::Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) {
    int32_t got = 0;
    if (!game_.Link().SerialLinkReceive(buffer, capacity, &got)) return false;
    *length = got;
    *from = game_.OtherPlayerId();
    return true;
}

void SerialLockstepTransport::Service() { game_.Link().SerialService(); }
int SerialLockstepTransport::ConnectionCount() { return game_.Link().SerialLinkIsOpen() ? 1 : 0; }
int SerialLockstepTransport::ConnectionIdAt(int index) {
    // With the link open, index 0 gives the other player's id; index 1, or index 0 once closed,
    // gives -1.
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
    // Built on the first call, then shared by all later callers.
    static SerialLockstepTransport transport(TheSerialGame());
    return transport;
}
