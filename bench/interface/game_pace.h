#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "tests/support/game_programs.h"

// The pace of a game program on the real clock, from its check log while it runs: the frames it plays
// a second from its first game frame on (the start-up, the menus, the setup dialogs and the scenario's
// loading before it do not count) until a moment shortly before it leaves.
struct GamePace {
    size_t first_frames = 0;  // the frames logged when the first was seen
    size_t frames = 0;        // the frames logged at the end of the watch
    double seconds = 0;       // between the two
    double FramesPerSecond() const {
        return seconds > 0 && frames > first_frames ? static_cast<double>(frames - first_frames) / seconds
                                                    : 0;
    }
    // The share of the frames the timer allows at a game speed (1 to 10: frames of 60 / speed a second).
    double OfTimer(int speed) const { return speed > 0 ? FramesPerSecond() / (60.0 / speed) : 0; }
};

// Watches the log until `until` (a time shortly before the program quits): nothing when no game frame
// came by then.
inline GamePace WatchGamePace(const std::string& log, std::chrono::steady_clock::time_point until) {
    using Clock = std::chrono::steady_clock;
    GamePace pace;
    Clock::time_point first;
    bool seen = false;
    while (Clock::now() < until) {
        if (!seen) {
            const size_t frames = FrameLines(log).size();
            if (frames > 0) {
                seen = true;
                first = Clock::now();
                pace.first_frames = frames;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(seen ? 200 : 20));
    }
    if (!seen) return pace;
    pace.frames = FrameLines(log).size();
    pace.seconds = std::chrono::duration<double>(Clock::now() - first).count();
    return pace;
}

// The moment a program started now that quits at `quit_tick` of its clock is watched until: a second
// and a half before.
inline std::chrono::steady_clock::time_point WatchEnd(int quit_tick) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(quit_tick * 1000 / 60 - 1500);
}
