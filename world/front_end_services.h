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

// Which way a palette fade goes.
enum class PaletteFade : int32_t {
    ToWhite,
    Back,  // to the game's palette
};

// What the simulation asks of the front end above it. The front end fills the table whole at start-up
// with InstallFrontEndServices; until then every entry is the null form named beside it, which is how
// a game with no screen behaves. Callers never test an entry.
struct FrontEndServices {
    // A part of the display changed and wants redrawing; the null form does nothing.
    void (*display_changed)(DisplayPart part);
    // The player's voices setting: whether selected and ordered units answer; the null form says yes.
    bool (*voices_on)();
    // The sidebar offers an item of a kind (the ObjectKind numbering; 24 a special weapon) on its
    // strip; the null form does nothing.
    void (*sidebar_add)(int32_t id, int32_t kind);
    // The sidebar drops the entries that no factory of the player's side can build any longer; the
    // null form does nothing.
    void (*sidebar_recheck)();
    // The player's side started producing a type of a kind in the factory (its pool index); the
    // sidebar's entry shows that factory's progress. The null form does nothing.
    void (*sidebar_set_factory)(int32_t id, int32_t kind, int32_t factory);
    // The player's production of a kind was abandoned; the null form does nothing.
    void (*sidebar_abandon)(int32_t kind);
    // A heavy blow or blast shakes the screen the number of times; the null form does nothing.
    void (*shake_screen)(int32_t times);
    // The player's death-announcement setting: whether a civilian's death is spoken; the null form
    // says no.
    bool (*death_announce)();
    // A multiplayer scenario has been read: the radar shows the list of players; the null form does
    // nothing.
    void (*show_player_names)();
    // A saved game has been loaded: the sidebar's buttons start again, the whole display is redrawn and
    // a pending placement takes up its cursor again; the null form does nothing.
    void (*after_load)();

    // The objects' calls upward.
    // The screen's palette fades toward white or back over a number of ticks (a nuclear or ion
    // flash); the null form does nothing.
    void (*fade_palette)(PaletteFade fade, int32_t ticks);
    // A delay in frames at the player's game speed; the null form keeps it unchanged.
    int32_t (*speed_scaled_delay)(int32_t frames);
};

// The table in use; the null forms until InstallFrontEndServices.
const FrontEndServices& FrontEnd();
// The table with every entry in its null form.
const FrontEndServices& NullFrontEndServices();
// Replaces the whole table. An entry given as null keeps its null form, so no caller meets one.
void InstallFrontEndServices(const FrontEndServices& services);
