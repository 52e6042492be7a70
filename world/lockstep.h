#pragma once

#include <cstdint>

#include "world/game_event.h"
#include "world/lockstep_state.h"
#include "world/lockstep_transport.h"

// The lockstep frame step of a multiplayer game. Every machine runs the same frames: commands are
// stamped for GameFrame + FrameLead, sent with a FRAMEINFO that tells how far the sender has come and
// what its game check was, and each machine waits before a frame until every other player is close
// enough and every command announced so far has arrived; then all execute the frame's events in
// player order.

// The text numbers of the lockstep's boxes.
namespace lockstep_text {
constexpr int kOk = 37;
constexpr int kNoResponse = 333;  // nothing heard, or a peer using this machine's own id
constexpr int kOutOfSync = 334;   // game checks differ
constexpr int kTooLate = 335;     // an event arrived after its frame
constexpr int kScenarioDiffers = 681;
constexpr int kDropPlayers = 684;  // the first button of the out-of-sync box: drop and play on
constexpr int kQuit = 183;
constexpr int kDoListFull = 685;
constexpr int kChat = 337;
}  // namespace lockstep_text

// The multiplayer steps over the current transport.
void StepEventsModem();
void StepEventsSerial();
void StepEventsNetwork();

// Removes the progress entry at an index of the connection order; later entries move down.
void RemovePeerProgress(int index);

// The sign-off a serial game's end sends the other machine: an EXIT event with every other byte zero.
// It names no sender and no frame, so the serial step takes it as the other player signing off
// rather than as a game packet (which would end the game as the machine's own id or an event too
// late, or be dropped).
bool IsSerialSignOff(const uint8_t* packet, int length);
