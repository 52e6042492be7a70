/*
 * Starts the timer and the keyboard, removes them again along with the mouse and sound, and notes
 * each step in one log that lives as long as the process. ShutDown chains the removals after
 * resetting the video mode. The two fatal ends both report the text and leave with the same exit
 * code; ExitWithMessage first waits for a key and shuts down, while AbortWithMessage leaves the
 * services as they are.
 */
#include "interface/program_services.h"

#include <cstdio>

#include "core/fatal.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "interface/background_work.h"
#include "interface/key_wait.h"
#include "media/sound_system.h"
#include "net/serial_link.h"
#include "platform/process.h"
#include "platform/timer_service.h"
#include "world/game_state.h"

std::vector<std::string>& ProgramServiceLog() {
    // Built at the first call; callers share this one vector and may change it.
    static std::vector<std::string> log;
    return log;
}

void LogProgramService(const char* step) { ProgramServiceLog().emplace_back(step); }

void StartTimer() {
    // Nothing in a running program moves the manual clock: a start in a process left on it (the game
    // started inside another program) takes the virtual clock, which its own waits move, so that they
    // pass, the logo movie's among them.
    if (platform::CurrentClockMode() == platform::ClockMode::Manual) {
        platform::SetClockMode(platform::ClockMode::Virtual);
    }
    TimerSystemStart(60, 1);
    LogProgramService("+timer");
}
void StopTimer() {
    TimerSystemStop();
    LogProgramService("-timer");
}
void InstallKeyboard() {
    KeyboardInstall(KeyboardBlockImage);
    LogProgramService("+keyboard");
}
void RemoveKeyboard() {
    KeyboardRemove();
    LogProgramService("-keyboard");
}
void RemoveMouse() {
    MouseRemove();
    LogProgramService("-mouse");
}
void StopSound() {
    SoundStop();
    LogProgramService("-sound");
}

void ShutDown() {
    const bool serial = GameType == GameMode::Modem || GameType == GameMode::NullModem;
    if (serial && ActiveSerialLink != nullptr) ActiveSerialLink->SetSerialIrqPriority(0);
    VideoModeSet(-1);
    LogProgramService("video restored");
    RemoveKeyboard();
    RemoveMouse();
    StopSound();
    StopTimer();
}

void ExitWithMessage(const char* text) {
    std::printf("%s\n", text != nullptr ? text : "");
    {
        // The pending mark lives only for the key wait, since its block ends before the shutdown.
        // The wait has to come before ShutDown, which removes the keyboard.
        const FatalEndPending pending(kExitDamagedHeap, text);
        WaitForAnyKey();
    }
    ShutDown();
    std::printf("%s\n", text != nullptr ? text : "");
    ReportFatalEnd(kExitDamagedHeap, text);
    platform::ExitProgram(kExitDamagedHeap);
}

void AbortWithMessage(const char* text) {
    std::printf("%s\n", text != nullptr ? text : "");
    ReportFatalEnd(kExitDamagedHeap, text);
    platform::ExitProgram(kExitDamagedHeap);
}
