#include "multiplayer/net_setup_driver.h"

#include "interface/multiplayer_settings.h"
#include "multiplayer/net_setup.h"

namespace {

constexpr int32_t kSetupRetryDelay = 30;
constexpr int32_t kSetupTimeOut = 600;

}  // namespace

bool NetSetupDriver(NetworkGame& game, NetSetupDialogs& dialogs) {
    MultiplayerState& state = game.State();
    const bool stealth = state.StealthMode;
    state.StealthMode = false;
    state.Connection.GameName[0] = 0;
    state.Connection.InNetSetup = true;
    ReadMultiplayerSettings();

    bool started = false;
    // Every dialog runs on the set-up's timing. Each leaves behind a timing from the round trip it
    // measured, for the game that starts; the next dialog must not inherit it: a dialog that has
    // measured nothing yet (the join dialog a player leaves to host) leaves a time-out of 0, under
    // which the host would give every message up at its first resend.
    const auto setup_timing = [&] { game.Manager().IpxSetTiming(kSetupRetryDelay, -1, kSetupTimeOut); };
    for (;;) {
        setup_timing();
        const int joined = dialogs.JoinDialog();
        if (joined < 0) break;
        if (joined == 0) {
            started = true;
            break;
        }
        setup_timing();
        if (dialogs.HostDialog()) {
            started = true;
            break;
        }
    }
    if (started) {
        WriteMultiplayerSettings();
        ApplyMultiplayerOptions(state);
    }
    state.StealthMode = stealth;
    state.Connection.InNetSetup = false;
    return started;
}
