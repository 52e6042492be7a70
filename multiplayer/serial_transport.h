#pragma once

#include "multiplayer/serial_game.h"
#include "world/lockstep_transport.h"

// The lockstep's transport in a serial or modem game: the serial link to the one other machine.
class SerialLockstepTransport : public LockstepTransport {
  public:
    explicit SerialLockstepTransport(SerialGame& game) : game_(game) {}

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
    bool Reconnect() override;
    void PlayerLeft(uint8_t id, int reason) override;

  private:
    SerialGame& game_;
};

// The transport of the program's own serial game, for the game start to hand to the lockstep.
SerialLockstepTransport& SerialGameLockstepTransport();
