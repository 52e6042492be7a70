#include "interface/key_wait.h"

#include "core/keyboard.h"
#include "core/timer.h"
#include "platform/input_script.h"
#include "platform/timer_service.h"
#include "platform/window.h"

bool NoInputCanCome() {
    // Without a window (headless, or before the first video mode opens one) input comes only from
    // the script.
    return !platform::WindowOpen() && platform::InputScriptEventsLeft() == 0 && KeyPeek() == 0;
}

int32_t WaitForAnyKey() {
    // Before the sound kit drives the game's clock (the messages of the start-up) a script's keys,
    // which come by its ticks, cannot come either: without a window the wait ends once the clock
    // has stood still for a while.
    constexpr int kStillPasses = 1000;
    const uint32_t start = SystemClockTicks();
    int still = 0;
    for (;;) {
        if (KeyPeekAscii() != 0) return KeyGetAscii();
        // A key without a character (an arrow, a release) is taken off, so that it cannot hold the
        // queue and the wait with it.
        if (KeyPeek() != 0) {
            KeyGet();
            continue;
        }
        // Headless, input comes only from the script: once it has ended nobody can press a key.
        if (NoInputCanCome()) return 0;
        if (!platform::WindowOpen() && SystemClockTicks() == start && ++still > kStillPasses) return 0;
        platform::IdleWait();
    }
}
