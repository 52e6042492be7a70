/*
 * Ends the process through std::exit unless a hook, held in one atomic pointer, throws first.
 */
#include "platform/process.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<ExitHook> exit_hook{nullptr};

}  // namespace

ExitHook SetExitHook(ExitHook hook) { return exit_hook.exchange(hook); }

void ExitProgram(int code) {
    // Flushed before the hook runs, because a throwing hook skips std::exit's own flush.
    std::fflush(stdout);
    std::fflush(stderr);
    if (const ExitHook hook = exit_hook.load()) hook(code);
    std::exit(code);
}

}  // namespace platform
