#pragma once

#include <cstdint>
#include <vector>

#include "objects/coordinate.h"

class GameObject;

// What changed for the display, as the simulation tells the front end: a part whose picture wants
// redrawing, or a change of the game that the front end shows as it sees fit. The front end reads what
// it needs from the simulation itself; a change names a detail only where it says which or how many.
enum class DisplayPart : int32_t {
    TacticalMap,  // the battlefield view
    PowerBar,
    Strips,  // the sidebar's production strips
    Radar,
    TabBar,       // the credits and options tabs
    WholeScreen,  // everything, drawn again from nothing
    // What the player's side can build changed: the strips drop the entries no factory of the side can
    // build any longer.
    Buildables,
    // The player's production of a kind was abandoned; the detail is the kind (the ObjectKind
    // numbering, 24 a special weapon).
    ProductionAbandoned,
    // Whether the player's side can show the radar now (detail 1) or not (0): the radar opens, closes
    // or goes back to its closed picture.
    RadarAvailability,
    // A multiplayer scenario has been read: the radar shows the list of players.
    PlayerList,
    // A saved game has been loaded: the sidebar's buttons start again, the whole display is redrawn and
    // a pending placement takes up its cursor again.
    GameLoaded,
    // The player's side has no building left to sell: the sell mode ends (not while a placement is
    // pending).
    NothingToSell,
    // The player fired his special weapon: its targeting cursor goes back to the plain one.
    SpecialWeaponFired,
    // The local player's side was defeated and the whole map is revealed to him: the picture kept of
    // the battlefield, which showed the shroud, goes, to draw every cell anew.
    WholeMapRevealed,
    // A heavy blow or blast shakes the screen; the detail is the number of times.
    Shake,
};

// A change of the display: its part and, for the parts that say which or how many, the detail. A part
// alone stands for the change with no detail.
struct DisplayChange {
    constexpr DisplayChange(DisplayPart part, int32_t detail = 0) : part(part), detail(detail) {}
    DisplayPart part;
    int32_t detail;
};

// Which way a palette fade goes.
enum class PaletteFade : int32_t {
    ToWhite,
    Back,  // to the game's palette
};

// What the simulation asks of the front end above it. The front end fills the table whole, in one
// place, at start-up; until then every entry is the null form named beside it, which is how
// a game with no screen behaves. Callers never test an entry.
struct FrontEndServices {
    // Something changed for the display (DisplayPart): the front end redraws or shows it as it sees
    // fit. The null form does nothing.
    void (*display_changed)(DisplayChange change);
    // The two notices of the sidebar that carry what the front end cannot read back from the sides:
    // The sidebar offers an item of a kind (the ObjectKind numbering; 24 a special weapon) on its
    // strip. Which items the sides' rules offer, and in what order (the order of the strip), is known
    // only as each is offered. The null form does nothing.
    void (*sidebar_add)(int32_t id, int32_t kind);
    // The player's side started producing a type of a kind in the factory (its pool index); the
    // sidebar's entry of that type shows the factory's progress. The type is the one the player asked
    // for, which a factory taken up again does not hold. The null form does nothing.
    void (*sidebar_set_factory)(int32_t id, int32_t kind, int32_t factory);
    // The player's death-announcement setting: whether a civilian's death is spoken; the null form
    // says no.
    bool (*death_announce)();

    // The objects' calls upward.
    // The screen's palette fades toward white or back over a number of ticks (a nuclear or ion
    // flash); the null form does nothing.
    void (*fade_palette)(PaletteFade fade, int32_t ticks);
    // A delay in frames at the player's game speed; the null form keeps it unchanged.
    int32_t (*speed_scaled_delay)(int32_t frames);

    // The frame step's waits, boxes and messages, its game speed and its way out of the program.
    // The text of a text number of the strings file; the null form gives "".
    const char* (*text)(int32_t number);
    // A message box with one or two buttons (text numbers, button2 0 for none): 0 for the first
    // button, 1 for the second or Esc. The null form answers the first button.
    int32_t (*message_box)(int32_t text, int32_t button1, int32_t button2);
    // Adds a line to the on-screen message list in a player colour, print style and duration in
    // ticks; the null form does nothing.
    void (*add_message)(const char* text, int32_t color, int32_t style, int32_t ticks);
    // Copies the hidden page to the screen (the mouse hidden meanwhile); the null form does nothing.
    void (*show_hidden_page)();
    // The keep-alive work of every wait loop (music, speech, the links); the null form does nothing.
    void (*background)();
    // One pass of play while the frame step waits for its peers: input, a key press handled, a
    // render. The null form does nothing.
    void (*play_while_waiting)();
    // True, taking the key, when Esc is waiting in the key queue; the null form says no.
    bool (*escape_pressed)();
    // Any key waiting: taken and true; the null form says no.
    bool (*key_pressed)();
    // The mouse position; the null form leaves both as they are.
    void (*mouse_position)(int32_t* x, int32_t* y);
    // The network's waiting box: mode 0 the first synchronisation, 1 during play; draw true draws the
    // whole box, false updates the number; the index of the slowest connection (-1 none); seconds
    // left. The null form shows nothing.
    void (*wait_box)(int32_t mode, bool draw, int32_t slowest, int32_t seconds);
    // Ends the program with an exit code after its shutdown; the null form does not end it, and the
    // caller gives up what it was doing.
    void (*exit_program)(int32_t code);
    // The game speed the players agreed on (0 fastest); the null form does nothing.
    void (*set_game_speed)(int32_t speed);

