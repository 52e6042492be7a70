/*
 * Ends the program and writes the closing report line to standard error. Both exit functions run
 * the shut-down routine first, then report, and leave through platform::ExitProgram. Separately,
 * live FatalEndPending objects form a chain whose newest member can be looked up.
 */
#include "core/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/mono_screen.h"
#include "platform/process.h"

ShutDownRoutine ShutDownHook = nullptr;

namespace {

const FatalEndPending* PendingFatalEnd = nullptr;

void RunShutDown() {
    const ShutDownRoutine routine = ShutDownHook;
    // Cleared before the call, so a routine that itself ends the program is not started again.
    ShutDownHook = nullptr;
    if (routine) routine();
}

}  // namespace

void ReportLine(const char* text) {
    std::string line(text != nullptr ? text : "");
    for (char& c : line) {
        // The cast keeps bytes from 0x80 up from comparing as negative and being blanked as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    // Blanks that stood for line ends at the ends of the text say nothing.
    const size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string()
                                      : line.substr(first, line.find_last_not_of(' ') - first + 1);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void ReportFatalEnd(int code, const char* text) {
    char line[600];
    std::snprintf(line, sizeof line, "%s (exit code %d)", text != nullptr && *text ? text : "The game ends.",
                  code);
    ReportLine(line);
}

void FatalExit(const char* format, ...) {
    RunShutDown();
    char text[512] = "";
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    ReportFatalEnd(255, text);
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
        // Only the low byte counts as the exit code, so 256 ends as 0 and is not reported.
        if ((code & 0xFF) != 0) ReportFatalEnd(code & 0xFF, text);
    } else if ((code & 0xFF) != 0) {
        ReportFatalEnd(code & 0xFF, nullptr);
    }
    platform::ExitProgram(code & 0xFF);
}

FatalEndPending::FatalEndPending(int code, const char* text)
    : code_(code), text_(text), outer_(PendingFatalEnd) {
    PendingFatalEnd = this;
}

// Restores the object that was current before, so these objects must be destroyed in reverse order
// of creation, as nested scopes do.
FatalEndPending::~FatalEndPending() { PendingFatalEnd = outer_; }

const FatalEndPending* FatalEndPending::Current() { return PendingFatalEnd; }

void NoOperation() {}
