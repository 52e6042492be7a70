#pragma once

// Ending the program. Every exit of the game goes through `ExitProgram`, so tests can trap an exit
// (a fatal path, a refused prompt) instead of losing the test runner.

namespace platform {

// Called by ExitProgram with the exit code. A test hook ends the fatal path by throwing; if a hook
// returns, the program ends as if no hook were set.
using ExitHook = void (*)(int code);

// Installs the hook; null restores the plain exit. Returns the previous hook.
ExitHook SetExitHook(ExitHook hook);

// Flushes the standard streams and ends the program with `code` (static destructors run).
[[noreturn]] void ExitProgram(int code);

}  // namespace platform
