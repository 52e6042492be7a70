#include "core/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "core/mono_screen.h"
#include "platform/process.h"

ShutDownRoutine ShutDownHook = nullptr;

namespace {

void RunShutDown() {
    const ShutDownRoutine routine = ShutDownHook;
    ShutDownHook = nullptr;
    if (routine) routine();
}

}  // namespace

void FatalExit(const char* format, ...) {
    RunShutDown();
    char text[512] = "";
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    std::fputs(text, stderr);
    MonoPrintf("%s", text);
    platform::ExitProgram(255);
}

void QuitWithMessage(int code, const char* format, ...) {
    RunShutDown();
    if (format && *format) {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        std::fputs(text, stdout);
    }
    platform::ExitProgram(code & 0xFF);
}

void NoOperation() {}
