/*
 * Forwards the lockstep's calls to the network game and its connection manager, keeping no state
 * beyond the game reference. Outgoing packets are built in the game's lockstep buffer, so their
 * length is capped at that buffer's size.
 */
#include "multiplayer/network_transport.h"

void IpxLockstepTransport::Send(const uint8_t* data, int length, bool ack) {
    game_.Manager().IpxSendPrivate(data, length, ack, -1);
}

bool IpxLockstepTransport::Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) {
    int32_t got = 0, id = -1;
    // On false, length and from stay unwritten, so the caller must test the result before reading
    // them.
    if (!game_.Manager().IpxReceivePrivate(buffer, capacity, &got, &id)) return false;
    *length = got;
    *from = static_cast<uint8_t>(id);
    return true;
}

void IpxLockstepTransport::Service() { game_.Manager().IpxService(); }
int IpxLockstepTransport::ConnectionCount() { return game_.Manager().IpxConnectionCount(); }
int IpxLockstepTransport::ConnectionIdAt(int index) { return game_.Manager().IpxConnectionIdAt(index); }
int IpxLockstepTransport::ResponseTime() { return static_cast<int>(game_.Manager().IpxMaxResponseTime()); }

void IpxLockstepTransport::SetTiming(int retry_delay, int max_retries, int timeout) {
    game_.Manager().IpxSetTiming(retry_delay, max_retries, timeout);
}

void IpxLockstepTransport::ResetResponseTimes() { game_.Manager().IpxResetResponseTimes(); }
int IpxLockstepTransport::PendingSends() { return game_.Manager().IpxPrivatePending(-1); }

int IpxLockstepTransport::MaxMessageLength() {
    // The smaller of two limits: with a connection limit of 400 and a buffer of 512, the answer
    // would be 400.
    const int most = game_.Manager().PrivateMaxDataLength();
    return most < kLockstepBufferSize ? most : kLockstepBufferSize;
}

uint8_t* IpxLockstepTransport::MessageBuffer() { return game_.LockstepBuffer(); }

void IpxLockstepTransport::PlayerLeft(uint8_t id, int reason) { game_.NetPlayerLeft(id, reason); }

IpxLockstepTransport& NetworkLockstepTransport() {
    // Built on the first call and bound to the program's game; later calls return the same object.
    static IpxLockstepTransport transport(TheNetworkGame());
    return transport;
}
