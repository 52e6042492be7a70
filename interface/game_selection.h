#pragma once

// Between games: the title picture, the player's choice and the start of the chosen scenario. Until
// the main menu stands, the title offers one choice: a key or a click starts a new campaign at its
// first mission for the first faction, Esc (or closing the window) leaves the game.

// False when the player left (the program loop ends) or the scenario could not be started; true when
// the scenario is ready for its first frame. With `fade_in` the title fades in over 30 ticks.
bool SelectGame(bool fade_in);
