#pragma once

#include <cstdint>

// Between games: the title picture, the main menu and whatever the player chooses there (a new
// campaign through the side choice, the expansion missions, a saved game, a multiplayer game, the
// intro, or leaving); then the random generators are seeded, the chosen scenario starts and the screen
// is made ready for the first frame.

// The main menu's choices, as MainMenu returns them.
enum MenuChoice : int32_t {
    kMenuTimedOut = -1,
    kMenuExpansion = 0,
    kMenuNewCampaign = 1,
    kMenuLoad = 2,
    kMenuMultiplayer = 3,
    kMenuIntro = 4,
    kMenuLeave = 5,
};
constexpr int32_t kMenuButtonCount = 6;
// The menu's wait before it gives up: one minute of the 60 Hz clock.
constexpr uint32_t kMenuTimeOut = 3600;

// One button of the main menu: id (100 + its choice), text number and rectangle (height 9).
struct MenuButtonPlace {
    int32_t id;
    int32_t text;
    int32_t x, y, width;
    bool shown;  // the expansion button is made but not shown without the expansion
};
// The six buttons in choice order, laid out with or without the expansion.
void LayOutMainMenu(bool expansion, MenuButtonPlace (&buttons)[kMenuButtonCount]);

// The title and its menu box, until the player chooses or `timeout` ticks pass (0: no time-out).
int32_t MainMenu(uint32_t timeout);

// 1.20 and older print the version on the title picture's corner whenever they draw the title (under
// the main menu too): this prints it there, on the hidden page, in those builds; 1.22 prints it in the
// menu's box alone.
void PrintVersionOnTitle();

// The side-choice screen: the player clicks a side, which sets the campaign's faction and side.
void ChooseSide();

// The logo (with `logo`) or the intro movie, with the mouse hidden and the key queue emptied first.
void PlayIntro(bool logo);

// Lets the playing theme fade out: nothing follows it.
void FadeOutMusic();

// False when the player left (the program loop ends) or the scenario could not be started; true when
// a scenario was started or a game loaded and the screen is ready for the first frame. With `fade_in`
// the title fades in over 30 ticks.
bool SelectGame(bool fade_in);
