#include "multiplayer/net_setup_driver.h"

#include "interface/multiplayer_settings.h"
#include "multiplayer/net_setup.h"

namespace {

constexpr int32_t kSetupRetryDelay = 30;
constexpr int32_t kSetupTimeOut = 600;

}  // namespace

bool NetSetupDriver(NetworkGame& game, NetSetupDialogs& dialogs) {
    MultiplayerState& state = game.State();
    game.Manager().IpxSetTiming(kSetupRetryDelay, -1, kSetupTimeOut);
    const bool stealth = state.StealthMode;
    state.StealthMode = false;
    state.Connection.GameName[0] = 0;
    state.Connection.InNetSetup = true;
    ReadMultiplayerSettings();

    bool started = false;
    for (;;) {
        const int joined = dialogs.JoinDialog();
        if (joined < 0) break;
        if (joined == 0 || dialogs.HostDialog()) {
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
