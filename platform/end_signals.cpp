#include "platform/end_signals.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

#include "platform/window_events.h"

namespace platform {
namespace {

std::atomic<bool> caught{false};
std::atomic<bool> handed_on{false};
bool installed = false;
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int) { caught.store(true); }

// Runs on the main thread at every pump: the first signal caught becomes one close request.
void HandOnEndSignal() {
    if (!caught.load() || handed_on.exchange(true)) return;
    RequestQuit();
}

}  // namespace

void CatchEndSignals() {
    if (installed) return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // A read or write under way goes on where it was: the signal is only noted.
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kEndSignals) sigaction(signal_number, &action, nullptr);
    AddPumpHook(HandOnEndSignal);
    // The video and audio library would otherwise catch SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void RestoreEndSignals() {
    if (!installed) return;
    installed = false;
    for (const int signal_number : kEndSignals) signal(signal_number, SIG_DFL);
    RemovePumpHook(HandOnEndSignal);
    caught.store(false);
    handed_on.store(false);
}

bool EndSignalCaught() { return caught.load(); }

}  // namespace platform
