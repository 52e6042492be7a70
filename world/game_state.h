#pragma once

#include <cstdint>

#include "core/special_options.h"

// The game-wide settings and counters that the world and the objects share. Every machine of a
// multiplayer game holds the same values at the same frame.

// How the game is played: `GameType`.
enum class GameMode : uint8_t { Single = 0, Modem = 1, NullModem = 2, Ipx = 3 };
extern GameMode GameType;

// The game-frame counter: 0 when a game is started from the menu, restored from a saved game, raised
// by one each game frame.
extern uint32_t GameFrame;
// Set while a game runs; objects are placed on and taken off the map only then.
extern bool GameRunning;
// Raised around scenario reading and around actions that create objects or teams.
extern int32_t ScenarioSetupDepth;
// Raised while a scenario's text is read, inside the set-up counter: the objects of its sections are
// placed only where they may stand, where objects let out under the counter alone are forced.
extern int32_t ScenarioReadDepth;
// While set every cell counts as seen (the player's side was defeated).
extern bool RevealWholeMap;

// A timer on the game-frame counter: it runs out when start + duration - GameFrame is below 1.
struct FrameCountdown {
    int32_t start;
    int32_t duration;

    // Restart at the current frame for `frames` frames.
    void Set(int32_t frames) {
        start = static_cast<int32_t>(GameFrame);
        duration = frames;
    }
    // Frames left, never below 0.
    int32_t Remaining() const {
        const int32_t left =
            static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(duration) - GameFrame);
        return left > 0 ? left : 0;
    }
    bool RunOut() const { return Remaining() < 1; }
};
static_assert(sizeof(FrameCountdown) == 8);
