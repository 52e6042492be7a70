#pragma once

#include <cstdint>

// What the lockstep frame step needs of a connection to the other machines: the serial link of a
// modem or null-modem game (one peer) or the IPX manager of a network game (up to five connections).
// The network code provides one implementation of each and hands it to `SetLockstepTransport` when
// the game starts; tests run several machines over an in-process one.
//
// Connections are known by the player id of the peer at their other end, in the manager's order.
class LockstepTransport {
  public:
    virtual ~LockstepTransport() = default;

    // Queues a message for every connection; `ack` asks for acknowledgement and retry.
    virtual void Send(const uint8_t* data, int length, bool ack) = 0;
    // Takes one received message into `buffer` (at most `capacity` bytes): its length, and the player
    // id of the connection it came by. False when none is waiting.
    virtual bool Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) = 0;
    // Moves packets between the line and the queues (acknowledgements, retries).
    virtual void Service() = 0;

    // Serial: 1 while the port and the connection exist, else 0. IPX: the number of connections.
    virtual int ConnectionCount() = 0;
    // The player id of the connection at an index, -1 outside 0 .. count - 1.
    virtual int ConnectionIdAt(int index) = 0;

    // Serial: the link's average response time; IPX: the largest over the connections. In ticks.
    virtual int ResponseTime() = 0;
    virtual void SetTiming(int retry_delay, int max_retries, int timeout) = 0;
    virtual void ResetResponseTimes() = 0;
    // Serial: the link's pending sends; IPX: the longest send queue of the connections.
    virtual int PendingSends() = 0;
    // The largest message the transport carries (533 bytes over IPX; the serial link's buffer size).
    virtual int MaxMessageLength() = 0;
    // The connection's message buffer, of at least MaxMessageLength() bytes, that the step builds its
    // packets in and receives into; null: the step's own.
    virtual uint8_t* MessageBuffer() { return nullptr; }

    // Serial: tries to restore a lost link; false when that failed. IPX: always false.
    virtual bool Reconnect() = 0;
    // A player has gone: reason 1 lost (text 296), 0 signed off (text 297), -1 released without a
    // message. The network code deletes the player's connection and drops the player from PlayerIds
    // and PlayerCount.
    virtual void PlayerLeft(uint8_t id, int reason) = 0;
};

// The transport the multiplayer steps run over; null in single play.
void SetLockstepTransport(LockstepTransport* transport);
LockstepTransport* CurrentLockstepTransport();
