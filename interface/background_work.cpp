/*
 * Services sound first and then the transport of the current kind of game, so that music, speech
 * and messages keep moving while some loop waits. GameType chooses between network and serial.
 */
#include "interface/background_work.h"

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_system.h"
#include "multiplayer/network_game.h"
#include "net/serial_link.h"
#include "world/game_state.h"

namespace {

void ServiceNetwork() {
    NetworkGame& game = TheNetworkGame();
    game.Manager().IpxServiceBackground();
    if (!game.State().Connection.InNetSetup) game.HandlePlayPacket();
}

}  // namespace

void BackgroundCallback() {
    if (SoundCardId != 0) {
        TheThemePlayer.ThemeService();
        ServiceSpeech();
    }
    if (GameType == GameMode::Ipx) ServiceNetwork();
    // A modem call or hang-up under way has the port to itself.
    SerialLink* const link = ActiveSerialLink;
    // The null test comes first because ModemServiceOn is called through the link; a null-modem
    // game needs no such permission.
    if (link != nullptr &&
        (GameType == GameMode::NullModem || (GameType == GameMode::Modem && link->ModemServiceOn())))
        link->SerialService();
}
