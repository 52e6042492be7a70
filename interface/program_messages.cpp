#include "interface/program_messages.h"

#include <cstdio>

#include "core/keyboard.h"
#include "interface/game_init.h"
#include "interface/game_text.h"
#include "platform/input_script.h"
#include "platform/timer_service.h"
#include "platform/window.h"

ProgramMessageServices ProgramMessages = {ConsoleProgramMessage};

bool NoInputCanCome() {
    return platform::VideoHeadless() && platform::InputScriptEventsLeft() == 0 && KeyPeek() == 0;
}

int32_t WaitForAnyKey() {
    for (;;) {
        if (KeyPeekAscii() != 0) return KeyGetAscii();
        // Headless, input comes only from the script: once it has ended nobody can press a key.
        if (NoInputCanCome()) return 0;
        platform::IdleWait();
    }
}

int32_t ConsoleProgramMessage(const char* text, int32_t button1, int32_t button2) {
    std::printf("%s\n", text != nullptr ? text : "");
    // The strings may not be loaded yet: a label without its text prints empty.
    const auto label = [](int32_t number) {
        const char* text = GameText(number);
        return text != nullptr ? text : "";
    };
    if (button1 != 0) std::printf("[Enter] %s", label(button1));
    if (button2 != 0) std::printf("   [Esc] %s", label(button2));
    std::printf("\n");
    std::fflush(stdout);
    const int32_t key = WaitForAnyKey();
    return button2 != 0 && key == 27 ? 1 : 0;
}
