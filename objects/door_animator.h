#pragma once

#include <cstdint>

// The door, hatch or ramp of a combat object: a stage counter that runs through the opening and
// closing frames at a fixed rate. The owner adds the stage it draws to its first door frame.
struct DoorAnimator {
    enum State : uint8_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
    static constexpr uint8_t kChanged = 0x01;

    uint16_t stage = 0;      // stages advanced since the last order
    uint8_t countdown = 0;   // ticks until the next stage
    uint8_t rate = 0;        // ticks per stage; 0 idle
    uint8_t last_stage = 0;  // stages of the order minus 1
    uint8_t state = kClosed;
    uint8_t flags = 0;  // kChanged: a stage advanced since the owner last looked

    void Init() { *this = DoorAnimator{}; }

    // Starts opening from closed or closing; false (nothing changes) otherwise.
    bool Open(int32_t stages, int32_t ticks) {
        return Start(state == kClosed || state == kClosing, kOpening, stages, ticks);
    }
    // Starts closing from opening or open; false otherwise.
    bool Close(int32_t stages, int32_t ticks) {
        return Start(state == kOpening || state == kOpen, kClosing, stages, ticks);
    }

    // One tick.
    void Update() {
        if (rate == 0) return;
        if (--countdown != 0) return;
        ++stage;
        countdown = rate;
        if (stage >= last_stage) {
            countdown = 0;
            rate = 0;
            if (state == kOpening) state = kOpen;
            if (state == kClosing) state = kClosed;
        }
        flags |= kChanged;
    }

    // The door frame offset to draw.
    int32_t DrawStage() const {
        switch (state) {
            case kOpening: return stage;
            case kOpen: return last_stage - 1;
            case kClosing: return last_stage - stage - 1;
            default: return 0;
        }
    }

    bool Changed() const { return (flags & kChanged) != 0; }
    void ClearChanged() { flags &= static_cast<uint8_t>(~kChanged); }

  private:
    bool Start(bool allowed, State next, int32_t stages, int32_t ticks) {
        if (!allowed) return false;
        state = next;
        last_stage = static_cast<uint8_t>(stages - 1);
        stage = 0;
        countdown = static_cast<uint8_t>(ticks);
        rate = static_cast<uint8_t>(ticks);
        return true;
    }
};
