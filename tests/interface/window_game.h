#pragma once

#include <string>

// What the window tests give each game they run in a window under their X server.

// The test's X client (tests/window_probe), or a command that fails where it was not built.
inline std::string WindowProbe() {
#ifdef KORVALD_WINDOW_PROBE
    return KORVALD_WINDOW_PROBE;
#else
    return "false";
#endif
}

// The leak check's options in the sanitized build: a system library under SDL keeps a buffer to the
// end; and the check at the end does not read the thread-local blocks the display libraries load,
// whose bookkeeping its tracer can misread (it then falls over at the program's end, now and then).
inline std::string WindowGameLeakOptions() {
    return std::string("LSAN_OPTIONS=intercept_tls_get_addr=0:suppressions=") + KORVALD_SOURCE_DIR +
           "/tests/interface/window_leaks.supp";
}
