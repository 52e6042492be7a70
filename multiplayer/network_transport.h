#pragma once

#include "multiplayer/network_game.h"
#include "world/lockstep_transport.h"

// The lockstep's transport in a network game: the private connections of the IPX manager, one per
// other player, known by their player ids; packets are built in the network game's lockstep buffer.
class IpxLockstepTransport : public LockstepTransport {
  public:
    explicit IpxLockstepTransport(NetworkGame& game) : game_(game) {}

    void Send(const uint8_t* data, int length, bool ack) override;
    bool Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) override;
    void Service() override;
    int ConnectionCount() override;
    int ConnectionIdAt(int index) override;
    int ResponseTime() override;
    void SetTiming(int retry_delay, int max_retries, int timeout) override;
    void ResetResponseTimes() override;
    int PendingSends() override;
    int MaxMessageLength() override;
    uint8_t* MessageBuffer() override;
    bool Reconnect() override { return false; }
    void PlayerLeft(uint8_t id, int reason) override;

  private:
    NetworkGame& game_;
};

// The transport of the program's own network game, for the game start to hand to the lockstep.
IpxLockstepTransport& NetworkLockstepTransport();
