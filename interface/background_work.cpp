#include "interface/background_work.h"

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_system.h"
#include "net/serial_link.h"
#include "world/game_session.h"
#include "world/game_state.h"

namespace {

bool NoGameFrame() { return true; }
void NoService() {}

constexpr ProgramLoopServices kNullLoopServices = {
    .game_frame = NoGameFrame,
    .service_network = NoService,
    .serial_score_keep_alive = NoService,
};

ProgramLoopServices InstalledLoopServices = kNullLoopServices;

}  // namespace

const ProgramLoopServices& ProgramLoop() { return InstalledLoopServices; }

const ProgramLoopServices& NullProgramLoopServices() { return kNullLoopServices; }

void InstallProgramLoopServices(const ProgramLoopServices& services) { InstalledLoopServices = services; }

void BackgroundCallback() {
    if (SoundCardId != 0) {
        TheThemePlayer.ThemeService();
        ServiceSpeech();
    }
    if (GameType == GameMode::Ipx) ProgramLoop().service_network();
    // A modem call or hang-up under way has the port to itself.
    SerialLink* const link = ActiveSerialLink;
    if (link != nullptr &&
        (GameType == GameMode::NullModem || (GameType == GameMode::Modem && link->ModemServiceOn())))
        link->SerialService();
}

bool DialogGamePass() {
    if (IsMultiplayer()) return ProgramLoop().game_frame();
    BackgroundCallback();
    // The window's close ends a single-player game from a dialog too: the dialog closes, and the main
    // loop's next pass ends the game.
    return QuitRequested;
}
