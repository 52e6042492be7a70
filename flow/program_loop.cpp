/*
 * Carries the program from initialisation to exit. Each round selects a game, fades its palette
 * in, steps the frame loop until that reports the end, then fades out and ends whatever connection
 * or playback the game used. A frame asks for a dialog by leaving a number in DialogRequest, which
 * is served between two frames. GameType and PlaybackOn decide which clean-up a round needs.
 */
#include "flow/program_loop.h"

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "flow/game_init.h"
#include "flow/game_selection.h"
#include "flow/main_loop.h"
#include "interface/background_work.h"
#include "interface/computer_taunts.h"
#include "interface/cursor_layer.h"
#include "interface/multiplayer_settings.h"
#include "interface/options_menu.h"
#include "interface/recording.h"
#include "multiplayer/network_setup_screens.h"
#include "multiplayer/serial_setup_screens.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/scenario.h"

namespace {

void ClearScreen() { DrawRoutineTable.clear(ScreenSurface, 0); }

// The dialog a frame asked for: the options menu or the surrender question, with the help text gone
// and the normal cursor meanwhile. Any other request stays.
void RunDialogRequest() {
    if (DialogRequest != 1 && DialogRequest != 2) return;
    CursorLayer& display = MapDisplay();
    display.ShowHelp(nullptr, 0, 0, 0, false);
    display.SetCursorShape(0, false);
    if (DialogRequest == 1) {
        OptionsMenu();
        display.RevertCursorShape();
        // Cleared only after the menu has returned, so the request still reads 1 while the menu
        // runs, and a request made meanwhile is dropped.
        DialogRequest = 0;
    } else {
        if (SurrenderDialog()) QueueSurrender();
        DialogRequest = 0;
        display.RevertCursorShape();
    }
}

}  // namespace

void RunGame(int argc, char** argv) {
    if (!InitGame(argc, argv)) return;
    bool fade_in = false;
    for (;;) {
        if (!SelectGame(fade_in)) {
            // The player left the game: the multiplayer settings and lists go.
            ResetMultiplayerSettings();
            return;
        }
        // Every later round follows the fade to black below, so only the first selection is called
        // with false.
        fade_in = true;
        ResetFrontEndGame();
        ScenarioSetupDepth = 0;
        FadeToPalette(CurrentPalette, 15, BackgroundCallback);
        KeyQueueClear();
        if (PlaybackOn != 0) {
            MouseHide();
        } else {
            MouseShow();
        }
        GameSessionRunning = true;
        while (!MainLoop()) RunDialogRequest();
        GameSessionRunning = false;
        if (GameType == GameMode::Ipx) EndNetworkGame();
        FadeToPalette(BlackPalette, 30, BackgroundCallback);
        // The palette is black by now, so the clearing itself is not seen.
        ClearScreen();
        if (GameType == GameMode::Modem || GameType == GameMode::NullModem) EndSerialGame();
        // Playback is undone last because the connection tests above still read GameType. The
        // mouse hidden before the frame loop is shown again here, which keeps hide and show
        // paired.
        if (PlaybackOn != 0) {
            EndRecordingPlayback();
            MouseShow();
            GameType = GameMode::Single;
            PlaybackOn = 0;
        }
    }
}
