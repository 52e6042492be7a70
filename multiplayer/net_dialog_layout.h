#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/net_join.h"
#include "multiplayer/net_setup.h"
#include "multiplayer/network_game.h"

// What the network join and host dialogs show, apart from the drawing itself: their controls, the
// texts of their list rows, the colour boxes and the join dialog's view of the host's options.

enum class ControlKind { TextField, ToggleButton, Button, ListBox, ColorListBox, Gauge };

// A control of a dialog: its id, its kind, its text (0 none), its rectangle.
struct DialogControl {
    int32_t id;
    ControlKind kind;
    int32_t text;
    int32_t x, y, width, height;
};

// The join dialog's controls (ids 100 to 108).
inline constexpr DialogControl kJoinControls[] = {
    {100, ControlKind::TextField, 0, 149, 20, 70, 9},
    {101, ControlKind::ToggleButton, 241, 149, 31, 30, 9},
    {102, ControlKind::ToggleButton, 242, 179, 31, 30, 9},
    {103, ControlKind::ListBox, 0, 21, 63, 160, 27},
    {104, ControlKind::ColorListBox, 0, 192, 63, 106, 27},
    {105, ControlKind::Button, 256, 43, 135, 40, 9},
    {106, ControlKind::Button, 27, 139, 135, 40, 9},
    {107, ControlKind::Button, 255, 235, 135, 40, 9},
    {108, ControlKind::Button, 257, 119, 185, 80, 9},
};

// The host dialog's controls (ids 100 to 112); button 106 to 109 show their "off" texts here.
inline constexpr DialogControl kHostControls[] = {
    {100, ControlKind::ColorListBox, 0, 21, 37, 106, 27},
    {101, ControlKind::ListBox, 0, 136, 37, 162, 27},
    {105, ControlKind::TextField, 0, 161, 85, 27, 9},
    {102, ControlKind::Button, 280, 52, 66, 45, 9},
    {103, ControlKind::Gauge, 0, 217, 66, 25, 7},
    {104, ControlKind::Gauge, 0, 217, 73, 25, 7},
    {106, ControlKind::ToggleButton, 284, 57, 96, 100, 9},
    {107, ControlKind::ToggleButton, 68, 57, 107, 100, 9},
    {108, ControlKind::ToggleButton, 286, 161, 96, 100, 9},
    {109, ControlKind::ToggleButton, 288, 161, 107, 100, 9},
    {110, ControlKind::Button, 37, 85, 121, 45, 9},
    {111, ControlKind::Button, 27, 189, 121, 45, 9},
    {112, ControlKind::Button, 257, 119, 171, 80, 9},
};

// Whether a join dialog control is shown in a state: the name, side, join and new-game controls only
// before a request (states 0 and -1), chat only once accepted.
bool JoinControlShown(int32_t id, JoinState state);

// The colour box under a point of the join dialog (x 150 to 208, y 43 to 50), -1 none; box j is
// drawn at x 149 + 10 j.
int32_t ColorAtPoint(int32_t x, int32_t y);
constexpr int32_t ColorBoxX(int32_t color) { return 149 + 10 * color; }

// A row of the games list: text 277 (open) or 278 (closed) with the game's name.
std::string GameRowText(NetScreen& screen, const GameListEntry& game);
// A row of a players list, "name<tab>side" (texts 241 and 242 for the sides), in its text colour.
struct PlayerRow {
    std::string text;
    uint8_t color;
};
PlayerRow PlayerRowText(NetScreen& screen, const char* name, uint8_t house, int32_t color);

// A line of the join dialog's options area: its text, the x it is centred at (or ends at when
// `right_aligned`), its y, and whether it shows a scenario this machine lacks (colour 8).
struct OptionLine {
    std::string text;
    int32_t x, y;
    bool right_aligned;
    bool missing;
};
// The host's options as a joined player sees them; `scenario` is the name of the scenario at
// ScenarioIndex (ignored when -1).
std::vector<OptionLine> JoinOptionLines(NetScreen& screen, const MultiplayerState& state,
                                        const char* scenario);
