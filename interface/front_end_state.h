#pragma once

// The front end's state of the run and of one game that no module of its own keeps in a struct: what
// the program entry, the command line and the program loop set, and the few flags the screens share
// (HACKING.md, "The front end's lifetimes"). The modules name the fields by their old names through
// references, so that call sites read as before.
//
// - the run: `TheFrontEndRun`, from the program's start to its end; `ResetFrontEndRun` gives it the
//   values the program starts with, as ProgramMain begins.
// - one game: `TheFrontEndGame`, from the game's choice to its end; `ResetFrontEndGame` puts it back as
//   the program loop starts a game.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/timer.h"
#include "net/ipx_address.h"

class SerialLink;

// The palette animation of the current palette: the pulse of colour 255 and the rotation of 32 to 38.
struct PaletteCycle {
    TickCountdown pulse{kSystemClock, false};
    TickCountdown rotation{kSystemClock, false};
    bool rising = false;
};

// A program message shown: the text, the buttons, whether it waits for its answer now, and the answer.
struct ShownProgramMessage {
    char text[96];
    int32_t button1;
    int32_t button2;
    bool showing;    // the message waits for its answer now
    int32_t answer;  // 0 the first button, 1 the second; -1 while it shows
};
constexpr size_t kShownProgramMessageLogSize = 16;

struct FrontEndRunState {
    // The command line: a timed-out main menu plays the recording back; the IPX socket the network
    // starts on (0: the manager's own).
    int32_t attract_on = 0;
    uint16_t ipx_socket_number = 0;
    // The program entry: the 768-byte palette the title and menu pictures load their colours into
    // (the program entry's allocation, which the next run's reset gives back), and the result of
    // installing the mouse.
    uint8_t* picture_palette = nullptr;
    bool mouse_present = false;
    // [Options] SlowPalette (1 unless the file says otherwise), read by the start-up.
    int32_t slow_palette = 1;
    // The window was closed: the game ends and the program loop returns.
    bool quit_requested = false;
    // A hidden key allows network games of six players instead of four.
    bool six_players = false;
    // The state of the computer players' taunt generator.
    uint32_t taunt_state = 1;
    // The check log the program writes as it plays (closed as the program ends).
    std::FILE* check_log = nullptr;
    // The serial link of the background work while the serial game's connection is open.
    SerialLink* serial_link = nullptr;
    // The log of the program messages shown (ShownProgramMessages).
    std::vector<ShownProgramMessage> shown_program_messages;
    // The countdown of the frame and the palette animation, on the global tick clock.
    TickCountdown frame_countdown{kSystemClock, false};
    PaletteCycle palette_cycle;
};
extern FrontEndRunState TheFrontEndRun;

struct FrontEndGameState {
    // True while the program loop plays the game (its frames run, a dialog may be open over them).
    bool session_running = false;
    // Set by the options menu's abort box; run after win and lose.
    bool restart_requested = false;
    // Where the open chat line goes: every player (the broadcast address) or one player's address.
    IpxAddress chat_destination;
};
extern FrontEndGameState TheFrontEndGame;

// The run's and the game's flags under the names the program loop and the dialogs use.
// The 768-byte palette the title and menu pictures load their colours into; allocated at the start.
inline uint8_t*& PicturePalette = TheFrontEndRun.picture_palette;
// The result of installing the mouse.
inline bool& MousePresent = TheFrontEndRun.mouse_present;
// Set when the window was closed: the game ends and the program loop returns.
inline bool& QuitRequested = TheFrontEndRun.quit_requested;
// The countdown of the frame, on the global tick clock: set to the game speed at every frame's start.
inline TickCountdown& FrameTickCountdown = TheFrontEndRun.frame_countdown;
// Set by the options menu's abort box; run after win and lose.
inline bool& RestartRequested = TheFrontEndGame.restart_requested;
// True while the program loop plays a game (its frames run, a dialog may be open over them).
inline bool& GameSessionRunning = TheFrontEndGame.session_running;

// The run begins: every field of TheFrontEndRun takes the value the program starts with.
void ResetFrontEndRun();
// A game begins: TheFrontEndGame takes its starting values.
void ResetFrontEndGame();
