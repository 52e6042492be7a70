#pragma once

#include <cstdint>

// A stage counter with its own pace: every advance counts the countdown down, and when it reaches 0
// the stage grows by one and the countdown starts again from the rate. A rate of 0 stops it.
struct StageTimer {
    uint16_t stage = 0;
    uint8_t countdown = 0;
    uint8_t rate = 0;

    void Set(uint16_t new_stage, uint8_t new_rate) {
        stage = new_stage;
        countdown = new_rate;
        rate = new_rate;
    }

    // One frame; true when the stage changed.
    bool Advance() {
        if (rate == 0) return false;
        // A countdown of 1 or 0 (a timer set with no countdown) runs out at this advance.
        if (countdown > 1) {
            --countdown;
            return false;
        }
        ++stage;
        countdown = rate;
        return true;
    }
};
