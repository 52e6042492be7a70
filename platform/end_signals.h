#pragma once

// The host's requests to end the program: SIGTERM, SIGINT and SIGHUP. Caught, each becomes the
// window's close request at the next pump (`RequestQuit`, platform/window_events.h), so that the game
// ends as it does when its window is closed, after its normal shutdown, from whatever screen it shows.

namespace platform {

// Installs the handlers and the pump hook that hands a caught signal on; repeated calls do nothing.
void CatchEndSignals();

// The signals' own actions back (they end the program at once) and no hook; a signal caught and not
// handed on yet is forgotten.
void RestoreEndSignals();

// True once an end signal has come (it stays true until RestoreEndSignals).
bool EndSignalCaught();

}  // namespace platform
