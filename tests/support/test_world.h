#pragma once

#include "core/special_options.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/world_state.h"

// The world of one test, begun and ended by the reset the game itself runs when a scenario's lifetime
// begins: the pools, the sides, the draw layers and the logic list, the selection, the base plan and
// the scenario's counters start as a new scenario finds them, and nothing a test leaves there reaches
// the next. The map given is the game's map for the test, cleared, with the usual playable rectangle
// (1, 1, 62, 62), in single play with no special options, and the play of the game as a start from the
// menu leaves it (frame 0, running, the map hidden, no win or loss).
//
// A fixture holds one, begins it first in SetUp and ends it last in TearDown; the lifetime's resets
// are called here and nowhere else in the tests' fixtures.
class TestWorld {
  public:
    TestWorld() = default;
    ~TestWorld() { End(); }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    void Begin(CellMap& map) {
        End();
        map_ = &map;
        GameMap = &map;
        map.OneTimeInit();
        ResetGameState();
        map.SetMapBounds(1, 1, 62, 62);
        GameType = GameMode::Single;
        SpecialOptions = 0;
        ThePlay = {};
        GameRunning = true;
    }

    // Leaves no game running and no map; nothing when the world was not begun.
    void End() {
        if (map_ == nullptr) return;
        if (GameMap == map_) ResetGameState();
        ThePlay = {};
        GameMap = nullptr;
        map_ = nullptr;
    }

  private:
    CellMap* map_ = nullptr;
};

// Ends the game session a test played (a recording's, a network game's): the session and the
// scenario's choice go back to the values a new program starts with, and so do the special options
// (kept by the engine below, outside the session), so that a single-player scenario read by a later
// test plays as it would in a fresh program.
inline void EndTestSession() {
    ResetSessionState();
    SpecialOptions = 0;
}
