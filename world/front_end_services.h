#pragma once

#include <cstdint>

// The parts of the display the simulation tells the front end about. The front end decides what to
// redraw for each.
enum class DisplayPart : int32_t {
    TacticalMap,  // the battlefield view
    PowerBar,
    Strips,  // the sidebar's production strips
    Radar,
    TabBar,  // the credits and options tabs
};

// What the simulation asks of the front end above it. The front end fills the table whole at start-up
// with InstallFrontEndServices; until then every entry is the null form named beside it, which is how
// a game with no screen behaves. Callers never test an entry.
struct FrontEndServices {
    // A part of the display changed and wants redrawing; the null form does nothing.
    void (*display_changed)(DisplayPart part);
    // The player's voices setting: whether selected and ordered units answer; the null form says yes.
    bool (*voices_on)();
    // A heavy blow or blast shakes the screen the number of times; the null form does nothing.
    void (*shake_screen)(int32_t times);
    // A multiplayer scenario has been read: the radar shows the list of players; the null form does
    // nothing.
    void (*show_player_names)();
    // A saved game has been loaded: the sidebar's buttons start again, the whole display is redrawn and
    // a pending placement takes up its cursor again; the null form does nothing.
    void (*after_load)();
};

// The table in use; the null forms until InstallFrontEndServices.
const FrontEndServices& FrontEnd();
// The table with every entry in its null form.
const FrontEndServices& NullFrontEndServices();
// Replaces the whole table. An entry given as null keeps its null form, so no caller meets one.
void InstallFrontEndServices(const FrontEndServices& services);
