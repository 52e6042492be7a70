// A small headless program driven by scripted input (KORVALD_INPUT): it installs the timer, the
// keyboard and the mouse as the game does, then prints every key queue entry it reads, one a line, as
// "TICK CODE" in hexadecimal, with the click position after a button code. It ends when the script
// has no events left and the queue is empty.

#include <cstdio>

#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "platform/input_script.h"
#include "platform/timer_service.h"

namespace {

bool InputLeft() {
    for (;;) {
        if (KeyPeek() != 0) return true;
        if (platform::InputScriptEventsLeft() == 0) return false;
        platform::IdleWait();
    }
}

}  // namespace

int main() {
    TimerSystemStart(60, 1);
    platform::RegisterTimerRoutine(TimerTick, 60);
    KeyboardInstall(KeyboardBlockImage);
    KeyFlagsClear(0x0DEE);
    VideoModeSet(kVideoMode13);
    if (!MouseInstall(32, 24)) {
        std::puts("no mouse");
        return 1;
    }
    while (InputLeft()) {
        const uint16_t code = KeyGet();
        const uint8_t key = code & 0xFF;
        if (key == kKeyLeftButton || key == kKeyRightButton) {
            std::printf("%u %x %d %d\n", SystemClockTicks(), code, MouseClickX, MouseClickY);
        } else {
            std::printf("%u %x\n", SystemClockTicks(), code);
        }
    }
    MouseRemove();
    KeyboardRemove();
    TimerSystemStop();
    return 0;
}