    // The scenario's start and end: movies, palette, mouse and keys, the result, the briefing box and
    // the screens between missions.
    // Plays a movie by name ("x" or a missing file plays nothing); the theme starts with it (-1 none).
    // The null form plays nothing.
    void (*play_movie)(const char* name, int32_t theme);
    // Whether the movie that follows is the briefing of a campaign's first mission; the null form does
    // nothing.
    void (*set_first_mission)(bool first);
    // Queues a music theme; the null form does nothing.
    void (*queue_theme)(int32_t theme);
    // Puts the player's options into effect after a start; the null form does nothing.
    void (*apply_game_options)();
    // Fades the display to the game's palette over the ticks; the null form does nothing.
    void (*fade_to_game_palette)(int32_t ticks);
    // Sets the game's palette on the display at once; the null form does nothing.
    void (*set_game_palette)();
    // Clears the screen and the hidden page; the null form does nothing.
    void (*clear_screen)();
    // The mouse cursor shown (before a box of the playback, too) and hidden; the null forms do nothing.
    void (*show_mouse)();
    void (*hide_mouse)();
    // Whether the mouse cursor is hidden; the null form says no.
    bool (*mouse_hidden)();
    // The mouse cursor takes its plain shape again; the null form does nothing.
    void (*default_cursor)();
    // The keys pressed so far are dropped; the null form does nothing.
    void (*clear_keys)();
    // The battle screen is drawn once; the null form does nothing.
    void (*render_map)();
    // The result texts in the middle of the tactical view, then the result speech: returns when the
    // 180-tick countdown and the speech have ended. The null form returns at once.
    void (*show_result)(int32_t text1, int32_t text2, int32_t speech);
    // The chat line being typed is closed; the null form does nothing.
    void (*close_chat)();
    // The score screens of a mission and of a multiplayer round; the null forms show nothing.
    void (*mission_score_screen)();
    void (*multiplayer_score_screen)();
    // The ending of a faction (HouseType id 0 or 1); the null form plays nothing.
    void (*play_ending)(int32_t faction);
    // The territory map: sets ScenarioDirection and ScenarioVariant; the null form leaves them.
    void (*territory_map)();
    // The briefing box titled text 646 with the briefing and one or two buttons (text numbers, 0 none):
    // 0 for the first button, 1 for the second. The null form answers the first button.
    int32_t (*briefing_box)(const char* briefing, int32_t button1, int32_t button2);

    // The buildings' pictures drawn over the battlefield.
    // The obelisk's beam from its tip to the point it hit; the null form draws nothing.
    void (*laser_beam)(Coordinate from, Coordinate to);
    // The objects' drawing in the tactical view.
    // The pixel position of a coordinate in the tactical view, false when it lies too far outside to
    // be drawn; the null form says false (no view, nothing drawn).
    bool (*coord_to_pixel)(Coordinate coord, int32_t& x, int32_t& y);
    // Draws the planned path of a selected unit or infantry (a development aid); the null form draws
    // nothing.
    void (*draw_planned_path)(GameObject& object);

    // The sides' call upward at the end of a multiplayer game.
    // A multiplayer game is over, won or lost by the local player: its result and the round's score
    // rows are recorded. The null form does nothing, and the game plays on.
    void (*end_multiplayer_game)(bool player_won);

    // The map's drawing: shapes, the theater's fade tables and the radar's icons of a shape.
    // Draws one frame of a shape at (x, y) of a text window, with the frame blitter's flags and its fade
    // and ghost tables (null none); the null form draws nothing.
    void (*draw_shape)(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window,
                       uint32_t flags, const uint8_t* fade, const uint8_t* ghost);
    // The theater's fade table of a name ("LIGHT", "UNITS"); the null form gives null.
    const uint8_t* (*fade_table)(const char* name);
    // The radar's icons of `count` frames of a shape from `first` (-1 every frame); the null form gives
    // none.
    std::vector<uint8_t> (*build_radar_icons)(const uint8_t* shape, int32_t first, int32_t count);
};

// The table in use; the null forms until InstallFrontEndServices.
const FrontEndServices& FrontEnd();
// The table with every entry in its null form.
const FrontEndServices& NullFrontEndServices();
// Replaces the whole table, which holds every entry: a table that fills only some starts from
// NullFrontEndServices(), so that no caller meets a null entry.
void InstallFrontEndServices(const FrontEndServices& services);
