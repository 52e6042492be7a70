#pragma once

#include <cstdint>

#include "interface/multiplayer_settings.h"

// The screens of a serial or modem game's set-up, over the program's own serial game.

// The serial menu: 1 a modem game was set up, 2 a null-modem game, 0 the player left the menu.
int32_t SerialMenu();
// The setup dialogs: true when the game starts (the port stays open), false when it did not (the
// session is closed).
bool SerialHostDialog();
bool SerialJoinDialog();
// The serial settings dialog on one record: true when confirmed and written back.
bool SerialSettingsDialog(SerialSettings& settings);
// The phone book: true when the player chose to call (PhoneIndex names the entry).
bool PhoneBookDialog();
bool PhoneBookEntryDialog(PhoneBookEntry& entry);

// Game selection's multiplayer choice after a serial game: over a link still open, the host or join
// dialog again by the link's kind, and the serial menu when that gives up. The game type (0 none).
int32_t NextSerialGame(int32_t game_type);
// The serial game that is set up starts: the lockstep runs over the link.
void StartSerialGame();
// A serial game has ended: the sign-off to the other machine.
void EndSerialGame();
// The score screen's key wait in a serial game: every 40 ticks a SCORE_SCREEN, then one message taken
// and the link serviced.
void SerialScoreScreenKeepAlive();
